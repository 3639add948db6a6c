#include "platform/ui/layout.h"

#include "platform/ui/widgets.h"

#include <algorithm>

namespace sc::ui {
namespace {

// The children a layout places: shown, not on their way out, and with a rectangle.
std::vector<RectTransform*> Placed(const GameObject& group) {
  std::vector<RectTransform*> out;
  for (const auto& child : group.children())
    if (child->activeSelf() && !child->destroyed())
      if (auto* rt = child->GetComponent<RectTransform>()) out.push_back(rt);
  return out;
}

LayoutGroup* MakeGroup(GameObject* parent, std::string name, Axis axis, float spacing) {
  auto* group = MakeRect(parent, std::move(name))->AddComponent<LayoutGroup>();
  group->axis = axis;
  group->spacing = spacing;
  return group;
}

}  // namespace

void LayoutGroup::ChildShownOrHidden() {
  if (!isActiveAndEnabled() || layingOut_) return;
  std::vector<RectTransform*> shown = Placed(*gameObject());
  bool same = std::equal(shown.begin(), shown.end(), laidOut_.begin(), laidOut_.end(),
                         [](RectTransform* rt, const Ref<GameObject>& g) { return rt->gameObject() == g.get(); });
  if (!same) Layout();
}

void LayoutGroup::Layout() {
  if (layingOut_) return;  // a child group fitting itself while this one places it
  layingOut_ = true;
  const std::vector<RectTransform*> children = Placed(*gameObject());
  laidOut_.clear();
  for (RectTransform* rt : children) laidOut_.emplace_back(rt->gameObject());

  const bool row = axis == Axis::Row;
  const int a = row ? 0 : 1;  // the axis as a vector component; c is across it
  const int c = 1 - a;
  // Along the axis by its start and end edges: a row runs from the left, a column from the top.
  const float start = row ? padding.left : padding.top;
  const float end = row ? padding.right : padding.bottom;
  // Across it by the low (left, bottom) and high (right, top) edges, as offsets count.
  const float low = row ? padding.bottom : padding.left;
  const float high = row ? padding.top : padding.right;

  std::vector<glm::vec2> sizes;
  float lengths = 0.f, widest = 0.f;
  for (RectTransform* rt : children) {
    Rect r = rt->rect();
    sizes.push_back({r.w, r.h});
    lengths += sizes.back()[a];
    if (align != Align::Stretch) widest = std::max(widest, sizes.back()[c]);
  }
  const size_t n = children.size();
  const float run = lengths + (n > 1 ? spacing * static_cast<float>(n - 1) : 0.f);

  float before = 0.f;  // lengths and spacing of the children before this one
  for (size_t i = 0; i < n; ++i) {
    RectTransform& rt = *children[i];
    // The child's start edge lies `offset` past the group's start edge plus `fraction` of the
    // group's length: anchors, so a resized group needs no new layout.
    float fraction = 0.f, offset = start + before;
    switch (justify) {
      case Justify::Start: break;
      case Justify::Centre:
        fraction = 0.5f;
        offset = (start - end - run) / 2 + before;
        break;
      case Justify::End:
        fraction = 1.f;
        offset = before - run - end;
        break;
      case Justify::SpaceBetween:
        if (n < 2) break;
        fraction = static_cast<float>(i) / static_cast<float>(n - 1);
        offset = start + before - spacing * static_cast<float>(i) - fraction * (start + end + lengths);
        break;
    }
    if (row) {
      rt.anchorMin.x = rt.anchorMax.x = fraction;
      rt.pivot.x = 0.f;
      rt.anchoredPosition.x = offset;
    } else {
      rt.anchorMin.y = rt.anchorMax.y = 1.f - fraction;
      rt.pivot.y = 1.f;
      rt.anchoredPosition.y = -offset;
    }
    rt.sizeDelta[a] = sizes[i][a];

    if (align == Align::Stretch) {
      rt.anchorMin[c] = 0.f;
      rt.anchorMax[c] = 1.f;
      rt.pivot[c] = 0.5f;
      rt.sizeDelta[c] = -(low + high);
      rt.anchoredPosition[c] = (low - high) / 2;
    } else {
      // Start is the high edge across a row (its top) and the low edge across a column (its left).
      float at = align == Align::Centre ? 0.5f : (align == Align::Start) == row ? 1.f : 0.f;
      rt.anchorMin[c] = rt.anchorMax[c] = rt.pivot[c] = at;
      rt.sizeDelta[c] = sizes[i][c];
      rt.anchoredPosition[c] = at == 0.f ? low : at == 1.f ? -high : (low - high) / 2;
    }
    before += sizes[i][a] + spacing;
  }

  bool resized = false;
  if (auto* self = GetComponent<RectTransform>(); self && fit) {
    glm::vec2 content;
    content[a] = start + end + run;
    content[c] = low + high + widest;
    for (int k : {0, 1})
      if (self->anchorMin[k] == self->anchorMax[k] && self->sizeDelta[k] != content[k]) {
        self->sizeDelta[k] = content[k];
        resized = true;
      }
  }
  layingOut_ = false;
  if (GameObject* parent = gameObject()->parent(); resized && parent)
    if (auto* group = parent->GetComponent<LayoutGroup>(); group && group->isActiveAndEnabled()) group->Layout();
}

LayoutGroup* MakeRow(GameObject* parent, std::string name, float spacing) {
  return MakeGroup(parent, std::move(name), Axis::Row, spacing);
}

LayoutGroup* MakeColumn(GameObject* parent, std::string name, float spacing) {
  return MakeGroup(parent, std::move(name), Axis::Column, spacing);
}

}  // namespace sc::ui
