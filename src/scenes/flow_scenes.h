#pragma once
#include "platform/core/scene.h"

namespace sc {
// The loading screen (0), the persistent managers (1), the main menu (2) and the pop-up (4).
void BuildLoadingScene(SceneBuild& b);
void BuildPersistentScene(SceneBuild& b);
void BuildMainMenuScene(SceneBuild& b);
void BuildInformationScene(SceneBuild& b);
}  // namespace sc
