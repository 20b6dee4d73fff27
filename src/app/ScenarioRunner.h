#pragma once
// Plays a scenario file against the game: commands that drive it and checks on what it shows.
// The language is docs/scenarios.md. The runner owns no game: its host starts one when the
// first command that runs frames, loads a scene or reads game state comes up, so that store
// commands before it prepare the store the game will find.
//
// Labels for expect-text are found by shape, not by type: a component whose registered type has
// a string field (or property) named `text`, on the object or else on its first descendant
// (depth-first, inactive ones included). Any label type the UI defines satisfies it by
// registering that field.

#include "ScenarioParse.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

/// What the runner needs from the app.
class ScenarioHost {
public:
    virtual ~ScenarioHost() = default;
    /// Starts the game as the app would, with scene `sceneIndex`; false with `error` if it cannot.
    virtual bool startGame(int sceneIndex, std::string& error) = 0;
    /// Runs one frame of frameSeconds() unscaled seconds.
    virtual void runFrame() = 0;
    virtual float frameSeconds() const = 0;
};

struct ScenarioResult {
    bool passed = false;
    int checks = 0;     // checks that held
    int64_t frames = 0; // frames run
    /// "scenario passed: N checks", or "scenario FILE:LINE: COMMAND: WHAT WAS FOUND".
    std::string message;
};

class ScenarioRunner {
public:
    /// `out` receives what echo prints.
    ScenarioRunner(ScenarioHost& host, std::ostream& out);
    ~ScenarioRunner();

    ScenarioResult runFile(const std::string& path);
    /// Runs scenario text; `fileName` names it in messages.
    ScenarioResult runText(const std::string& text, const std::string& fileName);

private:
    struct State;
    ScenarioHost& host_;
    std::ostream& out_;
};
