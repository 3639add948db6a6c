#pragma once
#include "platform/core/scene.h"

namespace sc {
// The main menu (2): the lit showroom with its exhibits, the root panel, the level grid, the
// garage, the quit confirmation and the try-new-car offer.
void BuildMainMenuScene(SceneBuild& b);
// The level grid's two button templates, under the names S_AllLevels gives them.
void RegisterLevelButtonTemplates();
}  // namespace sc
