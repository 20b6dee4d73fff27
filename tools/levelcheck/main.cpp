// levelcheck: checks level templates against what the game relies on, before anyone plays them.
//   levelcheck [--assets DIR] [LevelN ...]     the shipped templates (every map under
//                                              Resources/Levels when none is named)
//   levelcheck [--assets DIR] --file F.json N  a level file, with the needs of level N (1-based;
//                                              0 for none)
//   levelcheck [--assets DIR] --stats [LevelN ...]  each level's length and what it holds per 100
//                                              hero heights, as the markdown table of docs/levels.md
// Prints one line per broken rule and exits 1 when any rule is broken.

#include "LevelCheck.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string assets = CANOPY_ASSET_DIR, file;
    int fileLevel = 0;
    bool stats = false;
    std::vector<std::string> levels;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--assets" && i + 1 < argc) assets = argv[++i];
        else if (a == "--stats") stats = true;
        else if (a == "--file" && i + 2 < argc) {
            file = argv[++i];
            fileLevel = std::atoi(argv[++i]);
        } else if (a == "--help") {
            std::puts("levelcheck [--assets DIR] [--stats] [LevelN ...] | levelcheck [--assets DIR] --file LEVEL.json N");
            return 0;
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "levelcheck: unknown or incomplete option %s (see --help)\n", a.c_str());
            return 2;
        } else levels.push_back(a);
    }
    Log::setEcho(false);
    Engine engine(assets);
    if (levels.empty()) levels = shippedLevelNames(assets);
    if (stats) {
        std::vector<LevelStats> rows;
        int failed = 0;
        for (const std::string& level : levels) {
            if (GameObject* root = Resources::load("Levels/" + level)) rows.push_back(levelStats(level, *root));
            else {
                std::fprintf(stderr, "levelcheck: no level template at Levels/%s\n", level.c_str());
                ++failed;
            }
        }
        std::fputs(statsTable(rows).c_str(), stdout);
        return failed ? 1 : 0;
    }
    std::string error;
    std::vector<LevelNeeds> needs = readLevelNeeds(assets + "/scenes/Game.json", error);
    if (!error.empty()) std::fprintf(stderr, "levelcheck: %s; checking without objective numbers\n", error.c_str());
    auto needsOf = [&](int level) { return level >= 1 && level <= int(needs.size()) ? needs[size_t(level - 1)] : LevelNeeds{}; };

    std::vector<LevelProblem> problems;
    if (!file.empty()) {
        std::vector<std::string> reader;
        GameObject* root = loadLevelFile(file, error, reader);
        for (const std::string& line : reader) problems.push_back({file, file, "reader", line});
        if (!root) problems.push_back({file, file, "reader", error});
        else
            for (LevelProblem& p : checkLevel(file, *root, needsOf(fileLevel))) problems.push_back(p);
    } else {
        for (const std::string& level : levels) {
            int number = level.rfind("Level", 0) == 0 ? std::atoi(level.c_str() + 5) : 0;
            std::vector<LevelProblem> found = checkShippedLevel(level, needsOf(number));
            std::printf("%s: %s\n", level.c_str(), found.empty() ? "ok" : (std::to_string(found.size()) + " problems").c_str());
            problems.insert(problems.end(), found.begin(), found.end());
        }
    }
    for (const LevelProblem& p : problems) std::printf("%s\n", p.message().c_str());
    return problems.empty() ? 0 : 1;
}
