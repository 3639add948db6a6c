#pragma once
#include "platform/core/scene.h"

namespace sc {
// Every widget kind, a few lit meshes with shadows, an animated panel and particle effects on
// one 1280×720 screen, for checking the game's look by eye and by screenshot.
void BuildGalleryScene(SceneBuild& b);
}  // namespace sc
