#pragma once
// Crash reports: a fatal signal writes the game's version, the signal and a backtrace to
// crash-TIME.txt in the data folder before the process dies; the next start finds the report and
// says so in the log, once.

#include <string>
#include <vector>

namespace CrashReport {

/// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (on a stack of its own, so that a stack
/// overflow is reported too) and writes reports into dataDir.
void install(const std::string& dataDir, const std::string& version);
/// Reports not yet seen by a start: each is logged as a warning, then marked seen (renamed
/// crash-TIME.seen.txt). At most keptReports reports stay in the folder. Returns the new ones.
std::vector<std::string> takeNewReports(const std::string& dataDir);

} // namespace CrashReport
