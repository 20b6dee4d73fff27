// The real program, run as a child process: exit statuses and the lines it prints.

#include "platform/device/Device.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program. runCanopy copies its entries to
// build the child's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// A status of -1 means the program could not be started. Otherwise it is the exit code, or 128
// plus the signal number if a signal ended the process.
struct ProcessResult {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string and no error, so a missing output file shows
// up as a failed text check in the test.
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Scratch folders go when the test program ends, so repeated runs do not fill the temporary folder.
struct ScratchFolders {
    std::vector<fs::path> dirs;
    ~ScratchFolders() {
        // Errors go to ec and are dropped: a folder that cannot be removed must not throw out of a
        // destructor.
        std::error_code ec;
        for (const fs::path& d : dirs) fs::remove_all(d, ec);
    }
} scratch;

fs::path workDir(const std::string& name) {
    // Per process: test runs of other build folders may share this machine's temporary folder.
    fs::path dir = fs::path(::testing::TempDir()) / ("canopy-bin-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    scratch.dirs.push_back(dir);
    return dir;
}

// Runs the program with `args`; the environment is ours minus `unset`.
ProcessResult runCanopy(const fs::path& dir, std::vector<std::string> args,
                        const std::vector<std::string>& unset = {}) {
    // The program's path becomes argv[0], which is also the path handed to posix_spawn. args is a
    // by-value copy, so the caller's list is untouched.
    args.insert(args.begin(), CANOPY_BINARY);
    // These pointers lead into the strings of args, which therefore must not change or grow before
    // the child is started.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    // The argument list has no length of its own; the null pointer marks its end, and the same
    // holds for envp.
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        // An entry has the form NAME=value. Matching from the start with the "=" included drops
        // DISPLAY=:0 for the name DISPLAY but keeps WAYLAND_DISPLAY=wayland-0.
        std::string entry = *e;
        bool drop = false;
        for (auto& u : unset)
            drop = drop || entry.rfind(u + "=", 0) == 0;
        if (!drop) envStrings.push_back(entry);
    }
    // Filled in a second pass, after envStrings is complete. Taking pointers while that vector
    // still grew would leave them dangling when its strings move.
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Fixed names inside dir: a second run in the same folder replaces the first one's output,
    // which is why both texts are copied into the result before returning.
    std::string outPath = (dir / "stdout.txt").string(), errPath = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are standard output and standard error. With files in place of pipes the
    // child cannot block on a full pipe while this process sits in waitpid.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    ProcessResult r;
    // Returns an error number directly and does not search PATH, so CANOPY_BINARY has to be a
    // usable path.
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return r;
    int status = 0;
    // Waits for the child to end, so the output files are complete when they are read below.
    waitpid(pid, &status, 0);
    // Follows the shell's convention: exit code 2 gives 2, while a child killed by signal 11 gives
    // 139. A crash can thus be told apart from the small exit codes used in these tests.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readAll(outPath);
    r.err = readAll(errPath);
    return r;
}

// Starts from an emptied store each time because of --fresh-data. Tests about data that lasts
// between runs call runCanopy themselves.
ProcessResult runScenario(const fs::path& dir, const std::string& text) {
    fs::path file = dir / "check.scenario";
    std::ofstream(file) << text;
    return runCanopy(dir, {"--headless", "--scenario", file.string(), "--data-dir", (dir / "data").string(),
                           "--fresh-data"});
}

} // namespace

TEST(AppBinary, PassingScenarioPrintsItsChecks) {
    fs::path dir = workDir("pass");
    // Just the expect-store line counts as a check, hence "1 checks"; store set, frames and echo
    // do not. The search text also fixes the order, with the echo before the summary.
    ProcessResult r = runScenario(dir, "store set Coins 3\nexpect-store Coins == 3\nframes 2\necho done\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("done\nscenario passed: 1 checks\n"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir / "data/canopy.log"));
    EXPECT_NE(readAll(dir / "data/canopy.log").find("scenes: loaded scene 0"), std::string::npos);
}

TEST(AppBinary, FailingScenarioExitsOneNamingTheLine) {
    fs::path dir = workDir("fail");
    ProcessResult r = runScenario(dir, "frames 1\n\nexpect-store Coins == 5\nframes 1\n");
    EXPECT_EQ(r.status, 1);
    std::string expected = "scenario " + (dir / "check.scenario").string() +
                           ":3: expect-store Coins == 5: Coins is absent, which reads as 0\n";
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("scenario passed"), std::string::npos);
}

TEST(AppBinary, TheStoreLastsAcrossRunsUnlessFreshDataIsAsked) {
    fs::path dir = workDir("store");
    std::string data = (dir / "data").string();
    std::ofstream(dir / "write.scenario") << "store set Level 4\nframes 1\n";
    std::ofstream(dir / "read.scenario") << "expect-store Level == 4\n";
    // Writes the store that the next two runs depend on, so a failure here ends the test. The data
    // folder does not exist before this run.
    ASSERT_EQ(
        runCanopy(dir, {"--headless", "--scenario", (dir / "write.scenario").string(), "--data-dir", data})
            .status,
        0);
    // Same data folder without --fresh-data: Level can be 4 here only if the first process saved
    // it to disk.
    ProcessResult again =
        runCanopy(dir, {"--headless", "--scenario", (dir / "read.scenario").string(), "--data-dir", data});
    EXPECT_EQ(again.status, 0) << again.err;
    // The same check must now fail with status 1, which shows that --fresh-data removed the stored
    // value.
    ProcessResult fresh = runCanopy(dir, {"--headless", "--scenario", (dir / "read.scenario").string(),
                                          "--data-dir", data, "--fresh-data"});
    EXPECT_EQ(fresh.status, 1);
    EXPECT_NE(fresh.err.find("Level is absent"), std::string::npos) << fresh.err;
}

TEST(AppBinary, ARemappedJumpKeySurvivesARestart) {
    fs::path dir = workDir("remap");
    std::string data = (dir / "data").string();
    std::string first = std::string(CANOPY_TEST_DIR) + "/e2e/controls_remap.scenario";
    std::string second = std::string(CANOPY_TEST_DIR) + "/app/scenarios/remap_after_restart.scenario";
    // Starts from empty data, so the remapping that the second scenario relies on can come only
    // from this run.
    ProcessResult remap = runCanopy(dir, {"--headless", "--scenario", first, "--data-dir", data, "--fresh-data"});
    ASSERT_EQ(remap.status, 0) << remap.err;
    // A new process with the same folder and no --fresh-data, which makes the saved data the one
    // link between the two scenarios.
    ProcessResult again = runCanopy(dir, {"--headless", "--scenario", second, "--data-dir", data});
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST(AppBinary, CommandLineErrorsAndMissingDisplay) {
    fs::path dir = workDir("flags");
    ProcessResult bad = runCanopy(dir, {"--headless", "--frames", "many"});
    // Status 2 marks a command line that was refused; a run that started and failed gives 1.
    EXPECT_EQ(bad.status, 2);
    // Compared whole and not searched, so any extra line on standard error fails the test.
    EXPECT_EQ(bad.err, "canopy: --frames expects a count of frames (0 or more), found \"many\"\n");

    ProcessResult help = runCanopy(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);

    // Leaves out --headless and removes the variables by which a display would be found, so the
    // outcome is the same on a desktop and on a build server.
    ProcessResult noDisplay = runCanopy(dir, {"--data-dir", (dir / "data").string()},
                                        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(noDisplay.status, 1);
    // One newline means one line: the message has to stand alone, and the next check wants it to
    // name --headless as the way out.
    EXPECT_EQ(std::count(noDisplay.err.begin(), noDisplay.err.end(), '\n'), 1) << noDisplay.err;
    EXPECT_NE(noDisplay.err.find("--headless"), std::string::npos) << noDisplay.err;
    EXPECT_FALSE(fs::exists(dir / "data")) << "nothing is touched before the check";
}

TEST(AppBinary, HeadlessFramesRunAndExit) {
    fs::path dir = workDir("frames");
    ProcessResult r = runCanopy(
        dir, {"--headless", "--frames", "30", "--seed", "7", "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("seed 7"), std::string::npos) << "the console shows warnings and errors only";
    std::ifstream logFile(dir / "data" / "canopy.log");
    std::string first;
    // Takes the first line off the stream; the read into rest further down continues from the
    // second line.
    std::getline(logFile, first);
    // Time stamp, level, area, then the words.
    EXPECT_TRUE(std::regex_search(first, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}Z info  app +canopy: version )")))
        << first;
    std::stringstream rest;
    rest << logFile.rdbuf();
    EXPECT_NE(rest.str().find("seed 7"), std::string::npos) << rest.str();

    // A broken asset folder is reported with the file, and the run fails.
    fs::create_directories(dir / "assets");
    // The asset folder exists but is empty, so the error comes from the missing project.json and
    // not from the folder.
    ProcessResult broken = runCanopy(dir, {"--headless", "--frames", "1", "--assets",
                                           (dir / "assets").string(), "--data-dir", (dir / "data").string()});
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("project.json: cannot read the project file"), std::string::npos) << broken.err;

    // So is a scene that cannot be read at all.
    std::ofstream(dir / "assets/project.json") << R"({"scenes": ["scenes/A.json"]})";
    // The scene file exists, so the project's scene list is accepted; its text stops inside an
    // array, and the failure comes later, when the scene is loaded.
    fs::create_directories(dir / "assets/scenes");
    std::ofstream(dir / "assets/scenes/A.json") << "{\"objects\": [";
    ProcessResult badScene =
        runCanopy(dir, {"--headless", "--frames", "1", "--assets", (dir / "assets").string(), "--data-dir",
                        (dir / "data").string()});
    EXPECT_EQ(badScene.status, 1);
    EXPECT_NE(badScene.err.find("canopy: scene 0 (scenes/A.json) did not load: scenes: cannot load scene 0:"),
              std::string::npos)
        << badScene.err;
}

TEST(AppBinary, VersionIsTheProjectsOne) {
    fs::path dir = workDir("version");
    ProcessResult r = runCanopy(dir, {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "canopy " + Device::appVersion() + "\n");
    // regex_match needs the whole string to fit, so 1.2.3 passes while 1.2 or 1.2.3-beta does not.
    EXPECT_TRUE(std::regex_match(Device::appVersion(), std::regex(R"(\d+\.\d+\.\d+)"))) << Device::appVersion();
}

TEST(AppBinary, ACrashLeavesAReportThatTheNextStartMentionsOnce) {
    fs::path dir = workDir("crash");
    std::string data = (dir / "data").string();
    ProcessResult crashed = runCanopy(dir, {"--headless", "--frames", "5", "--debug-crash", "--data-dir", data});
    // The crash must still end the process by its signal after the report is written. With SIGSEGV
    // being 11 on Linux, the status is 139.
    EXPECT_EQ(crashed.status, 128 + SIGSEGV) << crashed.err;
    // The rest of the file name varies, so reports are found by their prefix.
    std::vector<fs::path> reports;
    for (const fs::directory_entry& e : fs::directory_iterator(data))
        if (e.path().filename().string().rfind("crash-", 0) == 0) reports.push_back(e.path());
    // Exactly one report is required, and reports[0] below is safe to read only after this.
    ASSERT_EQ(reports.size(), 1u) << crashed.err;
    std::string report = readAll(reports[0]);
    EXPECT_NE(report.find("Canopy Quest " + Device::appVersion() + " crashed"), std::string::npos) << report;
    EXPECT_NE(report.find("SIGSEGV"), std::string::npos) << report;
    size_t trace = report.find("backtrace:\n");
    ASSERT_NE(trace, std::string::npos) << report;
    // Counting starts at the heading, whose own newline is the first one. Four newlines therefore
    // mean at least three lines of trace.
    EXPECT_GE(std::count(report.begin() + long(trace), report.end(), '\n'), 4) << report;
    EXPECT_NE(report.find("crashOnPurpose"), std::string::npos) << "functions are named: " << report;
    EXPECT_NE(crashed.err.find(reports[0].filename().string()), std::string::npos) << crashed.err;

    // A normal run in the same folder finds the report of the crash and mentions it, yet still
    // succeeds.
    ProcessResult next = runCanopy(dir, {"--headless", "--frames", "1", "--data-dir", data});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.err.find("the last run crashed; its report is"), std::string::npos) << next.err;
    EXPECT_NE(readAll(dir / "data" / "canopy.log").find("the last run crashed"), std::string::npos);
    // By now the mention has been made, so a further start with the report's folder unchanged by
    // the test must stay silent.
    ProcessResult third = runCanopy(dir, {"--headless", "--frames", "1", "--data-dir", data});
    EXPECT_EQ(third.err.find("the last run crashed"), std::string::npos) << "said once: " << third.err;
}
