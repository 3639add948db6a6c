#pragma once
// Controls: Button, Toggle (with ToggleGroup) and Slider. Each is a Selectable the EventSystem
// presses, drags and clicks; a click is a press and a release on the same control.
//
// A control shows its state by tinting its target graphic (the Graphic on its own object
// unless SetTargetGraphic says otherwise): drawn colour = graphic colour × state colour.
// A control that is not interactable (its own flag, or a CanvasGroup above) still catches
// touches, so nothing behind it gets them, but does nothing with them.
#include "platform/core/object.h"
#include "platform/ui/event.h"

#include <glm/glm.hpp>

#include <vector>

namespace sc::ui {

class Graphic;
class RectTransform;

struct ColorBlock {
  glm::vec4 normalColor{1.f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component {
 public:
  bool interactable = true;
  // False: keys and the gamepad pass it by (never focused, pressed or clicked by them); touches
  // and the mouse still work it. For controls on screens where the keys and pad do other work.
  bool navigable = true;
  ColorBlock colors;

  bool IsInteractable() const;
  bool pressed() const { return pressed_; }
  glm::vec4 stateColor() const;
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* graphic);

  // Sent by the EventSystem to an interactable control; points in canvas units.
  virtual void OnPointerDown(glm::vec2 canvasPoint) { pressed_ = true; }
  virtual void OnDrag(glm::vec2 canvasPoint) {}
  virtual void OnPointerUp() { pressed_ = false; }
  virtual void OnPointerClick() {}

 private:
  bool pressed_ = false;
  Ref<Graphic> target_;
};

class Button : public Selectable {
 public:
  Event<> onClick;
  // The screen's way back: Esc, the back key or the gamepad's B clicks the top-most one shown.
  bool cancel = false;
  void OnPointerClick() override { onClick.Invoke(); }
};

class ToggleGroup;

// Setting isOn notifies onValueChanged with the new value, only when it changes, whether a
// click or code set it.
class Toggle : public Selectable {
 public:
  Event<bool> onValueChanged;
  Ref<GameObject> graphic;  // shown while on (the check mark)

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const { return group_.get(); }
  // Joins the group (nullptr: leaves it); joining while on turns the group's others off.
  void SetGroup(ToggleGroup* group);

  void OnPointerClick() override { SetIsOn(!isOn_); }
  void OnEnable() override { ShowGraphic(); }
  void OnDestroy() override { SetGroup(nullptr); }

 private:
  void Set(bool on, bool notify);
  void ShowGraphic();
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

// At most one of its toggles is on; unless allowSwitchOff, the one that is on can't be turned
// off except by turning another on.
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  bool AnyTogglesOn() const;

 private:
  friend class Toggle;
  std::vector<Ref<Toggle>> toggles_;
};

// Horizontal: pressing jumps the value to the touch, dragging follows it.
class Slider : public Selectable {
 public:
  float minValue = 0.f;
  float maxValue = 1.f;
  Event<float> onValueChanged;
  Ref<RectTransform> fillRect;    // its right anchor follows the value
  Ref<RectTransform> handleRect;  // its anchors' x follow the value

  float value() const { return value_; }
  float normalizedValue() const;
  // Clamped to min..max; notifies only when the value changes.
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }

  void OnPointerDown(glm::vec2 canvasPoint) override;
  void OnDrag(glm::vec2 canvasPoint) override;
  void OnEnable() override { UpdateVisuals(); }

 private:
  void Set(float value, bool notify);
  void SetFromPoint(glm::vec2 canvasPoint);
  void UpdateVisuals();
  float value_ = 0.f;
};

// On a panel: where keys and the pad start when it opens. While the panel is the top-most one
// shown that has one (canvases by sortOrder, then draw order), the EventSystem keeps a focus in
// it: on opening, the first of `candidates` that is shown and interactable; on coming back from
// a panel opened over it, the control it had before; and the first candidate again whenever the
// focused control goes (hidden, destroyed, disabled) or a touch clears the focus.
class FirstSelected : public Component {
 public:
  std::vector<Ref<Selectable>> candidates;
  Selectable* Choice() const;  // nullptr when none is shown and interactable

  void OnEnable() override;
  void OnDisable() override;
  // Shown ones, in no order.
  static std::vector<FirstSelected*> Live();

 private:
  friend class EventSystem;
  Ref<Selectable> left_;  // the focus when another panel came over it
};

// Gives the panel its first-selected candidates, in order of preference (adds the component
// the first time).
FirstSelected* FocusFirst(GameObject* panel, std::vector<Selectable*> candidates);

}  // namespace sc::ui
