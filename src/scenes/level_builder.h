#pragma once
// Level scenes from content/levels/level_NN.json (format: docs/levels.md).
#include "platform/core/scene.h"

#include <filesystem>

namespace sc {

// Reads and checks the whole file in the first step, so bad content fails the load with the
// file and field before any object exists; the track, volumes and level follow in later steps.
void BuildLevelScene(SceneBuild& b, const std::filesystem::path& file);

}  // namespace sc
