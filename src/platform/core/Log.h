#pragma once
// The debug log: every line to canopy.log in the data folder with its time, level and area, and the
// warnings and errors (or more, see setConsoleLevel) to standard error. Lines are also kept in memory
// so that tests and scenarios can check what was logged.
//
// The area is the folder of the source file that logged the line ("level", "hero", "store" ...),
// taken from the call site, so no caller spells it out.

#include <cstdint>
#include <optional>
#include <source_location>
#include <sstream>
#include <string>
#include <vector>

enum class LogLevel { trace, debug, info, warn, error };

class Log {
public:
    using Where = std::source_location;

    /// The game's own step-by-step lines, the ones a scenario looks for.
    static void trace(const std::string& line, Where where = Where::current());
    static void debug(const std::string& line, Where where = Where::current());
    static void info(const std::string& line, Where where = Where::current());
    /// Something went wrong and was worked around; the player may not notice.
    static void warn(const std::string& line, Where where = Where::current());
    static void error(const std::string& line, Where where = Where::current());
    static void write(LogLevel level, const std::string& line, Where where = Where::current());

    /// Appends to this file from now on (the app opens DATA/canopy.log); "" closes it. A file past
    /// maxFileBytes is moved to FILE.1 (FILE.1 to FILE.2 ...), keeping keptFiles old ones.
    static void setFile(const std::string& path);
    static void setRotation(std::uintmax_t maxFileBytes, int keptFiles);
    /// Standard error on or off (tests turn it off to keep their output short).
    static void setEcho(bool on);
    /// The lowest level shown on standard error (warn by default); the file takes every level.
    static void setConsoleLevel(LogLevel level);
    static std::optional<LogLevel> parseLevel(const std::string& name);
    static const char* levelName(LogLevel level);

    /// Lines logged since start-up or the last mark, each "LEVEL: ..." ("info: ...", "error: ...").
    static std::vector<std::string> linesSinceMark();
    static bool containsSinceMark(const std::string& text);
    static void mark();

    /// "level" for src/level/X.cpp, "store" for src/platform/store/X.cpp.
    static std::string areaOf(const char* sourceFile);
};

/// Joins values into one string: cat("coins ", 12, " at ", 3.5f).
template <class... A>
std::string cat(const A&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}
