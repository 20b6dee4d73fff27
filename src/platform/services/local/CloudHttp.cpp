/*
 * Sends one blocking HTTP request at a time through libcurl and returns status, body and error
 * together. The curl handle is made on the first exchange and reused, so connections can stay open
 * between requests; an object must therefore not run two exchanges at once.
 */
#include "platform/services/local/CloudHttp.h"

#include "platform/services/ServicesWire.h"

#include <curl/curl.h>
#include <mutex>

namespace {

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<std::string*>(user);
    size_t n = size * count;
    // The limit covers the whole body, not one chunk. What arrived before stays in the reply, with
    // sent false.
    if (out->size() + n > ServicesWire::maxBodyBytes) return 0; // makes curl stop with a write error
    out->append(data, n);
    return n;
}

} // namespace

CloudHttp::CloudHttp() {
    static std::once_flag once;
    // curl's global setup must run once, before the first handle is made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CloudHttp::~CloudHttp() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

CloudHttp::Reply CloudHttp::exchange(const Request& r) {
    Reply reply;
    if (!curl_) curl_ = curl_easy_init();
    CURL* curl = static_cast<CURL*>(curl_);
    if (!curl) {
        reply.error = "curl cannot start";
        return reply;
    }
    // Clears the last request's options, including its pointers to a body and reply now gone, but
    // keeps open connections.
    curl_easy_reset(curl);
    curl_slist* headers = nullptr;
    for (const std::string& h : r.headers) headers = curl_slist_append(headers, h.c_str());
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Expect:"); // no 100-continue round trip for bodies over 1 KiB
    curl_easy_setopt(curl, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, r.protocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L); // a redirect would carry the request elsewhere
    if (r.noProxy) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, r.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    std::string verb = r.method;
    // A POST always carries its fields (empty for none): without them curl would read its body
    // from standard input.
    static const std::string none;
    const std::string* body = r.body ? r.body : verb == "POST" ? &none : nullptr;
    if (verb == "POST") curl_easy_setopt(curl, CURLOPT_POST, 1L);
    else if (verb != "GET") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, r.method);
    if (body && verb != "GET") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
        // curl does not copy these bytes, so the body must live until the transfer ends; that is
        // why the empty one is static. Setting fields also selects POST, which
        // CURLOPT_CUSTOMREQUEST overrides for a verb such as PUT.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    }
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    // Tells only that the exchange completed: a 404 also counts as sent, so callers check status
    // too.
    reply.sent = rc == CURLE_OK;
    if (!reply.sent) reply.error = curl_easy_strerror(rc);
    return reply;
}
