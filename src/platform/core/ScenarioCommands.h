#pragma once
// Commands that engine modules add to the scenario language (input adds key, tap, hold and touch;
// rendering adds screenshot) without knowing the runner, which lives in the app.
//
//   static const bool added = ScenarioCommands::add("tap", [](ScenarioContext& ctx) {
//       if (ctx.args().size() != 1) return ctx.fail("expects: tap PATH");
//       GameObject* target = ctx.object(ctx.args()[0]);
//       if (!target) return;                 // the context has failed with the reason
//       ... press, ctx.runFrames(1), release, ctx.runFrames(1) ...
//   });
//
// A command runs after the game has started. A check (isCheck) counts towards the scenario's
// total and may follow `until`, so it must only look, never change the game; failing is how a
// check says it does not hold.

#include <functional>
#include <string>
#include <vector>

class GameObject;

/// What a command sees while it runs: its arguments and the runner's services.
class ScenarioContext {
public:
    virtual ~ScenarioContext() = default;
    /// The words after the command name, quotes and escapes removed.
    virtual const std::vector<std::string>& args() const = 0;
    /// The object at a path, or at the handle held by a field reference; null after failing with why.
    virtual GameObject* object(const std::string& pathOrReference) = 0;
    /// Runs n frames; false, without failing, when the game has quit (stop and return then).
    virtual bool runFrames(int n) = 0;
    /// Unscaled seconds in one frame.
    virtual float frameSeconds() const = 0;
    /// A file named in the scenario, made absolute: relative names start where canopy was started.
    virtual std::string filePath(const std::string& name) const = 0;
    /// Fails the command with what was found; the runner reports it and stops.
    virtual void fail(const std::string& what) = 0;
    virtual bool failed() const = 0;
};

using ScenarioHandler = std::function<void(ScenarioContext&)>;

struct ScenarioCommand {
    ScenarioHandler run;
    bool isCheck = false;
};

class ScenarioCommands {
public:
    /// Adds a command, replacing one of that name. Returns true, for static initialisers.
    static bool add(const std::string& name, ScenarioHandler run, bool isCheck = false);
    static void remove(const std::string& name);
    /// The command of that name, or null.
    static const ScenarioCommand* find(const std::string& name);
};
