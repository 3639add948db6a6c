#pragma once
// RectTransform: where a UI object sits in its parent's rectangle, as in the common engines.
//
// Units are canvas units (the 1280×720 reference layout, see Canvas), x right and y UP, origin
// at the lower-left corner of the parent's rectangle. Two anchors (0..1 fractions of the
// parent's size) mark a reference rectangle in the parent; the object's corners sit at
// offsetMin from the lower-left anchor and offsetMax from the upper-right anchor. The pivot
// (0..1 of the object's own size) is the point anchoredPosition places and localScale scales
// around. Rotation and localPosition of UI objects are not used.
#include "platform/core/object.h"
#include "platform/raster/shapes.h"

#include <glm/glm.hpp>

namespace sc::ui {

// Room kept inside a rectangle's edges, in canvas units.
struct Insets {
  float left = 0.f, right = 0.f, top = 0.f, bottom = 0.f;
  static constexpr Insets All(float inset) { return {inset, inset, inset, inset}; }
};

// Named points of a rectangle, as anchors and pivots are given (x from the left, y from the
// bottom): Place(rt, anchors::TopLeft, size, {16, -16}) keeps a box 16 in from the top-left corner.
namespace anchors {
inline constexpr glm::vec2 Centre{0.5f, 0.5f};
inline constexpr glm::vec2 Top{0.5f, 1.f};
inline constexpr glm::vec2 Bottom{0.5f, 0.f};
inline constexpr glm::vec2 Left{0.f, 0.5f};
inline constexpr glm::vec2 Right{1.f, 0.5f};
inline constexpr glm::vec2 TopLeft{0.f, 1.f};
inline constexpr glm::vec2 TopRight{1.f, 1.f};
inline constexpr glm::vec2 BottomLeft{0.f, 0.f};
inline constexpr glm::vec2 BottomRight{1.f, 0.f};
}  // namespace anchors

// A rectangle in canvas space and the scale its own units have there.
struct Placement {
  Rect rect;                // x, y = lower-left corner
  glm::vec2 scale{1.f};     // canvas units per local unit (accumulated localScale)
  glm::vec2 size{0.f};      // unscaled size, what children's anchors divide
};

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.f};  // pivot relative to the anchor reference point
  glm::vec2 sizeDelta{100.f};       // size minus the anchors' span

  glm::vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  glm::vec2 offsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.f) - pivot); }
  // Move one corner and keep the other where it is.
  void SetOffsetMin(glm::vec2 value);
  void SetOffsetMax(glm::vec2 value);

  // In the parent's space: relative to the parent rectangle's lower-left corner, unscaled.
  Rect rect() const;
  // In canvas units, the canvas's lower-left corner at 0, 0, scales applied.
  Rect WorldRect() const { return placement().rect; }
  Placement placement() const;
  // This rectangle placed inside its parent's placement.
  Placement PlaceIn(const Placement& parent) const;

  // Anchors 0..1: fills the parent, `insets` in from its edges.
  void Stretch(Insets insets = {});
  void SetAnchors(glm::vec2 min, glm::vec2 max);
  // A fixed-size box whose anchor and pivot are the same point of parent and box, e.g.
  // {1, 1} puts the box's top-right corner `position` away from the parent's top-right.
  void Place(glm::vec2 anchorAndPivot, glm::vec2 size, glm::vec2 position = glm::vec2(0.f));

  // A row or column this rectangle is in closes up or makes room as it is hidden or shown.
  void OnEnable() override;
  void OnDisable() override;

 private:
  glm::vec2 ParentSize() const;
  void TellLayoutGroup() const;
};

// Each changes one edge of the rectangle and keeps the others.
void SetLeft(RectTransform& rt, float left);      // offsetMin.x = left
void SetRight(RectTransform& rt, float right);    // offsetMax.x = -right
void SetTop(RectTransform& rt, float top);        // offsetMax.y = -top
void SetBottom(RectTransform& rt, float bottom);  // offsetMin.y = bottom

}  // namespace sc::ui
