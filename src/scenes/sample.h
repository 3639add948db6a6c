#pragma once
#include "platform/core/scene.h"

namespace sc {
// A small scene for trying the scenario language: it counts game seconds into the save data.
void BuildSampleScene(SceneBuild& b);
}  // namespace sc
