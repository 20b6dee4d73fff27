#pragma once
// The level checker: what the game relies on in a level template, checked before anyone plays it.
// Each broken rule is one problem naming the level, the object (its path under the level root) and
// the rule, so a designer can find and fix it without reading the game's code.

#include <string>
#include <vector>

class GameObject;

/// One broken rule in one level template.
struct LevelProblem {
    std::string level;  // "Level3"
    std::string object; // path under the level root, "Section2/Coins/Coin[4]"
    std::string rule;   // short rule name, "coin group"
    std::string detail; // what was found against what is needed
    /// "Level3: Section2/Coins: coin group: ..." on one line.
    std::string message() const;
};

/// Per-level numbers from the game scene's level controller that a template must serve.
struct LevelNeeds {
    int objectiveItems = 0;  // ObjectiveNumber: "Bomb" items the hero must pick up
    int starTargetEnemy = 0; // StarTargetEnemy: kills or freed animals for the third star
};

/// Reads ObjectiveNumber and StarTargetEnemy from the LevelManeger in a scene file; empty and
/// `error` set when the file or the component cannot be read.
std::vector<LevelNeeds> readLevelNeeds(const std::string& scenePath, std::string& error);

/// Builds a level file (with its prefabs, through the game's scene reader) as a template of the
/// current engine; null and `error` set when it cannot be read. Reader error lines are returned in
/// `readerErrors`.
GameObject* loadLevelFile(const std::string& path, std::string& error, std::vector<std::string>& readerErrors);

/// Every broken rule in one loaded level template.
std::vector<LevelProblem> checkLevel(const std::string& levelName, GameObject& root, const LevelNeeds& needs);

/// Loads "Levels/<levelName>" through Resources::load and checks it, reader errors included.
std::vector<LevelProblem> checkShippedLevel(const std::string& levelName, const LevelNeeds& needs);

/// What a level holds along its way, for tuning: counts of what the hero meets and the length
/// from the hero's start to the finish. Sub-levels and bonus rooms count with the level.
struct LevelStats {
    std::string level;       // "Level3"
    float length = 0;        // units from the PlayerStart point to the first finish zone, along x
    int enemies = 0;         // enemy bodies, bosses included
    int coins = 0;           // collectable coins
    int powerUps = 0;        // magnet, shield, double coins, health, fire and hammer pick-ups
    int bonusBlocks = 0;     // floating bonus bars
    int secrets = 0;         // sub-levels and bonus rooms a door, portal or spring leads into
    int checkpoints = 0;
    float longestStretch = 0; // units: the longest way between start, checkpoints and finish
    /// `count` per 100 hero heights (1.2 units each) of this level's length.
    float per100(int count) const;
    /// The figures a new level is held to that this one misses ("length 98 < 150", ...); empty when
    /// it meets all of them.
    std::vector<std::string> misses() const;
};

/// The statistics of one loaded level template.
LevelStats levelStats(const std::string& levelName, GameObject& root);

/// The statistics as a markdown table, one row per level, for docs/levels.md.
std::string statsTable(const std::vector<LevelStats>& levels);

/// "Level1" ... "LevelN": every level map or scene file under `assetsDir`/Resources/Levels, by number.
std::vector<std::string> shippedLevelNames(const std::string& assetsDir);
