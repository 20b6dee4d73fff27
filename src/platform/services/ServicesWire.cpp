/*
 * Converts between the in-memory and the text forms used on the wire: status values and their
 * names, bytes and base64, and a server address and its host and port. The functions keep no
 * state, and the parsing ones report bad input by returning false. Their out parameters may
 * already be partly written by then, so callers should use them only after true.
 */
#include "platform/services/ServicesWire.h"

#include <charconv>

namespace ServicesWire {

namespace {

struct CodeName {
    ServicesStatus status;
    const char* code;
};
// Read in both directions, by statusCode and statusFromCode, so one row keeps the two in step. A
// status without a row is sent as "internal" and cannot be read back as itself.
constexpr CodeName codes[] = {
    {ServicesStatus::Success, "success"},           {ServicesStatus::NotSignedIn, "notSignedIn"},
    {ServicesStatus::NotEnabled, "notEnabled"},     {ServicesStatus::Canceled, "canceled"},
    {ServicesStatus::NetworkError, "networkError"}, {ServicesStatus::BadInput, "badInput"},
    {ServicesStatus::NotFound, "notFound"},         {ServicesStatus::Internal, "internal"},
    {ServicesStatus::Conflict, "conflict"},
};

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

const char* statusCode(ServicesStatus status) {
    for (const CodeName& c : codes)
        if (c.status == status) return c.code;
    return "internal";
}

bool statusFromCode(const std::string& code, ServicesStatus& out) {
    for (const CodeName& c : codes)
        if (code == c.code) {
            out = c.status;
            return true;
        }
    return false;
}

// Packs three bytes into 24 bits and cuts them into four 6-bit letters; missing bytes count as
// zero and their letters become '='. The single byte 0x4D gives n = 0x4D0000, sextets 19 and 16,
// and so "TQ==".
std::string base64Encode(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

bool base64Decode(const std::string& text, std::vector<uint8_t>& out, size_t maxBytes) {
    out.clear();
    if (text.size() % 4 != 0) return false;
    // An early bound before any memory is reserved. Padding can make this estimate up to two bytes
    // too high, hence the + 2: with maxBytes 1, "TQ==" counts as 3 and passes. The exact size is
    // tested at the end.
    if (text.size() / 4 * 3 > maxBytes + 2) return false;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t n = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            if (c == '=') {
                // Padding only at the very end, in the last one or two places.
                if (!last || k < 2) return false;
                ++pad;
                // A pad still takes its six bits, so the real bytes stay at the top of the 24.
                n <<= 6;
                continue;
            }
            if (pad) return false;
            int v = sextet(c);
            if (v < 0) return false;
            n = (n << 6) | uint32_t(v);
        }
        out.push_back(uint8_t(n >> 16));
        if (pad < 2) out.push_back(uint8_t((n >> 8) & 0xff));
        if (pad < 1) out.push_back(uint8_t(n & 0xff));
    }
    return out.size() <= maxBytes;
}

bool parseServerUrl(const std::string& url, std::string& host, int& port, std::string& error) {
    const std::string scheme = "http://";
    if (url.rfind(scheme, 0) != 0) {
        error = "the services server address must start with http://";
        return false;
    }
    std::string rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    size_t colon = rest.rfind(':');
    if (colon == std::string::npos) {
        error = "the services server address needs a port: http://127.0.0.1:PORT";
        return false;
    }
    host = rest.substr(0, colon);
    if (host != "127.0.0.1" && host != "localhost") {
        error = "the services server is reached on this machine only (127.0.0.1 or localhost), not \"" +
                host + "\"";
        return false;
    }
    std::string digits = rest.substr(colon + 1);
    // from_chars stops at the first character that is no digit, so "8080/api" ends early and is
    // refused by the end test below. A number too large for int sets ec, which is tested before
    // port is read.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || port < 1 ||
        port > 65535) {
        error = "the services server port must be a number from 1 to 65535, found \"" + digits + "\"";
        return false;
    }
    return true;
}

} // namespace ServicesWire
