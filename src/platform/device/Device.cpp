#include "platform/device/Device.h"

#include "platform/core/Log.h"
#include "platform/device/Version.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"

#include <SDL.h>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>


namespace {
// Longer addresses are refused: browsers and intent handlers truncate or reject them anyway.
constexpr size_t maxUrlLength = 2048;

struct DeviceState {
    std::mutex mutex;
    std::optional<Device::Clock::time_point> clockOverride;
    std::optional<std::chrono::seconds> offsetOverride;
};

DeviceState& state() {
    static DeviceState s;
    return s;
}

std::atomic<bool> openLinksForReal{false};
std::atomic<bool> reachable{true};

bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// A host name or address: letters, digits, dots, dashes, or a bracketed IPv6 literal.
bool isHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '[' || c == ']' || c == ':';
}

// The address for the log, with anything unprintable shown as \xNN so one line stays one line.
std::string printable(const std::string& url) {
    std::string out;
    for (unsigned char c : url.substr(0, maxUrlLength)) {
        if (c < 0x20 || c >= 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (url.size() > maxUrlLength) out += "...";
    return out;
}

std::chrono::seconds systemOffset(Device::Clock::time_point instant) {
    std::time_t seconds = Device::Clock::to_time_t(instant);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return std::chrono::seconds(0);
    return std::chrono::seconds(local.tm_gmtoff);
}
} // namespace

void Device::vibrate(int ms) {
    Log::info(cat("vibrate ", ms < 0 ? 0 : ms, " ms"));
    // A gamepad in hand rumbles instead, unless the player switched that off (1 off, 2 or unset on).
    if (Input::gamepadConnected() && Prefs::GetInt("Controls.Rumble") != 1) {
        Input::rumble(0.6f, ms < 0 ? 0 : ms);
        Log::info(cat("gamepad rumble ", ms < 0 ? 0 : ms, " ms"));
    }
}

bool Device::isValidUrl(const std::string& url) {
    if (url.empty() || url.size() > maxUrlLength) return false;
    // Printable ASCII without space, quotes, angle brackets, backslash, caret, backquote, braces
    // and bar: those must arrive percent-encoded (RFC 3986), and refusing them keeps an address
    // from reading as anything but one argument to whatever opens it.
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7f) return false;
        switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return false;
        default:
            break;
        }
    }
    size_t rest = 0;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else if (startsWithNoCase(url, "market://"))
        return url.size() > 9;
    else
        return false;
    size_t hostEnd = url.find_first_of("/?#", rest);
    if (hostEnd == std::string::npos) hostEnd = url.size();
    if (hostEnd == rest ||
        !(isHostChar(url[rest]) && url[rest] != '.' && url[rest] != '-' && url[rest] != ':'))
        return false;
    for (size_t i = rest; i < hostEnd; ++i)
        if (!isHostChar(url[i])) return false; // also refuses user:password@ in a link
    return true;
}

bool Device::openUrl(const std::string& url) {
    if (!isValidUrl(url)) {
        Log::error(cat("openUrl refused \"", printable(url),
                       "\": not an http(s) or market:// address of printable characters"));
        return false;
    }
    Log::info(cat("open url ", url));
    if (!openLinksForReal) return true;
    // SDL hands the address to the system's opener as one argument, never through a shell.
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::error(cat("openUrl could not open ", url, ": ", SDL_GetError()));
        return false;
    }
    return true;
}

void Device::setOpenLinksForReal(bool on) {
    openLinksForReal = on;
}

std::string Device::appVersion() {
    return CANOPY_APP_VERSION;
}

std::string Device::platformName() {
    return SDL_GetPlatform();
}

bool Device::isInternetReachable() {
    return reachable;
}

void Device::setReachable(bool value) {
    reachable = value;
}

Device::Clock::time_point Device::utcNow() {
    DeviceState& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.clockOverride) return *s.clockOverride;
    }
    return Clock::now();
}

std::chrono::seconds Device::utcOffset() {
    Clock::time_point now = utcNow();
    DeviceState& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.offsetOverride) return *s.offsetOverride;
    }
    return systemOffset(now);
}

Device::Clock::time_point Device::localNow() {
    Clock::time_point now = utcNow();
    DeviceState& s = state();
    std::optional<std::chrono::seconds> offset;
    {
        std::lock_guard lock(s.mutex);
        offset = s.offsetOverride;
    }
    return now + (offset ? *offset : systemOffset(now));
}

void Device::setClockOverride(std::optional<Clock::time_point> instant) {
    std::lock_guard lock(state().mutex);
    state().clockOverride = instant;
}

void Device::setUtcOffsetOverride(std::optional<std::chrono::seconds> offset) {
    std::lock_guard lock(state().mutex);
    state().offsetOverride = offset;
}
