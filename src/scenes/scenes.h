#pragma once
// The game's scenes by build index, and development scenes opened with --scene.
#include <filesystem>
#include <string>
#include <vector>

namespace sc {

// The folder of the level files played: levelsDir, or the content's levels when empty.
std::filesystem::path LevelsDir(const std::filesystem::path& levelsDir);
// Its level files in name order, the order of the levels.
std::vector<std::filesystem::path> LevelFiles(const std::filesystem::path& levelsDir = {});

// Registers every scene of the build (5 fixed ones, then one per level file in name order, from
// content/levels or levelsDir); returns the build index the platform opens first.
int RegisterScenes(const std::filesystem::path& levelsDir = {});

std::vector<std::string> DevSceneNames();
// Registers a development scene outside the build; returns its (negative) index.
int RegisterDevScene(const std::string& name);

}  // namespace sc
