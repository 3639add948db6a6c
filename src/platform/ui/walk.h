#pragma once
// The one walk of a canvas's tree that drawing and touch routing share, so what is drawn on
// top is what catches the touch.
#include "platform/ui/rect_transform.h"

#include <functional>

namespace sc::ui {

class Canvas;
class Graphic;
class Selectable;

// One visited object with what its ancestors impose on it.
struct UiNode {
  GameObject* object = nullptr;
  Placement place;                   // canvas units
  Graphic* graphic = nullptr;        // its enabled Graphic, if any
  Selectable* selectable = nullptr;  // its enabled control, if any
  float alpha = 1.f;                 // product of the CanvasGroup alphas
  bool blocksRaycasts = true;        // no CanvasGroup on the way lets touches through
  bool clipped = false;
  Rect clip;                         // canvas units: the ScrollRect viewports above, intersected
};

// Visits the canvas's objects in draw order: parents before children, earlier siblings first.
// Skips inactive objects, objects waiting to be destroyed, and objects without a
// RectTransform, each with everything below it.
void WalkCanvas(const Canvas& canvas, const std::function<void(const UiNode&)>& visit);

bool Contains(const Rect& r, glm::vec2 p);

}  // namespace sc::ui
