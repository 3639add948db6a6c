/*
 * Turns touches, the wheel, keys and the gamepad into presses, drags, clicks and focus moves on UI
 * controls. Once per Input call it first feeds the touches through Press, Move and Release, then
 * the wheel, then Navigate for the keys. Raycast decides what lies under a point, and the same
 * test tells whether a control is reachable by keys, so a covered control can be neither touched
 * nor focused by moving. State per finger lives in pointers_ from press to release, while focus
 * and text editing are shared by all input. TapObject and TapObjectAt go through the same Press
 * and Release as a finger.
 */
#include "platform/ui/event_system.h"

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/walk.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

namespace sc::ui {
namespace {

// The finger TapObject presses with, apart from every real one.
constexpr long kTapFinger = -1000;

// Starts at the object itself and takes the nearest enabled scroll view, so an inner one wins over
// an outer one.
ScrollRect* ScrollOf(GameObject* target) {
  for (GameObject* g = target; g; g = g->parent())
    if (auto* s = g->GetComponent<ScrollRect>(); s && s->enabled()) return s;
  return nullptr;
}

// Goes on past the first canvas it finds, because only the topmost one is drawn and hit-tested.
Canvas* RootCanvasOf(const GameObject* object) {
  Canvas* root = nullptr;
  for (const GameObject* g = object; g; g = g->parent())
    if (auto* c = g->GetComponent<Canvas>()) root = c;
  return root;
}

bool IsAlive(Component* c) { return c && c->gameObject()->activeInHierarchy() && c->enabled(); }

glm::vec2 Centre(const Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

// An object counts as below itself.
bool IsBelow(const GameObject* object, const GameObject* ancestor) {
  for (const GameObject* g = object; g; g = g->parent())
    if (g == ancestor) return true;
  return false;
}

// A tenth of a slider's range per key press.
constexpr float kSliderStep = 0.1f;
// Canvas units kept between a control scrolled into view and the viewport's edge.
constexpr float kRevealMargin = 16.f;

// Null when `object` is drawn on an enabled canvas (and sets its rect and canvas); otherwise why
// a finger couldn't reach it.
const char* WhyNotShown(GameObject* object, RectTransform*& rt, Canvas*& canvas) {
  // rt and canvas are written only once the object is known to be visible, so callers may use them
  // only after a null return.
  if (!object) return "no such object";
  if (!object->activeInHierarchy() || object->destroyed()) return "it is hidden";
  rt = object->GetComponent<RectTransform>();
  canvas = RootCanvasOf(object);
  if (!rt || !canvas) return "it is not on a canvas";
  if (!canvas->enabled()) return "its canvas is hidden";
  return nullptr;
}

}  // namespace

EventSystem* EventSystem::current() { return Engine::Exists() ? Engine::Current().GetSystem<EventSystem>() : nullptr; }

EventSystem::Hit EventSystem::Raycast(glm::vec2 windowPoint) const {
  std::vector<Canvas*> canvases = Canvas::InDrawOrder();
  // Canvases are tried from the one drawn last, and the first with a hit ends the search, so a
  // lower canvas can't receive a point that a higher one catches.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    glm::vec2 p = canvas->WindowToCanvas(windowPoint);
    GameObject* top = nullptr;  // the last hit in draw order is the one on top
    WalkCanvas(*canvas, [&](const UiNode& n) {
      // A clipped node must contain the point both in its rect and in its clip, so the
      // scrolled-away part of a list catches nothing.
      if (n.graphic && n.graphic->raycastTarget && n.blocksRaycasts && Contains(n.place.rect, p) &&
          (!n.clipped || Contains(n.clip, p)))
        top = n.object;
    });
    if (top) return {top, canvas};
  }
  return {};
}

// Touching a label inside a button finds the button. Disabled controls are passed over in favour
// of an ancestor, but a control that is merely not interactable is still returned, and callers
// have to check for that.
Selectable* EventSystem::ControlOf(GameObject* target) {
  for (GameObject* g = target; g; g = g->parent())
    for (const auto& c : g->components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) return s;
  return nullptr;
}

void EventSystem::Input() {
  std::set<long> seen;
  for (const Touch& t : Input::touches()) {
    seen.insert(t.fingerId);
    auto it = pointers_.find(t.fingerId);
    switch (t.phase) {
      case TouchPhase::Began:
        // A second Began for a finger already held counts as a move, so the original press and its
        // control are kept.
        if (it == pointers_.end()) Press(t.fingerId, t.position);
        else Move(it->second, t.position);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (it != pointers_.end()) Move(it->second, t.position);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        // Only Ended may click; Canceled lets the control go without one.
        if (it != pointers_.end()) Release(t.fingerId, t.position, t.phase == TouchPhase::Ended);
        break;
    }
  }
  // A finger that vanished from the list without ending never clicks.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    long id = it->first;
    glm::vec2 at = it->second.position;
    // Advanced before Release erases the entry, which would otherwise invalidate the iterator in
    // use.
    ++it;
    if (!seen.contains(id)) Release(id, at, false);
  }
  if (float wheel = Input::scrollDelta(); wheel != 0.f) Scroll(wheel);
  // Comes after the touches, so keys act on the focus as this frame's presses left it.
  Navigate();
}

// ---- keys and the gamepad ----

Selectable* EventSystem::focused() const {
  // A hidden or disabled control reads as no focus, though the reference itself is not cleared
  // here.
  Selectable* f = focus_.get();
  return f && IsAlive(f) ? f : nullptr;
}

// Also records the selected object, which a plain Focus leaves alone; panel changes use Focus for
// that reason alone and don't touch the selection.
void EventSystem::SetFocus(Selectable* control) {
  Focus(control);
  selected_ = control ? control->gameObject() : nullptr;
}

void EventSystem::Focus(Selectable* control) {
  focus_ = control;
  // A focus not drawn stays where it is: after a touch, the view the player scrolled to stays.
  if (control && focusVisible_) Reveal(control);
}

void EventSystem::Reveal(Selectable* control) {
  Rect r = control->GetComponent<RectTransform>()->WorldRect();
  for (GameObject* g = control->gameObject()->parent(); g; g = g->parent()) {
    auto* scroll = g->GetComponent<ScrollRect>();
    if (!scroll || !scroll->enabled()) continue;
    Rect view = g->GetComponent<RectTransform>()->WorldRect();
    float scale = g->GetComponent<RectTransform>()->placement().scale.x;
    // OnScroll takes wheel notches, so the distance is divided by the canvas scale and the
    // sensitivity. With the view at x 100, the control at 60, scale 1 and sensitivity 28, the
    // amount is (40 + 16) / 28 = 2 notches. A control past the right edge gives a negative amount.
    if (r.x < view.x) scroll->OnScroll((view.x - r.x + kRevealMargin) / scale / scroll->scrollSensitivity);
    else if (r.x + r.w > view.x + view.w)
      scroll->OnScroll(-(r.x + r.w - view.x - view.w + kRevealMargin) / scale / scroll->scrollSensitivity);
  }
}

bool EventSystem::IsReachable(Selectable* control) const {
  if (!IsAlive(control) || !control->IsInteractable() || !control->navigable) return false;
  auto* rt = control->GetComponent<RectTransform>();
  Canvas* canvas = RootCanvasOf(control->gameObject());
  if (!rt || !canvas || !canvas->isActiveAndEnabled()) return false;
  glm::vec2 centre = Centre(rt->WorldRect());
  // Inside a scroll view but scrolled out of it: reachable when the scroll view is.
  for (GameObject* g = control->gameObject()->parent(); g; g = g->parent()) {
    auto* scroll = g->GetComponent<ScrollRect>();
    if (!scroll || !scroll->enabled()) continue;
    Rect view = g->GetComponent<RectTransform>()->WorldRect();
    // The centre is in view, so the ordinary raycast below decides. Only the nearest enabled
    // scroll view is considered.
    if (Contains(view, centre)) break;
    Hit hit = Raycast(canvas->CanvasToWindow(Centre(view)));
    // The control itself can't be hit while scrolled away, so the middle of the view stands for
    // it. If something outside the view is hit there, such as a panel on top, the control is not
    // reachable.
    return hit.object && IsBelow(hit.object, g);
  }
  Hit hit = Raycast(canvas->CanvasToWindow(centre));
  // Compares controls rather than objects, so a hit on a child graphic of the control counts.
  return hit.object && ControlOf(hit.object) == control;
}

// The result is in draw order. A candidate that passes the cheap checks costs a raycast, which
// walks the canvases again.
std::vector<Selectable*> EventSystem::Reachable() const {
  std::vector<Selectable*> found;
  for (Canvas* canvas : Canvas::InDrawOrder())
    WalkCanvas(*canvas, [&](const UiNode& n) {
      if (n.selectable && IsReachable(n.selectable)) found.push_back(n.selectable);
    });
  return found;
}

// Sibling indices from the canvas down to the object: earlier in draw order sorts first.
static std::vector<int> TreePath(const GameObject* object) {
  std::vector<int> path;
  for (const GameObject* g = object; g->parent(); g = g->parent()) {
    const auto& siblings = g->parent()->children();
    auto it = std::find_if(siblings.begin(), siblings.end(), [g](const auto& c) { return c.get() == g; });
    path.push_back(static_cast<int>(it - siblings.begin()));
  }
  // Collected from the object upwards and reversed, so that comparing two paths looks at the
  // highest level first: {0, 1} sorts before {0, 1, 0}, and that before {0, 2}. A parent thus
  // comes before its descendants, as in drawing.
  std::reverse(path.begin(), path.end());
  return path;
}

FirstSelected* EventSystem::TopPanel() const {
  std::vector<FirstSelected*> live = FirstSelected::Live();
  if (live.empty()) return nullptr;
  std::vector<Canvas*> canvases = Canvas::InDrawOrder();
  FirstSelected* top = nullptr;
  std::pair<long, std::vector<int>> topAt;
  for (FirstSelected* f : live) {
    auto it = std::find(canvases.begin(), canvases.end(), RootCanvasOf(f->gameObject()));
    // A panel whose root canvas is not being drawn can't be on top.
    if (it == canvases.end()) continue;
    std::pair<long, std::vector<int>> at{it - canvases.begin(), TreePath(f->gameObject())};
    // The canvas position is compared first and the tree path only within the same canvas, so the
    // greatest pair is the panel drawn last.
    if (!top || at > topAt) top = f, topAt = std::move(at);
  }
  return top;
}

void EventSystem::KeepFocusInTopPanel() {
  auto available = [](Selectable* s) { return s && IsAlive(s) && s->IsInteractable() && s->navigable; };
  FirstSelected* top = TopPanel();
  if (top != top_.get()) {
    // The panel losing the top place remembers its focus, to get it back when it is on top again.
    // The reference is null if that panel has been destroyed.
    if (FirstSelected* under = top_.get()) under->left_ = focus_;
    top_ = top;
    if (!top) return;
    // Read and then cleared, so a remembered focus is used for one return only.
    Selectable* back = top->left_.get();
    top->left_.reset();
    // The remembered control may have been hidden or switched off meanwhile; the panel's own
    // choice then takes over.
    Focus(available(back) ? back : top->Choice());
  } else if (top && !available(focus_.get())) {
    // Also runs after a touch, since Press clears the focus. The ring is off by then, so the new
    // focus is neither drawn nor scrolled into view.
    Focus(top->Choice());
  }
}

void EventSystem::BeginTyping(TextField* field) {
  // Only one field edits at a time, so the previous one is ended before the new one takes its
  // place.
  if (TextField* other = typing_.get(); other && other != field) other->EndEdit(true);
  typing_ = field;
  // Keeps typing() true until the frame ends, even when the field stops editing within it.
  typedInFrame_ = Time::frameCount();
}

bool EventSystem::typing() const {
  TextField* t = typing_.get();
  // The frame test covers the key press that ends an edit: other code asking later in that frame
  // still hears that the key belonged to a text field.
  return (t && t->editing()) || typedInFrame_ == Time::frameCount();
}

void EventSystem::Navigate() {
  // While a field is being edited it gets the keys, and navigation, cancel and submit are skipped
  // for the frame.
  if (TextField* t = typing_.get(); t && t->editing()) {
    typedInFrame_ = Time::frameCount();
    t->Type();
    return;
  }
  typing_.reset();
  KeepFocusInTopPanel();
  // Taken before the keys below can switch the ring on, which is how the first press is told from
  // later ones.
  bool shown = focusVisible_ && focused();
  // Any of these keys turns the ring on; it stays on until a press turns it off.
  for (std::string_view key : {inputs::NavUp, inputs::NavDown, inputs::NavLeft, inputs::NavRight, inputs::NavNext,
                               inputs::Submit, inputs::Back, inputs::Pause})
    focusVisible_ = focusVisible_ || Input::PressedThisFrame(key);
  // Handled before the focus is read again below, because the click may close a panel or change
  // what is focused.
  if (Input::PressedThisFrame(inputs::Back) || Input::PressedThisFrame(inputs::Pause)) ClickCancel();
  glm::vec2 direction(0.f);
  // One direction per frame, in canvas units with y up; when several keys are pressed, up is taken
  // first, then down, left and right.
  if (Input::PressedThisFrame(inputs::NavUp)) direction = {0, 1};
  else if (Input::PressedThisFrame(inputs::NavDown)) direction = {0, -1};
  else if (Input::PressedThisFrame(inputs::NavLeft)) direction = {-1, 0};
  else if (Input::PressedThisFrame(inputs::NavRight)) direction = {1, 0};
  // A focus not yet drawn is shown where it is first, so the first press never skips it.
  bool reveal = !shown && focused();
  if (reveal && focusVisible_) Reveal(focused());
  if (direction != glm::vec2(0.f) && !reveal) MoveFocus(direction);

  if (Input::PressedThisFrame(inputs::NavNext) && !reveal) {
    std::vector<Selectable*> all = Reachable();
    std::stable_sort(all.begin(), all.end(), [](Selectable* a, Selectable* b) {
      Rect ra = a->GetComponent<RectTransform>()->WorldRect(), rb = b->GetComponent<RectTransform>()->WorldRect();
      float ta = ra.y + ra.h, tb = rb.y + rb.h;  // top edges, y up
      if (std::fabs(ta - tb) > 1.f) return ta > tb;
      return ra.x < rb.x;
    });
    if (!all.empty()) {
      auto it = std::find(all.begin(), all.end(), focused());
      // After the last control the order starts over at the first, which is also the choice when
      // the current focus is not in the list.
      SetFocus(it == all.end() || it + 1 == all.end() ? all.front() : *(it + 1));
    }
  }

  // Read again because the moves above may have changed it. Submit acts even when the ring was not
  // shown yet, unlike the direction keys. A slider has no click to give, so it is left out.
  Selectable* f = focused();
  if (f && Input::PressedThisFrame(inputs::Submit) && IsReachable(f) && !dynamic_cast<Slider*>(f)) {
    Ref<Selectable> keep(f);
    f->OnPointerClick();
  }
}

void EventSystem::MoveFocus(glm::vec2 direction) {
  Selectable* from = focused();
  // A covered or otherwise unreachable focus is no starting point, and the search begins from the
  // top-left instead.
  if (from && !IsReachable(from)) from = nullptr;
  // Left and right change a focused slider instead of leaving it: with a range of 0 to 200 each
  // press moves it by 20. Up and down still move the focus.
  if (auto* slider = dynamic_cast<Slider*>(from); slider && direction.y == 0.f) {
    slider->SetValue(slider->value() + direction.x * kSliderStep * (slider->maxValue - slider->minValue));
    return;
  }
  std::vector<Selectable*> all = Reachable();
  if (all.empty()) return;
  if (!from) {
    // The first key focuses the top-left control.
    SetFocus(*std::min_element(all.begin(), all.end(), [](Selectable* a, Selectable* b) {
      Rect ra = a->GetComponent<RectTransform>()->WorldRect(), rb = b->GetComponent<RectTransform>()->WorldRect();
      // The smallest x minus top edge wins: x 100 with its top at 700 gives -600 and beats x 50
      // with its top at 400, which gives -350.
      return (ra.x - (ra.y + ra.h)) < (rb.x - (rb.y + rb.h));
    }));
    return;
  }
  glm::vec2 at = Centre(from->GetComponent<RectTransform>()->WorldRect());
  Selectable* best = nullptr;
  float bestScore = 0.f;
  for (Selectable* s : all) {
    if (s == from) continue;
    glm::vec2 d = Centre(s->GetComponent<RectTransform>()->WorldRect()) - at;
    // Distance ahead, to which the score adds twice the sideways distance. Moving right, a control
    // at offset (100, 0) scores 100, while a nearer one at (60, 30) scores 60 + 2 * 30 = 120 and
    // loses.
    float along = glm::dot(d, direction);
    // Leaves out controls behind or level with the focus, so a press can't move it backwards.
    if (along <= 1.f) continue;
    // Straight ahead beats off to the side.
    float score = along + 2.f * std::fabs(direction.x * d.y - direction.y * d.x);
    if (!best || score < bestScore) best = s, bestScore = score;
  }
  if (best) SetFocus(best);
}

void EventSystem::ClickCancel() {
  Button* top = nullptr;
  for (Canvas* canvas : Canvas::InDrawOrder())
    WalkCanvas(*canvas, [&](const UiNode& n) {
      // Later nodes overwrite earlier ones, leaving the cancel button drawn on top. Being
      // reachable matters here: one covered by another panel is not clicked.
      if (auto* b = dynamic_cast<Button*>(n.selectable); b && b->cancel && IsReachable(b)) top = b;
    });
  // Clicked after the walks have ended, since the action may change the tree they go through.
  if (top) top->OnPointerClick();
}

void EventSystem::Press(long id, glm::vec2 position) {
  Pointer& p = pointers_[id];
  p = {};
  p.pressPosition = p.position = position;
  Hit hit = Raycast(position);
  // Pressing anywhere but on the field being edited ends the edit; pressing the field itself
  // leaves it running.
  if (TextField* t = typing_.get(); t && t->editing() && (!hit.object || ControlOf(hit.object) != t)) t->EndEdit(true);
  p.pressedOnUI = p.overUI = hit.object != nullptr;
  // Every press drops the selection and hides the focus ring, also when it misses the UI.
  selected_.reset();
  focus_.reset();
  focusVisible_ = false;
  if (!hit.object) return;
  p.canvas = hit.canvas;
  // Stored before the control is examined, so a drag that starts on a disabled control or on plain
  // background can still scroll.
  p.scroll = ScrollOf(hit.object);
  Selectable* control = ControlOf(hit.object);
  if (!control || !control->IsInteractable()) return;  // a disabled control swallows the touch
  p.control = control;
  selected_ = control->gameObject();
  // Controls get points in canvas units, not window pixels.
  control->OnPointerDown(hit.canvas->WindowToCanvas(position));
}

void EventSystem::Move(Pointer& p, glm::vec2 position) {
  // Measured against the last position, so it must be taken before that is overwritten.
  glm::vec2 delta = position - p.position;
  p.position = position;
  p.overUI = Raycast(position).object != nullptr;
  Canvas* canvas = p.canvas.get();
  // A press that missed the UI has no canvas, and neither does one whose canvas is gone; only its
  // position and overUI are kept up to date.
  if (!canvas) return;
  float scale = canvas->scaleFactor();
  Selectable* control = p.control.get();
  // A pressed slider keeps the finger for itself, so dragging it inside a scroll view does not
  // scroll.
  if (auto* slider = dynamic_cast<Slider*>(control); slider && IsAlive(slider)) {
    slider->OnDrag(canvas->WindowToCanvas(position));
    return;
  }
  ScrollRect* scroll = p.scroll.get();
  if (!scroll || !IsAlive(scroll)) return;
  if (p.dragging) {
    // Pixels become canvas units: 30 pixels at scale 1.5 scroll by 20.
    scroll->OnDrag(delta.x / scale);
    return;
  }
  glm::vec2 moved = (position - p.pressPosition) / scale;
  // Measured from the press point in canvas units, so the threshold grows with the canvas scale.
  // Movement in both axes counts, though only x is passed on.
  if (glm::length(moved) < kDragThreshold) return;
  // The scroll view takes the touch: the press ends without a click and the content catches
  // up with the finger.
  if (control) control->OnPointerUp();
  // With no control left on the pointer, Release has nothing to click.
  p.control.reset();
  p.dragging = true;
  scroll->OnBeginDrag();
  scroll->OnDrag(moved.x);
}

bool EventSystem::Release(long id, glm::vec2 position, bool mayClick) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return false;
  // Copied and erased before any callback runs, so code that a callback starts finds this pointer
  // already gone and no iterator is held across it.
  Pointer p = it->second;
  pointers_.erase(it);
  if (ScrollRect* scroll = p.scroll.get(); p.dragging && scroll) scroll->OnEndDrag();
  Selectable* control = p.control.get();
  if (!control) return false;
  control->OnPointerUp();
  // OnPointerUp may have hidden or disabled the control; the listeners are then not told and
  // nothing is clicked.
  if (!IsAlive(control)) return false;
  // The finger must still be over the control it pressed; sliding off before lifting gives no
  // click. This is settled before the listeners run, so what they move doesn't change the hit.
  bool click = mayClick && control->IsInteractable() && ControlOf(Raycast(position).object) == control;
  Ref<Selectable> keep(control);
  GameObject* object = control->gameObject();
  // Listeners hear of the release whether or not it clicks. An exception from one is reported and
  // does not stop the click that follows.
  upListeners_.ForEach([&](const PointerUpListener& listener) {
    try {
      listener(object);
    } catch (const std::exception& ex) {
      Engine::CallbackFailed(object->Path(), std::string("pointer up: ") + ex.what());
    }
  });
  // Checked again because a listener may have destroyed, hidden or disabled the control.
  if (click && keep && IsAlive(keep.get())) keep->OnPointerClick();
  return click;
}

void EventSystem::Scroll(float notches) {
  Hit hit = Raycast(Input::pointerPosition());
  if (!hit.object) return;
  if (ScrollRect* scroll = ScrollOf(hit.object)) scroll->OnScroll(notches);
}

bool EventSystem::IsPointerOverUI(long fingerId) const {
  // A finger that went down on the UI still counts as over it after sliding off, so a drag begun
  // on a control isn't taken for one in the scene behind.
  if (auto it = pointers_.find(fingerId); it != pointers_.end()) return it->second.overUI || it->second.pressedOnUI;
  // With no press tracked for this id, the current pointer position is tested instead, as for a
  // pointer that only hovers.
  if (fingerId == -1) return Raycast(Input::pointerPosition()).object != nullptr;
  return false;
}

Registration EventSystem::AddPointerUpListener(PointerUpListener listener) {
  return upListeners_.Add(std::move(listener));
}

// The checks before the press exist to give a precise reason; the first that fails is the one
// reported, and nothing has been pressed by then.
bool EventSystem::TapObject(GameObject* object, std::string* whyNot) {
  auto fail = [&](std::string why) {
    if (whyNot) *whyNot = std::move(why);
    return false;
  };
  RectTransform* rt = nullptr;
  Canvas* canvas = nullptr;
  if (const char* why = WhyNotShown(object, rt, canvas)) return fail(why);
  Selectable* wanted = ControlOf(object);
  if (!wanted) return fail("it is not a control");

  glm::vec2 centre = Centre(rt->WorldRect());
  glm::vec2 at = canvas->CanvasToWindow(centre);
  glm::vec2 window(Canvas::windowSize());
  // The right and bottom limits are excluded: in a window 1280 wide, x 1279 is the last whole
  // pixel inside.
  if (at.x < 0 || at.y < 0 || at.x >= window.x || at.y >= window.y) return fail("it is off screen");
  // Looks at all the enabled scroll views above the object, unlike IsReachable, which stops at the
  // nearest.
  for (GameObject* g = object->parent(); g; g = g->parent())
    if (auto* s = g->GetComponent<ScrollRect>(); s && s->enabled() && !Contains(g->GetComponent<RectTransform>()->WorldRect(), centre))
      return fail("it is scrolled out of " + g->Path());

  Hit hit = Raycast(at);
  if (!hit.object) return fail("nothing at its centre catches touches");
  // Another object may be hit as long as it leads to the same control, for example an icon on the
  // button.
  if (Selectable* got = ControlOf(hit.object); got != wanted)
    return fail("it is covered by " + hit.object->Path());
  if (!wanted->IsInteractable()) return fail("it is not interactable");

  Press(kTapFinger, at);
  // Can still fail after the checks, for instance when the control hides itself on being pressed.
  if (Release(kTapFinger, at, true)) return true;
  return fail("the tap did not click it");
}

bool EventSystem::PointOn(GameObject* object, glm::vec2 fraction, glm::vec2& windowPoint, std::string* whyNot) const {
  auto fail = [&](std::string why) {
    if (whyNot) *whyNot = std::move(why);
    return false;
  };
  RectTransform* rt = nullptr;
  Canvas* canvas = nullptr;
  if (const char* why = WhyNotShown(object, rt, canvas)) return fail(why);
  Rect r = rt->WorldRect();
  // The fraction runs from the top-left corner with y down, while the rect has y up, hence the 1 -
  // y. In a 200x100 rect at the origin, (0.25, 0.25) is the point (50, 75).
  glm::vec2 point(r.x + r.w * fraction.x, r.y + r.h * (1.f - fraction.y));
  // Written before the remaining checks, so callers should rely on it only when the result is
  // true.
  windowPoint = canvas->CanvasToWindow(point);
  glm::vec2 window(Canvas::windowSize());
  if (windowPoint.x < 0 || windowPoint.y < 0 || windowPoint.x >= window.x || windowPoint.y >= window.y)
    return fail("that point is off screen");
  Hit hit = Raycast(windowPoint);
  if (!hit.object) return fail("nothing there catches touches");
  // A hit on a descendant is accepted, so a point on a panel may fall on one of its buttons.
  if (!IsBelow(hit.object, object)) return fail("it is covered there by " + hit.object->Path());
  return true;
}

bool EventSystem::TapObjectAt(GameObject* object, glm::vec2 fraction, std::string* whyNot) {
  glm::vec2 at;
  if (!PointOn(object, fraction, at, whyNot)) return false;
  // The control comes from what is hit at the point, not from the object: tapping a spot on a
  // panel presses the button there.
  Selectable* control = ControlOf(Raycast(at).object);
  if (!control) {
    if (whyNot) *whyNot = "no control there";
    return false;
  }
  if (!control->IsInteractable()) {
    if (whyNot) *whyNot = control->gameObject()->Path() + " is not interactable";
    return false;
  }
  Press(kTapFinger, at);
  // A slider takes the value at the point: that is the press; a click needs nothing more.
  if (Release(kTapFinger, at, true) || dynamic_cast<Slider*>(control)) return true;
  if (whyNot) *whyNot = "the tap did not click " + control->gameObject()->Path();
  return false;
}

}  // namespace sc::ui
