#pragma once
// EventSystem: routes touches to the UI. An EngineSystem: add it once, after the input system
// that feeds Input (so it sees this frame's touches); headless runs add it too, and scripts
// feed Input or call TapObject.
//
// Each frame it reads Input::touches() (the mouse is finger -1) and the wheel:
// - A touch that begins finds the top-most raycast target under it: canvases by sortOrder,
//   then draw order inside a canvas (later siblings on top). Hidden objects, objects outside
//   a ScrollRect's viewport and everything under a CanvasGroup with blocksRaycasts false
//   can't be hit. The nearest control at or above the target gets the press; a control that
//   is not interactable swallows it and does nothing.
// - Moving drags a pressed Slider; moving further than kDragThreshold inside a ScrollRect
//   hands the touch to the scroll view and cancels the press (no click).
// - Ending on the same control it pressed clicks it. A cancelled touch, or one that
//   disappears from the list, never clicks.
// currentSelectedGameObject() is the last pressed interactable control (a press on anything
// else clears it) or the one keys moved the focus to.
//
// Keys and the gamepad (named inputs, see input.h) work every screen the same way:
// - The focus starts on the top-most shown panel's FirstSelected choice (selectable.h), so
//   submit presses a screen's primary action at once; a touch clears the focus, which then
//   goes back there.
// - ui_up/down/left/right move the focus to the nearest reachable control that way, ui_next
//   (Tab) to the next in reading order; while the focus is not drawn, the first press only
//   shows it where it is. With no focus the first move focuses the top-left control. Reachable: a
//   navigable, interactable control a touch at its centre would get, or one scrolled out of a
//   scroll view that can be reached, which then scrolls it into view. Left and right change a focused
//   slider by a tenth instead.
// - submit clicks the focused button or toggle.
// - back or pause clicks the top-most reachable Button marked `cancel` (the screen's way back).
// The focus is drawn (focusVisible) from the first key or pad press until the next touch.
// - While a TextField types (text_field.h), it gets the keys instead: no focus moves, no
//   submit, no back; a touch that begins anywhere else accepts its text.
#include "platform/core/engine.h"
#include "platform/core/registration.h"
#include "platform/ui/canvas.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_field.h"

#include <glm/glm.hpp>

#include <functional>
#include <map>
#include <string>

namespace sc::ui {

// Canvas units a touch moves before a scroll view takes it over.
inline constexpr float kDragThreshold = 12.f;

class EventSystem : public EngineSystem {
 public:
  // The event system of the current engine; nullptr when none was added.
  static EventSystem* current();

  void Input() override;

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  // The control submit presses; nullptr when there is none.
  Selectable* focused() const;
  void SetFocus(Selectable* control);
  // Keys or the gamepad drive the UI (since their last press, until a touch): the focus is drawn.
  bool focusVisible() const { return focusVisible_; }
  // True when the finger (-1: the mouse) is over a raycast target, or pressed on one and is
  // still down, so world input (the orbit camera) leaves the touch alone.
  bool IsPointerOverUI(long fingerId = -1) const;
  // A text field takes the keys from the next frame on, until it accepts or cancels.
  void BeginTyping(TextField* field);
  // A text field has the keys, or had them in this frame: a screen's own keys leave them alone.
  bool typing() const;
  // Runs when a touch that pressed an interactable control ends, clicked or not (not when a
  // scroll view took the touch over), while the Registration lives.
  using PointerUpListener = std::function<void(GameObject* control)>;
  Registration AddPointerUpListener(PointerUpListener listener);

  // Presses and releases at the centre of the object's rectangle through the same routing as
  // a finger. False, with the reason in whyNot, when that would not click the object's control
  // (hidden, covered, clipped, off screen, not interactable, not a control); then nothing is
  // pressed.
  bool TapObject(GameObject* object, std::string* whyNot = nullptr);
  // The same at a point of the object's rectangle: fractions from its top-left corner. The
  // touch must land on the object or below it and reach a control there.
  bool TapObjectAt(GameObject* object, glm::vec2 fraction, std::string* whyNot = nullptr);
  // Where a finger put on the object at that fraction would touch, in window pixels; false,
  // with the reason, when it is hidden, off screen or covered there.
  bool PointOn(GameObject* object, glm::vec2 fraction, glm::vec2& windowPoint, std::string* whyNot = nullptr) const;

  struct Hit {
    GameObject* object = nullptr;  // the raycast target
    Canvas* canvas = nullptr;
  };
  Hit Raycast(glm::vec2 windowPoint) const;
  // The control that a touch on the target goes to: the nearest enabled Selectable at or above.
  static Selectable* ControlOf(GameObject* target);

 private:
  struct Pointer {
    glm::vec2 pressPosition{0.f}, position{0.f};  // window pixels
    Ref<Selectable> control;  // the pressed interactable control
    Ref<ScrollRect> scroll;   // the scroll view a drag would move
    Ref<Canvas> canvas;       // where the press landed
    bool dragging = false;    // the scroll view has the touch
    bool pressedOnUI = false;
    bool overUI = false;
  };
  void Press(long id, glm::vec2 position);
  void Move(Pointer& p, glm::vec2 position);
  bool Release(long id, glm::vec2 position, bool mayClick);  // true when it clicked
  void Scroll(float notches);
  void Navigate();
  std::vector<Selectable*> Reachable() const;
  bool IsReachable(Selectable* control) const;
  void MoveFocus(glm::vec2 direction);
  void ClickCancel();
  FirstSelected* TopPanel() const;
  void KeepFocusInTopPanel();
  void Focus(Selectable* control);  // without selecting it: a touch sound still names what was pressed
  void Reveal(Selectable* control);  // scrolls it into view

  Ref<Selectable> focus_;
  Ref<TextField> typing_;
  long typedInFrame_ = -1;
  bool focusVisible_ = false;
  Ref<FirstSelected> top_;  // the panel the focus was last put in

  std::map<long, Pointer> pointers_;
  Ref<GameObject> selected_;
  Registry<PointerUpListener> upListeners_;
};

}  // namespace sc::ui
