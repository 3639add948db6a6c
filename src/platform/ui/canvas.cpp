/*
 * Converts between window pixels and canvas units and keeps the list of enabled canvases. The
 * window size and that list belong to the current engine, so creating or using a canvas needs one.
 * Canvases join the list when enabled and leave it when disabled, and InDrawOrder filters and
 * sorts it afresh on each call.
 */
#include "platform/ui/canvas.h"

#include "platform/core/engine.h"

#include <algorithm>
#include <vector>
#include <cmath>

namespace sc::ui {
namespace {

// The current engine's: each run starts on the default window with no canvas.
struct State {
  glm::ivec2 window{1280, 720};
  long canvasesMade = 0;
  // Canvases live in the hierarchy; kept here so finding them doesn't scan every component.
  std::vector<Ref<Canvas>> live;
};

State& state() { return Engine::Current().Service<State>(); }

}  // namespace

glm::ivec2 Canvas::windowSize() { return state().window; }
// At least one pixel a side, because a zero would reach log2 and the divisions by the scale.
void Canvas::SetWindowSize(glm::ivec2 pixels) { state().window = glm::max(pixels, glm::ivec2(1)); }

float Canvas::scaleFactor() const {
  // For a 2560x720 window at the default reference and match 0.5, the ratios are 2 and 1, so the
  // scale is 2^0.5, about 1.41.
  glm::vec2 ratio = glm::vec2(windowSize()) / referenceResolution;
  float match = std::clamp(matchWidthOrHeight, 0.f, 1.f);
  // Blend in log space, so doubling one side and halving the other cancel out.
  return std::exp2(std::log2(ratio.x) * (1.f - match) + std::log2(ratio.y) * match);
}

glm::vec2 Canvas::size() const { return glm::vec2(windowSize()) / scaleFactor(); }

glm::vec2 Canvas::WindowToCanvas(glm::vec2 px) const {
  float s = scaleFactor();
  return {px.x / s, (static_cast<float>(windowSize().y) - px.y) / s};
}

glm::vec2 Canvas::CanvasToWindow(glm::vec2 units) const {
  float s = scaleFactor();
  return {units.x * s, static_cast<float>(windowSize().y) - units.y * s};
}

Rect Canvas::CanvasToWindow(Rect r) const {
  float s = scaleFactor();
  // The flip uses the top edge, y + h: at scale 1 in a 720 high window, y 100 and h 50 give pixel
  // y 570.
  return {r.x * s, static_cast<float>(windowSize().y) - (r.y + r.h) * s, r.w * s, r.h * s};
}

Canvas::Canvas() : creation_(state().canvasesMade++) {}

void Canvas::OnEnable() { state().live.emplace_back(this); }

void Canvas::OnDisable() {
  std::erase_if(state().live, [&](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

std::vector<Canvas*> Canvas::InDrawOrder() {
  std::vector<Canvas*> roots;
  for (const Ref<Canvas>& ref : state().live) {
    Canvas* c = ref.get();
    if (!c || c->gameObject()->destroyed()) continue;
    GameObject* up = c->gameObject()->parent();
    while (up && !up->GetComponent<Canvas>()) up = up->parent();
    if (!up) roots.push_back(c);
  }
  std::sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
    // The creation number differs between canvases, so equal orders keep a fixed sequence.
    return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->creation_ < b->creation_;
  });
  return roots;
}

bool GroupsAllowInteraction(const GameObject& object) {
  // A disabled group is passed over, but one further up can still refuse.
  for (const GameObject* g = &object; g; g = g->parent())
    if (auto* group = g->GetComponent<CanvasGroup>(); group && group->enabled() && !group->interactable) return false;
  return true;
}

}  // namespace sc::ui
