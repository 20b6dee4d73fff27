#pragma once
// Where the game's files are: the folder given by --assets, else one found from the program's own
// folder, so that a build tree, an installed package and a copied folder all run as they stand.

#include <string>

namespace AssetRoot {

/// The asset folder in use (set(), else locate()).
std::string get();
/// Uses this folder from now on; "" goes back to the one found beside the program.
void set(std::string dir);
/// Looks beside the program (SDL_GetBasePath): BASE/assets, BASE/../share/canopy-quest/assets, then
/// assets/ in each folder above BASE (a build tree). A folder counts when it holds project.json.
/// "" when none is found. On Android: "assets", inside the APK.
std::string locate();
/// The folder of the running program, with a trailing slash; "" when the system does not say.
std::string programFolder();

} // namespace AssetRoot
