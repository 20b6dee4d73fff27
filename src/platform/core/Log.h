#pragma once
// The debug log: information and error lines to standard error and to canopy.log in the data
// folder. Lines are also kept in memory so that tests and scenarios can check what was logged.

#include <sstream>
#include <string>
#include <vector>

class Log {
public:
    static void info(const std::string& line);
    static void error(const std::string& line);

    /// Appends to this file from now on (the app opens DATA/canopy.log); "" closes it.
    static void setFile(const std::string& path);
    /// Standard error on or off (tests turn it off to keep their output short).
    static void setEcho(bool on);

    /// Lines logged since start-up or the last mark, each "info: ..." or "error: ...".
    static std::vector<std::string> linesSinceMark();
    static bool containsSinceMark(const std::string& text);
    static void mark();
};

/// Joins values into one string: cat("coins ", 12, " at ", 3.5f).
template <class... A>
std::string cat(const A&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}
