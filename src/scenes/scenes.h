#pragma once
// The game's scenes by build index, and development scenes opened with --scene.
#include <filesystem>
#include <string>
#include <vector>

namespace sc {

// Build index 1, the persistent scene, has no name of its own.
enum class SceneIndexes { Loading_Panel = 0, Main_Menu = 2, Gameplay = 3, Information_Panel = 4, FirstLevel = 5 };

// Registers every scene of the build (5 fixed ones, then one per level file in name order, from
// content/levels or levelsDir); returns the build index the platform opens first.
int RegisterScenes(const std::filesystem::path& levelsDir = {});

std::vector<std::string> DevSceneNames();
// Registers a development scene outside the build; returns its (negative) index.
int RegisterDevScene(const std::string& name);

}  // namespace sc
