/*
 * Walks a canvas's tree depth first and hands the callback each object with its placement and the
 * alpha, touch blocking and clip it inherits. WalkCanvas seeds the root from the canvas size and
 * Visit does the rest. The inherited state is copied at each level, so one sibling's groups and
 * viewports don't affect the next.
 */
#include "platform/ui/walk.h"

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"

#include <algorithm>

namespace sc::ui {
namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that don't overlap give a zero width or height, and Contains then rejects every
  // point.
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

void Visit(GameObject* g, const UiNode& parent, const std::function<void(const UiNode&)>& visit) {
  if (!g->activeSelf() || g->destroyed()) return;
  UiNode node = parent;
  // These three belong to a single object and are replaced; placement, alpha, blocking and clip
  // start from the parent's.
  node.object = g;
  node.graphic = nullptr;
  node.selectable = nullptr;
  const RectTransform* rt = nullptr;
  ScrollRect* scroll = nullptr;
  for (const auto& c : g->components()) {
    Component* comp = c.get();
    // A disabled component counts as absent, so disabling the RectTransform drops the whole
    // subtree.
    if (!comp->enabled()) continue;
    if (auto* r = dynamic_cast<RectTransform*>(comp)) rt = r;
    else if (auto* gr = dynamic_cast<Graphic*>(comp)) { if (!node.graphic) node.graphic = gr; }
    else if (auto* s = dynamic_cast<Selectable*>(comp)) { if (!node.selectable) node.selectable = s; }
    else if (auto* cg = dynamic_cast<CanvasGroup*>(comp)) {
      node.alpha *= cg->alpha;
      node.blocksRaycasts = node.blocksRaycasts && cg->blocksRaycasts;
    } else if (auto* sr = dynamic_cast<ScrollRect*>(comp)) scroll = sr;
  }
  if (!rt) return;
  node.place = rt->PlaceIn(parent.place);
  visit(node);
  // Done after the visit, so the viewport clips what is below it but not its own graphic. Nested
  // viewports narrow the clip further.
  if (scroll) {
    node.clip = node.clipped ? Intersect(node.clip, node.place.rect) : node.place.rect;
    node.clipped = true;
  }
  for (const auto& child : g->children()) Visit(child.get(), node, visit);
}

}  // namespace

void WalkCanvas(const Canvas& canvas, const std::function<void(const UiNode&)>& visit) {
  GameObject* root = canvas.gameObject();
  // The root's ancestors are not walked, so the whole hierarchy is asked here; below it activeSelf
  // is enough, because inactive parents have already ended the descent.
  if (!root->activeInHierarchy() || root->destroyed()) return;
  glm::vec2 size = canvas.size();
  UiNode node;
  node.object = root;
  node.place = {{0.f, 0.f, size.x, size.y}, glm::vec2(1.f), size};
  for (const auto& c : root->components()) {
    if (!c->enabled()) continue;
    if (auto* gr = dynamic_cast<Graphic*>(c.get()); gr && !node.graphic) node.graphic = gr;
    if (auto* cg = dynamic_cast<CanvasGroup*>(c.get())) {
      node.alpha *= cg->alpha;
      node.blocksRaycasts = node.blocksRaycasts && cg->blocksRaycasts;
    }
  }
  visit(node);
  node.graphic = nullptr;
  for (const auto& child : root->children()) Visit(child.get(), node, visit);
}

// The right and top edges are excluded, so a point on the border between two adjacent boxes
// belongs to one of them.
bool Contains(const Rect& r, glm::vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

}  // namespace sc::ui
