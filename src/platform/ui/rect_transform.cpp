/*
 * Turns anchors, offsets and pivot into rectangles, with y growing upwards. Sizes are worked out
 * on demand by walking up the parents to a canvas, so nothing is stored here that could go stale.
 * One path gives the unscaled rectangle in the parent's space; the other folds placements down
 * from the canvas and applies each object's scale. Showing or hiding an object also tells the
 * parent's layout group.
 */
#include "platform/ui/rect_transform.h"

#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"

#include <vector>

namespace sc::ui {

// Moves the low edges and leaves the high ones: with pivot 0.5, size 100 and position 0, going
// from -50 to -30 gives size 80 and position 10, so the high edge stays at 50.
void RectTransform::SetOffsetMin(glm::vec2 value) {
  glm::vec2 move = value - offsetMin();
  sizeDelta -= move;
  anchoredPosition += move * (glm::vec2(1.f) - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 value) {
  glm::vec2 move = value - offsetMax();
  sizeDelta += move;
  anchoredPosition += move * pivot;
}

glm::vec2 RectTransform::ParentSize() const {
  GameObject* parent = gameObject()->parent();
  if (!parent) return glm::vec2(0.f);
  if (auto* canvas = parent->GetComponent<Canvas>()) return canvas->size();
  if (auto* rt = parent->GetComponent<RectTransform>()) {
    Rect r = rt->rect();
    return {r.w, r.h};
  }
  return glm::vec2(0.f);
}

Rect RectTransform::rect() const {
  if (auto* canvas = GetComponent<Canvas>()) {
    glm::vec2 s = canvas->size();
    return {0.f, 0.f, s.x, s.y};
  }
  glm::vec2 parent = ParentSize();
  glm::vec2 lo = anchorMin * parent + offsetMin();
  glm::vec2 hi = anchorMax * parent + offsetMax();
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Scale acts around the pivot, which stays put: a 100-wide child at 0 with pivot 0.5 and scale 2
// covers -50 to 150. The returned size stays unscaled, because children's anchors multiply it
// before the scale applies.
Placement RectTransform::PlaceIn(const Placement& parent) const {
  glm::vec2 lo = anchorMin * parent.size + offsetMin();
  glm::vec2 hi = anchorMax * parent.size + offsetMax();
  glm::vec2 size = hi - lo;
  glm::vec2 pivotLocal = lo + pivot * size;
  glm::vec2 pivotWorld = glm::vec2(parent.rect.x, parent.rect.y) + parent.scale * pivotLocal;
  glm::vec2 scale = parent.scale * glm::vec2(gameObject()->localScale);
  glm::vec2 origin = pivotWorld - scale * pivot * size;
  return {{origin.x, origin.y, size.x * scale.x, size.y * scale.y}, scale, size};
}

Placement RectTransform::placement() const {
  // Fold down from the canvas (or the top-most RectTransform) to this one.
  std::vector<const RectTransform*> chain;
  const RectTransform* rt = this;
  const Canvas* canvas = nullptr;
  while (rt) {
    // The canvas's own object is not added to the chain; its size seeds the fold instead.
    if ((canvas = rt->GetComponent<Canvas>())) break;
    chain.push_back(rt);
    GameObject* parent = rt->gameObject()->parent();
    rt = parent ? parent->GetComponent<RectTransform>() : nullptr;
  }
  Placement p;
  if (canvas) {
    glm::vec2 s = canvas->size();
    p = {{0.f, 0.f, s.x, s.y}, glm::vec2(1.f), s};
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->PlaceIn(p);
  return p;
}

void RectTransform::Stretch(Insets insets) {
  SetAnchors(glm::vec2(0.f), glm::vec2(1.f));
  anchoredPosition = glm::vec2(0.f);
  sizeDelta = glm::vec2(0.f);
  SetOffsetMin({insets.left, insets.bottom});
  // Negated because offsets count from the high anchors: insets of 10 left and 20 right in a
  // 200-wide parent span 10 to 180.
  SetOffsetMax({-insets.right, -insets.top});
}

void RectTransform::OnEnable() { TellLayoutGroup(); }
void RectTransform::OnDisable() { TellLayoutGroup(); }

void RectTransform::TellLayoutGroup() const {
  if (GameObject* parent = gameObject()->parent())
    if (auto* group = parent->GetComponent<LayoutGroup>()) group->ChildShownOrHidden();
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
  anchorMin = min;
  anchorMax = max;
}

void RectTransform::Place(glm::vec2 anchorAndPivot, glm::vec2 size, glm::vec2 position) {
  anchorMin = anchorMax = pivot = anchorAndPivot;
  sizeDelta = size;
  anchoredPosition = position;
}

void SetLeft(RectTransform& rt, float left) { rt.SetOffsetMin({left, rt.offsetMin().y}); }
void SetRight(RectTransform& rt, float right) { rt.SetOffsetMax({-right, rt.offsetMax().y}); }
void SetTop(RectTransform& rt, float top) { rt.SetOffsetMax({rt.offsetMax().x, -top}); }
void SetBottom(RectTransform& rt, float bottom) { rt.SetOffsetMin({rt.offsetMin().x, bottom}); }

}  // namespace sc::ui
