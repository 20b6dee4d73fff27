/*
 * Checks the text a cloud is given against CloudLimits: names, ids and descriptions. The checks
 * only answer yes or no and never alter the text. Save names and ids go byte by byte through an
 * ASCII list, while player names and descriptions are decoded as UTF-8 so that control characters
 * can be judged by code point. Size limits count bytes, not characters.
 */
#include "platform/services/GameCloud.h"

namespace {

// Walks UTF-8, calling f with each code point; false on a malformed sequence.
template <class F> bool eachCodePoint(const std::string& s, F&& f) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t n;
        if (c < 0x80)
            cp = c, n = 1;
        else if ((c & 0xe0) == 0xc0)
            cp = c & 0x1f, n = 2;
        else if ((c & 0xf0) == 0xe0)
            cp = c & 0x0f, n = 3;
        else if ((c & 0xf8) == 0xf0)
            cp = c & 0x07, n = 4;
        else
            return false;
        if (i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // Overlong forms, surrogates and values past Unicode are refused.
        static constexpr uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        // The two bytes c0 80 decode to 0 with n = 2, below least[2] = 0x80, so this second
        // spelling of NUL is refused.
        if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        // A false from f ends the walk, so callers cannot tell a refused character from malformed
        // text.
        if (!f(cp)) return false;
        i += n;
    }
    return true;
}

bool isControl(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp < 0xa0);
}

bool charsIn(const std::string& s, size_t maxBytes, const char* extra) {
    if (s.empty() || s.size() > maxBytes) return false;
    for (char ch : s) {
        bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        bool allowed = alnum;
        for (const char* e = extra; *e && !allowed; ++e)
            allowed = ch == *e;
        if (!allowed) return false;
    }
    return true;
}

} // namespace

bool CloudLimits::isSaveName(const std::string& name) {
    // The tilde is allowed here but not in ids: names of versions set aside contain "~other-".
    return charsIn(name, maxSaveNameBytes, "-._~");
}

bool CloudLimits::isId(const std::string& id) {
    return charsIn(id, maxIdBytes, "-._");
}

bool CloudLimits::isPlayerName(const std::string& name) {
    if (name.empty() || name.size() > maxPlayerNameBytes) return false;
    bool visible = false;
    bool ok = eachCodePoint(name, [&](uint32_t cp) {
        if (cp != ' ') visible = true;
        return !isControl(cp);
    });
    return ok && visible;
}

bool CloudLimits::isDescription(const std::string& text) {
    // Empty text passes, unlike an empty name.
    if (text.size() > maxDescriptionBytes) return false;
    return eachCodePoint(text, [](uint32_t cp) { return cp == '\n' || !isControl(cp); });
}
