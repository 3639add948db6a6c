/*
 * Keeps each control's value in step with the objects that show it. Pointer input and values set
 * by code meet in the Set method of Toggle or Slider, which stores the value, refreshes the
 * visuals and then notifies listeners if asked to and something changed. Grouped toggles reach
 * each other through the list SetGroup maintains. FirstSelected panels enter one shared list while
 * enabled, which Live filters.
 */
#include "platform/ui/selectable.h"

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

#include <algorithm>

namespace sc::ui {

// ---- Selectable ----

bool Selectable::IsInteractable() const { return interactable && GroupsAllowInteraction(*gameObject()); }

glm::vec4 Selectable::stateColor() const {
  // Disabled wins over pressed, so a control disabled in mid-press changes colour at once.
  if (!IsInteractable()) return colors.disabledColor;
  return pressed_ ? colors.pressedColor : colors.normalColor;
}

Graphic* Selectable::targetGraphic() const {
  if (Graphic* g = target_.get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
  // Unlinks the old graphic first, or two graphics would name this control as their tinter.
  if (Graphic* old = target_.get()) old->tinter_.reset();
  target_ = graphic;
  if (graphic) graphic->tinter_ = this;
}

// ---- Toggle ----

void Toggle::Set(bool on, bool notify) {
  ToggleGroup* g = group_.get();
  // In a group without switch-off, only another toggle turning on turns this one off.
  if (on == isOn_ || (!on && g && !g->allowSwitchOff)) {
    // A new toggle is already off, so setting it to false ends here and still has to hide the
    // check mark.
    ShowGraphic();
    return;
  }
  // Stored before any callback runs, so listeners of the toggles turned off below already see this
  // one on.
  isOn_ = on;
  ShowGraphic();
  if (on && g)
    for (const auto& other : g->toggles_)
      if (Toggle* t = other.get(); t && t != this && t->isOn_) {
        t->isOn_ = false;
        t->ShowGraphic();
        if (notify) t->onValueChanged.Invoke(false);
      }
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
  if (GameObject* g = graphic.get()) g->SetActive(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
  // Leaving first also prevents a double entry when the toggle rejoins the same group.
  if (ToggleGroup* old = group_.get()) std::erase_if(old->toggles_, [&](const Ref<Toggle>& t) { return !t || t.get() == this; });
  group_ = group;
  if (!group) return;
  group->toggles_.emplace_back(this);
  if (!isOn_) return;
  for (const auto& other : group->toggles_)
    if (Toggle* t = other.get(); t && t != this && t->isOn_) {
      t->isOn_ = false;
      t->ShowGraphic();
      t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

// ---- Slider ----

float Slider::normalizedValue() const {
  if (maxValue <= minValue) return 0.f;
  return (value_ - minValue) / (maxValue - minValue);
}

void Slider::Set(float value, bool notify) {
  // std::clamp needs low <= high, so an inverted range pins the value to minValue.
  value = std::clamp(value, minValue, std::max(minValue, maxValue));
  bool changed = value != value_;
  value_ = value;
  // Needed for an equal value too: minValue or maxValue may have changed, which moves its place on
  // the track.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::SetFromPoint(glm::vec2 canvasPoint) {
  Rect track = GetComponent<RectTransform>()->WorldRect();
  if (track.w <= 0.f) return;
  // On a track at x 100, 320 wide, a touch at 180 gives 0.25; a range of 0 to 10 then gets 2.5.
  float t = std::clamp((canvasPoint.x - track.x) / track.w, 0.f, 1.f);
  SetValue(minValue + t * (maxValue - minValue));
}

void Slider::OnPointerDown(glm::vec2 canvasPoint) {
  Selectable::OnPointerDown(canvasPoint);
  SetFromPoint(canvasPoint);
}

void Slider::OnDrag(glm::vec2 canvasPoint) { SetFromPoint(canvasPoint); }

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  if (RectTransform* fill = fillRect.get()) fill->anchorMax.x = t;
  if (RectTransform* handle = handleRect.get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

// ---- FirstSelected ----

namespace {
std::vector<Ref<FirstSelected>>& LivePanels() {
  static std::vector<Ref<FirstSelected>> live;
  return live;
}
}  // namespace

Selectable* FirstSelected::Choice() const {
  for (const Ref<Selectable>& c : candidates)
    if (Selectable* s = c.get(); s && s->enabled() && s->gameObject()->activeInHierarchy() && s->IsInteractable() && s->navigable)
      return s;
  return nullptr;
}

void FirstSelected::OnEnable() { LivePanels().emplace_back(this); }

void FirstSelected::OnDisable() {
  std::erase_if(LivePanels(), [&](const Ref<FirstSelected>& f) { return !f || f.get() == this; });
}

std::vector<FirstSelected*> FirstSelected::Live() {
  std::vector<FirstSelected*> shown;
  for (const Ref<FirstSelected>& f : LivePanels())
    if (FirstSelected* p = f.get(); p && !p->gameObject()->destroyed() && p->gameObject()->activeInHierarchy()) shown.push_back(p);
  return shown;
}

FirstSelected* FocusFirst(GameObject* panel, std::vector<Selectable*> candidates) {
  auto* first = panel->GetComponent<FirstSelected>();
  if (!first) first = panel->AddComponent<FirstSelected>();
  // Replaces any earlier list, so calling again for the same panel is fine.
  first->candidates.assign(candidates.begin(), candidates.end());
  return first;
}

}  // namespace sc::ui
