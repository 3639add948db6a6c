#pragma once
#include "platform/core/scene.h"

namespace sc {
// The mission scene (build index 3): the mission controller, its camera and every panel.
void BuildGameplayScene(SceneBuild& b);
}  // namespace sc
