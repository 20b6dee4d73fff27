/*
 * Runs a scenario line by line against a live game and stops at the first line that fails. runFile
 * loads the text, runText cuts it into commands, and State::runLine hands each to a method that
 * returns an empty string for a pass or the reason for a failure. The game starts late: echo,
 * mark-log and the store commands work without it, so a scenario can prepare the settings first,
 * and load-scene may choose the opening scene. Frames are run and counted in State::runFrames.
 * Checks go through State::evaluate, which until repeats between frames.
 */
#include "ScenarioRunner.h"

#include "ScenarioWorld.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ScenarioCommands.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"
#include "platform/reflect/ValueKinds.h"
#include "platform/store/SettingsStore.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace {

using scenario::CompareOp;
using scenario::Outcome;
using scenario::Word;

// Time comparisons over summed frame lengths allow for float rounding.
constexpr double timeSlack = 1e-6; // s
// A scenario is a test: a count past these is a slip (or inf, nan) that would run for ever.
constexpr long long maxFrames = 1000000; // about 4.6 hours at 60 frames a second
constexpr double maxSeconds = 3600;     // as realtime

// Seconds for wait and until: a finite number from 0 to maxSeconds.
bool parseSeconds(const Word& w, double& out) {
    // The two comparisons also turn away what parseNumber lets through: nan fails both, and inf is
    // above maxSeconds.
    return !w.quoted && scenario::parseNumber(w.text, out) && out >= 0 && out <= maxSeconds;
}

// Commands that the input and rendering modules bring; named when a build has no such module.
const char* const moduleCommands[] = {"key", "tap", "hold", "touch", "screenshot"};

// Result of one try of a check. The default, Holds with no text, is a pass. The two kinds of
// failure differ for until: DoesNotHold may change as frames run, while Error ends the wait.
struct Check {
    Outcome outcome = Outcome::Holds;
    std::string found; // why it does not hold, or what is malformed
};

Check holds() {
    return {};
}
Check notYet(std::string found) {
    return {Outcome::DoesNotHold, std::move(found)};
}
// For mistakes in the command itself, which no number of further frames can mend.
Check malformed(std::string what) {
    return {Outcome::Error, std::move(what)};
}

// A quoted "true" is text and is refused. `out` keeps its value on failure.
bool parseBoolWord(const Word& w, bool& out) {
    if (w.quoted) return false;
    if (w.text == "true")
        out = true;
    else if (w.text == "false")
        out = false;
    else
        return false;
    return true;
}

// Searches backwards for the newest error logged since the mark and cuts off its prefix, which is
// 7 characters long. Gives "" when there is none.
std::string lastErrorLine() {
    std::vector<std::string> lines = Log::linesSinceMark();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind("error: ", 0) == 0) return it->substr(7);
    return "";
}

bool isCheckName(const std::string& name) {
    if (name.rfind("expect", 0) == 0) return true;
    // Registered commands with another prefix count too when flagged isCheck, so until accepts
    // them.
    const ScenarioCommand* c = ScenarioCommands::find(name);
    return c && c->isCheck;
}

} // namespace

// Everything that belongs to one run of a scenario, and also the context that registered commands
// work through. `world` stays null until start() succeeds, so methods that use it must be reached
// after that.
struct ScenarioRunner::State : ScenarioContext {
    using World = scenario::World;

    ScenarioHost& host;
    std::ostream& out;
    std::string fileName;
    bool started = false;
    int checks = 0;
    // Frames run so far, by whichever command; goes into the result and the quit message.
    int64_t frames = 0;
    std::unique_ptr<scenario::World> world;

    // The command being run, for registered commands.
    std::vector<std::string> currentArgs;
    // Kept apart from the text because fail() may be given an empty one; registered() then reports
    // "failed".
    bool contextFailed = false;
    std::string contextFailure;

    State(ScenarioHost& h, std::ostream& o) : host(h), out(o) {}

    // ---- ScenarioContext, for commands that modules add -------------------------------------

    const std::vector<std::string>& args() const override { return currentArgs; }
    // A failed lookup is recorded through fail() as well as returned as null, so a command can
    // simply return on null.
    GameObject* object(const std::string& path) override {
        std::string error;
        GameObject* g = world->findGameObject(path, error);
        if (!g) fail(error);
        return g;
    }
    // The quit request is tested before each frame. A count of 0 therefore succeeds even after a
    // quit, and a quit asked for during the last frame is noticed only by the next call.
    bool runFrames(int n) override {
        for (int i = 0; i < n; ++i) {
            if (Engine::current().quitRequested()) return false;
            host.runFrame();
            ++frames;
        }
        return true;
    }
    float frameSeconds() const override { return host.frameSeconds(); }
    std::string filePath(const std::string& name) const override {
        // Not the scenario's folder: scenarios live in the source tree, and output belongs elsewhere.
        std::error_code ec;
        // Relative names resolve against the process's working directory; if that fails, the name
        // is handed back unchanged.
        std::filesystem::path p = std::filesystem::absolute(name, ec);
        return ec ? name : p.string();
    }
    void fail(const std::string& what) override {
        // The first failure is kept, and later ones are ignored until registered() clears the
        // flag.
        if (contextFailed) return;
        contextFailed = true;
        contextFailure = what;
    }
    bool failed() const override { return contextFailed; }

    // ---- running ----------------------------------------------------------------------------

    bool start(int sceneIndex, std::string& error) {
        // Once the game runs, further calls do nothing and `sceneIndex` is ignored, so the first
        // command that needs the game settles the opening scene.
        if (started) return true;
        std::string why;
        if (!host.startGame(sceneIndex, why)) {
            error = "the game did not start: " + why;
            return false;
        }
        started = true;
        // Built from the current engine, so it has to come after startGame.
        world = std::make_unique<scenario::World>(Engine::current());
        return true;
    }

    std::string quitMessage() const { return cat("the game has quit (after ", frames, " frames)"); }

    /// Runs one line; "" when it passed, else what was found.
    std::string runLine(const std::vector<Word>& words) {
        const std::string& name = words[0].text;
        std::vector<Word> args(words.begin() + 1, words.end());

        if (name == "echo") {
            std::string text;
            // Words are joined by single spaces; wider gaps survive only inside quotes.
            for (size_t i = 0; i < args.size(); ++i)
                text += (i ? " " : "") + args[i].text;
            out << text << std::endl;
            return "";
        }
        if (name == "mark-log") {
            if (!args.empty()) return "expects: mark-log";
            Log::mark();
            return "";
        }
        if (name == "store") return store(args);
        if (name == "expect-store" || name == "expect-absent") return check(name, args);
        // Handled before start(0) below, so that a leading load-scene opens its own scene instead
        // of scene 0 first.
        if (name == "load-scene") return loadScene(args);

        std::string error;
        // Settled before start(0), so a name that is not known fails without bringing up the game.
        bool known = name == "frames" || name == "wait" || name == "until" || name == "call" ||
                     name == "set" || isCheckName(name) || ScenarioCommands::find(name);
        if (!known) {
            // Reached only when no module registered the name, so these words get a clearer
            // message than "unknown command".
            for (const char* m : moduleCommands)
                if (name == m) return "not available in this build: " + name;
            return "unknown command " + printQuoted(name);
        }
        // Does nothing when an earlier command already started the game.
        if (!start(0, error)) return error;

        if (name == "frames") {
            long long n;
            if (args.size() != 1 || args[0].quoted || !scenario::parseInt(args[0].text, n) || n < 0 ||
                n > maxFrames)
                return cat("expects: frames N (a count of frames, 0 to ", maxFrames, ")");
            // The bound on `n` above makes the cast to int exact.
            return runFrames(int(n)) ? "" : quitMessage();
        }
        if (name == "wait") {
            double s;
            if (args.size() != 1 || !parseSeconds(args[0], s))
                return cat("expects: wait S (seconds, 0 to ", maxSeconds, ")");
            double elapsed = 0;
            // Without the slack, rounding could cost an extra frame. With frames of 0.02 s, the
            // float is slightly less than 0.02, so 50 of them sum to about 0.99999998; wait 1
            // stops there instead of running a 51st. wait 0 runs no frame.
            while (elapsed < s - timeSlack) {
                if (!runFrames(1)) return quitMessage();
                elapsed += host.frameSeconds();
            }
            return "";
        }
        if (name == "until") return until(args);
        if (name == "call") return call(args);
        if (name == "set") return set(args);
        if (isCheckName(name)) return check(name, args);
        return registered(name, args);
    }

    std::string registered(const std::string& name, const std::vector<Word>& args) {
        const ScenarioCommand* command = ScenarioCommands::find(name);
        // Only the text is passed on, so a registered command cannot tell a quoted word from a
        // bare one.
        currentArgs.clear();
        for (auto& a : args)
            currentArgs.push_back(a.text);
        // Cleared on each run, because until may call the same command many times and an earlier
        // miss must not carry over.
        contextFailed = false;
        contextFailure.clear();
        command->run(*this);
        if (contextFailed) return contextFailure.empty() ? "failed" : contextFailure;
        return "";
    }

    std::string check(const std::string& name, const std::vector<Word>& args) {
        // Tries the check once and runs no frames of its own; a check that should become true
        // later belongs in until.
        Check c = evaluate(name, args);
        if (c.outcome != Outcome::Holds) return c.found;
        ++checks;
        return "";
    }

    // Tries the check, then runs one frame, until it holds or the time is up. With a limit of 0.1
    // and frames of 0.05 s that makes three tries with two frames between them; a limit of 0 makes
    // one try.
    std::string until(const std::vector<Word>& args) {
        double limit;
        if (args.size() < 2 || !parseSeconds(args[0], limit))
            return cat("expects: until S CHECK (seconds, 0 to ", maxSeconds, ", then an expect command)");
        const std::string& checkName = args[1].text;
        if (!isCheckName(checkName))
            return cat(printQuoted(checkName), " is not a check; until takes an expect command");
        std::vector<Word> checkArgs(args.begin() + 2, args.end());
        double elapsed = 0;
        while (true) {
            Check c = evaluate(checkName, checkArgs);
            if (c.outcome == Outcome::Holds) break;
            // A malformed check would never hold, so it fails now instead of using up the limit.
            if (c.outcome == Outcome::Error) return c.found;
            // Tested after the check, so the state left by the last frame is still looked at
            // before giving up.
            if (elapsed >= limit - timeSlack) return cat("still not true after ", limit, " s: ", c.found);
            if (!runFrames(1)) return cat(quitMessage(), " before it held: ", c.found);
            elapsed += host.frameSeconds();
        }
        // Counts as one check, however many tries it took.
        ++checks;
        return "";
    }

    std::string call(const std::vector<Word>& args) {
        if (args.empty() || args.size() > 2) return "expects: call PATH:Component.handler [INT]";
        Component* component = nullptr;
        const HandlerInfo* handler = nullptr;
        std::string error;
        if (!world->findHandler(args[0].text, component, handler, error)) return error;
        // Stays 0 for a handler that takes no int; handler->call receives a value either way.
        long long value = 0;
        // The argument and the handler must agree both ways: a surplus argument is refused, and so
        // is a missing one.
        if (args.size() == 2) {
            if (!handler->takesInt) return cat(handler->name, " takes no argument");
            if (args[1].quoted || !scenario::parseInt(args[1].text, value) || value < INT32_MIN ||
                value > INT32_MAX)
                return cat(handler->name, " takes an int, found ", args[1].text);
        } else if (handler->takesInt)
            return cat(handler->name, " takes an int: call ", args[0].text, " N");
        handler->call(*component, static_cast<int>(value));
        return "";
    }

    std::string set(const std::vector<Word>& args) {
        if (args.size() != 2) return "expects: set FIELDREF VALUE";
        scenario::Slot slot;
        std::string error;
        if (!world->findField(args[0].text, slot, error)) return error;
        // The whole Word is passed, not just its text, so assign can see whether the value was
        // quoted.
        if (!world->assign(slot, args[1], error)) return error;
        return "";
    }

    // A known verb with the wrong number of words matches none of the branches and falls through
    // to the usage text.
    std::string store(const std::vector<Word>& args) {
        SettingsStore& s = Prefs::current();
        const char* usage =
            "expects: store set KEY INT, store set KEY \"TEXT\", store delete KEY or store clear";
        if (args.empty()) return usage;
        const std::string& verb = args[0].text;
        if (verb == "set" && args.size() == 3) {
            long long v;
            // The quotes choose the stored type: "5" is saved as text, a bare 5 as an int.
            if (args[2].quoted)
                s.setString(args[1].text, args[2].text);
            else if (scenario::parseInt(args[2].text, v) && v >= INT32_MIN && v <= INT32_MAX)
                s.setInt(args[1].text, static_cast<int>(v));
            else
                return cat("store set takes an int or \"text\", found ", args[2].text);
            return "";
        }
        if (verb == "delete" && args.size() == 2) {
            s.deleteKey(args[1].text);
            return "";
        }
        if (verb == "clear" && args.size() == 1) {
            s.deleteAll();
            return "";
        }
        return usage;
    }

    std::string loadScene(const std::vector<Word>& args) {
        long long n;
        if (args.size() != 1 || args[0].quoted || !scenario::parseInt(args[0].text, n) || n < 0 ||
            n > INT32_MAX)
            return "expects: load-scene N (a build index)";
        std::string error;
        // With no game yet, this starts it directly in scene `n`; later calls switch scenes in the
        // running game.
        if (!started) return start(int(n), error) ? "" : error;
        if (Engine::current().scenes().loadSceneNow(int(n))) return "";
        // loadSceneNow only says that it failed, so the reason is taken from the log.
        return cat("scene ", n, " did not load: ", lastErrorLine());
    }

    // ---- checks -----------------------------------------------------------------------------

    Check evaluate(const std::string& name, const std::vector<Word>& args) {
        // Tries a check once without counting it; check() and until() do the counting. The store
        // checks come first and need neither `world` nor a started game.
        if (name == "expect-store") return expectStore(args);
        if (name == "expect-absent") {
            if (args.size() != 1) return malformed("expects: expect-absent KEY");
            SettingsStore& s = Prefs::current();
            // Absence is judged by hasKey, so a key that holds 0 or empty text still counts as
            // present.
            if (!s.hasKey(args[0].text)) return holds();
            return notYet(cat(args[0].text, " is ", storeValue(s, args[0].text)));
        }
        if (name == "expect") return expect(args);
        if (name == "expect-active" || name == "expect-exists") return expectObject(name, args);
        if (name == "expect-text") return expectText(args);
        if (name == "expect-log") return expectLog(args);
        if (name == "expect-quit") {
            bool want;
            if (args.size() != 1 || !parseBoolWord(args[0], want))
                return malformed("expects: expect-quit true|false");
            // until tries its check before it asks for another frame, so a quit made in the last
            // frame is seen here before runFrames refuses to go on.
            bool quit = Engine::current().quitRequested();
            if (quit == want) return holds();
            return notYet(quit ? "the game has quit" : "the game has not quit");
        }
        // A registered check: a failure is what it found.
        std::string found = registered(name, args);
        // fail() carries only text, so each failure becomes DoesNotHold. Under until, a registered
        // check with bad arguments is therefore retried until the limit runs out.
        return found.empty() ? holds() : notYet(found);
    }

    // Shows a value by its stored type, so the int 5 and the text "5" look different in messages.
    static std::string storeValue(SettingsStore& s, const std::string& key) {
        if (!s.hasKey(key)) return "absent";
        if (s.isInt(key)) return std::to_string(s.getInt(key));
        return printQuoted(s.getString(key));
    }

    Check expectStore(const std::vector<Word>& args) {
        CompareOp op;
        if (args.size() != 3 || !scenario::parseCompareOp(args[1].text, op))
            return malformed("expects: expect-store KEY OP VALUE (OP: == != < <= > >=)");
        SettingsStore& s = Prefs::current();
        const std::string& key = args[0].text;
        bool holdsNow;
        // The form of the expected value decides how the key is read: a quoted word compares as
        // text, a bare one as an int.
        if (args[2].quoted) {
            if (op != CompareOp::Equal && op != CompareOp::NotEqual)
                return malformed("text compares with == or !=");
            bool same = s.getString(key, "") == args[2].text;
            holdsNow = op == CompareOp::Equal ? same : !same;
        } else {
            long long want;
            if (!scenario::parseInt(args[2].text, want))
                return malformed(cat("expected an int or \"text\", found ", args[2].text));
            // Both sides are long long, so an expected value beyond the int range still compares
            // correctly: any stored int is below 3000000000.
            long long have = s.getInt(key);
            switch (op) {
            case CompareOp::Equal:
                holdsNow = have == want;
                break;
            case CompareOp::NotEqual:
                holdsNow = have != want;
                break;
            case CompareOp::Less:
                holdsNow = have < want;
                break;
            case CompareOp::LessEqual:
                holdsNow = have <= want;
                break;
            case CompareOp::Greater:
                holdsNow = have > want;
                break;
            // Only GreaterEqual is left here; using default makes sure holdsNow is set on every
            // path.
            default:
                holdsNow = have >= want;
                break;
            }
        }
        if (holdsNow) return holds();
        // Reads the key the way the comparison did. When this differs from the stored form, as
        // with an absent key, the message gives both, so a mismatch of type is not mistaken for a
        // wrong value.
        std::string reads = args[2].quoted ? printQuoted(s.getString(key, "")) : std::to_string(s.getInt(key));
        std::string stored = storeValue(s, key);
        return notYet(stored == reads ? cat(key, " is ", reads)
                                      : cat(key, " is ", stored, ", which reads as ", reads));
    }

    Check expect(const std::vector<Word>& args) {
        CompareOp op;
        if (args.size() != 3 || !scenario::parseCompareOp(args[1].text, op))
            return malformed("expects: expect FIELDREF OP VALUE (OP: == != < <= > >=)");
        scenario::Slot slot;
        std::string error;
        // Not malformed, because the object may appear in a later frame and until should keep
        // trying. A misspelt reference therefore fails only once the limit is reached.
        if (!world->findField(args[0].text, slot, error)) return notYet(error);
        Outcome o = world->compare(slot, op, args[2], error);
        if (o == Outcome::Error) return malformed(error);
        if (o == Outcome::Holds) return holds();
        return notYet(cat(args[0].text, " is ", world->describe(slot)));
    }

    Check expectObject(const std::string& name, const std::vector<Word>& args) {
        bool want;
        if (args.size() != 2 || !parseBoolWord(args[1], want))
            return malformed(cat("expects: ", name, " PATH true|false"));
        std::string error;
        // Tells "no such object" from other lookup failures, which matters when false is expected.
        bool missing = false;
        GameObject* g = world->findGameObject(args[0].text, error, &missing);
        if (name == "expect-exists") {
            // Only a true absence may satisfy false; a lookup that failed for another reason never
            // passes.
            if (!g && !missing) return notYet(error);
            if ((g != nullptr) == want) return holds();
            return notYet(g ? cat(World::pathOf(*g), " exists") : error);
        }
        // Unlike expect-exists, expect-active needs the object to be found even when false is
        // expected.
        if (!g) return notYet(error);
        if (g->activeInHierarchy() == want) return holds();
        if (g->activeInHierarchy()) return notYet(cat(World::pathOf(*g), " is active"));
        // The object's own flag is looked at first; if it is set, the cause must lie with a
        // parent.
        if (!g->activeSelf()) return notYet(cat(World::pathOf(*g), " is inactive"));
        return notYet(cat(World::pathOf(*g), " is inactive in the hierarchy (a parent is inactive)"));
    }

    Check expectText(const std::vector<Word>& args) {
        if (args.size() != 2) return malformed("expects: expect-text PATH \"TEXT\"");
        std::string error;
        GameObject* g = world->findGameObject(args[0].text, error);
        if (!g) return notYet(error);
        std::string text;
        if (!World::findLabelText(*g, text))
            return notYet(cat(World::pathOf(*g), " has no label, nor any object under it"));
        // The whole text must match exactly, case and spaces included.
        if (text == args[1].text) return holds();
        return notYet(cat("the text is ", printQuoted(text)));
    }

    Check expectLog(const std::vector<Word>& args) {
        if (args.size() != 1) return malformed("expects: expect-log \"TEXT\"");
        if (Log::containsSinceMark(args[0].text)) return holds();
        std::vector<std::string> lines = Log::linesSinceMark();
        std::string last;
        // Quotes at most the last three lines to keep the message short: of 5 lines, `from` is 2
        // and those at indexes 2 to 4 are shown.
        size_t from = lines.size() > 3 ? lines.size() - 3 : 0;
        for (size_t i = from; i < lines.size(); ++i)
            last += (last.empty() ? "" : " | ") + lines[i];
        return notYet(cat("no line of ", lines.size(), " logged since the mark contains it",
                          last.empty() ? "" : "; the last: " + last));
    }
};

ScenarioRunner::ScenarioRunner(ScenarioHost& host, std::ostream& out) : host_(host), out_(out) {}
ScenarioRunner::~ScenarioRunner() = default;

ScenarioResult ScenarioRunner::runFile(const std::string& path) {
    std::error_code ec;
    // A folder opens as an empty stream, which would pass with no checks run.
    if (std::filesystem::is_directory(path, ec)) {
        ScenarioResult r;
        r.message = cat("scenario ", path, ": is a folder, not a scenario file");
        return r;
    }
    // Binary mode keeps the bytes as they are; runText deals with the carriage returns of Windows
    // line ends itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ScenarioResult r;
        r.message = cat("scenario ", path, ": cannot read the file");
        return r;
    }
    std::stringstream text;
    text << in.rdbuf();
    return runText(text.str(), path);
}

ScenarioResult ScenarioRunner::runText(const std::string& text, const std::string& fileName) {
    // Made anew for each run, so counts start at 0 and the host is asked to start the game again
    // when a command needs it.
    State state(host_, out_);
    state.fileName = fileName;
    ScenarioResult result;

    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank lines and comments are counted too, so the number in a message matches the file.
        ++number;
        // A UTF-8 byte order mark would otherwise become part of the first command's name.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        // Only a # that opens the line makes a comment; further on it is part of a word.
        if (first == std::string::npos || line[first] == '#') continue;
        // Leading blanks are cut here, so the columns in splitLine's messages count from the
        // command's first character, not from the start of the line.
        std::string command = line.substr(first, line.find_last_not_of(" \t") - first + 1);

        std::vector<Word> words;
        std::string error;
        std::string found =
            scenario::splitLine(command, words, error) ? state.runLine(words) : "cannot parse: " + error;
        // Later lines are not run after a failure, since they may depend on the one that failed.
        // The result still carries the checks and frames reached so far.
        if (!found.empty()) {
            result.checks = state.checks;
            result.frames = state.frames;
            result.message = cat("scenario ", fileName, ":", number, ": ", command, ": ", found);
            return result;
        }
    }
    // Passing means that no line failed, so a text with only comments passes with 0 checks.
    result.passed = true;
    result.checks = state.checks;
    result.frames = state.frames;
    result.message = cat("scenario passed: ", state.checks, " checks");
    return result;
}
