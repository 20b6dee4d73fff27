/*
 * Keeps a table of commands by name, filled through add and read through find; adding a name again
 * replaces its entry.
 */
#include "platform/core/ScenarioCommands.h"

#include <map>

namespace {
// Created on first use, so static initialisers may add commands in any order.
std::map<std::string, ScenarioCommand>& commands() {
    static std::map<std::string, ScenarioCommand> all;
    return all;
}
} // namespace

bool ScenarioCommands::add(const std::string& name, ScenarioHandler run, bool isCheck) {
    commands()[name] = {std::move(run), isCheck};
    return true;
}

void ScenarioCommands::remove(const std::string& name) {
    commands().erase(name);
}

const ScenarioCommand* ScenarioCommands::find(const std::string& name) {
    auto it = commands().find(name);
    return it == commands().end() ? nullptr : &it->second;
}
