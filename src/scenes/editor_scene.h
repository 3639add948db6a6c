#pragma once
#include "platform/core/scene.h"

namespace sc {
// The level editor (SceneIndexes::Editor): the course under construction with a free camera,
// the palette of pieces, props and volumes, the tools, the check's verdict, the autosave offer
// and the test drive's bar.
void BuildEditorScene(SceneBuild& b);
}  // namespace sc
