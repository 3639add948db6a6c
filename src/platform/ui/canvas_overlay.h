#pragma once
// Drawing the UI: every root Canvas in sortOrder, each tree in hierarchy order, through Draw2D,
// with CanvasGroup alpha, ScrollRect clipping and the canvas scale. Sprites and font atlases
// become textures once and are kept; texts keep their layout until they change.
#include "platform/core/registration.h"

#include <glm/glm.hpp>

namespace sc {
class RenderSystem;
}

namespace sc::ui {

// Draws the canvases into Draw2D for a window of `viewport` pixels (also the size canvases
// scale to from now on). What a headed run's overlay does each frame; tests call it directly.
void DrawCanvases(glm::ivec2 viewport);

// Hooks DrawCanvases into the renderer as an overlay, while the Registration lives.
Registration AddCanvasOverlay(RenderSystem& renderer, int order = 100);

}  // namespace sc::ui
