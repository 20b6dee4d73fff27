#pragma once
// What the game asks of the phone it runs on: vibration, opening a web or store link, version and
// platform, network reachability and the clock. The clock and reachability can be set by tests
// and scenarios; links open a browser only when asked to for real, so tests never spawn one.

#include <chrono>
#include <optional>
#include <string>

class Device {
public:
    using Clock = std::chrono::system_clock;

    /// A short vibration of ms milliseconds (logged; this build has no vibration motor).
    static void vibrate(int ms);

    /// Opens an http(s) or market:// link in the browser or store; false, with an error logged,
    /// when the address is refused. The link is only logged unless setOpenLinksForReal(true).
    static bool openUrl(const std::string& url);
    /// True for an address openUrl accepts: http://, https:// or market://, printable ASCII only.
    static bool isValidUrl(const std::string& url);
    static void setOpenLinksForReal(bool on);

    /// The game's version, the project's one: "1.1.0".
    static std::string appVersion();
    /// "Linux", "Android", ... as SDL names the platform.
    static std::string platformName();

    /// Whether the device reports any network; set by tests and the services config (default true).
    static bool isInternetReachable();
    static void setReachable(bool reachable);

    /// The current instant.
    static Clock::time_point utcNow();
    /// The local wall-clock time: utcNow() moved by the local zone's offset, so that reading it
    /// as UTC gives the local date and time.
    static Clock::time_point localNow();
    /// The local zone's offset from UTC at the current instant (positive east of Greenwich).
    static std::chrono::seconds utcOffset();
    /// Fixes utcNow() at the given instant; nullopt goes back to the system clock.
    static void setClockOverride(std::optional<Clock::time_point> instant);
    /// Fixes the local zone's offset; nullopt goes back to the system's zone.
    static void setUtcOffsetOverride(std::optional<std::chrono::seconds> offset);
};
