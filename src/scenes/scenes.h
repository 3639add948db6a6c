#pragma once
// The game's scenes by build index, and development scenes opened with --scene.
#include <filesystem>
#include <string>
#include <vector>

namespace sc {


// Registers every scene of the build (5 fixed ones, then one per level file in name order, from
// content/levels or levelsDir); returns the build index the platform opens first.
int RegisterScenes(const std::filesystem::path& levelsDir = {});

std::vector<std::string> DevSceneNames();
// Registers a development scene outside the build; returns its (negative) index.
int RegisterDevScene(const std::string& name);

}  // namespace sc
