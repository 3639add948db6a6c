#pragma once
// Level scenes from content/levels/level_NN.json (format: docs/levels.md).
#include "levelfile/level_file.h"
#include "platform/core/scene.h"

#include <filesystem>

namespace sc {

// Reads and checks the whole file in the first step, so bad content fails the load with the
// file and field before any object exists; the track, volumes and level follow in later steps.
void BuildLevelScene(SceneBuild& b, const std::filesystem::path& file);

// The course of a level read already, built at once under `parent` ("Track", "Volumes" with the
// void under the course, "Props"), in its theme's colours: the editor redraws it on each change.
void BuildCourse(const LevelFile& level, GameObject* parent);

}  // namespace sc
