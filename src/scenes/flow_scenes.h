#pragma once
#include "platform/core/scene.h"

namespace sc {
// The loading screen (0), the persistent managers (1) and the pop-up (4); the main menu (2)
// is in main_menu_scene.h.
void BuildLoadingScene(SceneBuild& b);
void BuildPersistentScene(SceneBuild& b);
void BuildInformationScene(SceneBuild& b);
}  // namespace sc
