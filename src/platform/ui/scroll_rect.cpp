/*
 * Moves the content sideways inside the viewport, with MoveContent as the one place that shifts
 * and clamps it. Dragging adds up the distance moved since the last LateUpdate, which turns it
 * into a speed; after OnEndDrag the same LateUpdate spends that speed as a decaying glide. Wheel
 * steps and direct positioning cancel the glide.
 */
#include "platform/ui/scroll_rect.h"

#include "platform/core/time.h"
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace sc::ui {
namespace {

float ViewportWidth(const ScrollRect& s) { return s.GetComponent<RectTransform>()->rect().w; }

}  // namespace

float ScrollRect::ContentLeft() const { return content ? content->rect().x : 0.f; }

// The content's left edge stays between this and 0 (viewport-local units).
float ScrollRect::MinLeft() const {
  if (!content) return 0.f;
  // An 800-wide viewport over 2000-wide content gives -1200. Content narrower than the viewport
  // gives 0, which pins it to the left and keeps the clamp bounds in order.
  return std::min(0.f, ViewportWidth(*this) - content->rect().w);
}

void ScrollRect::MoveContent(float dx) {
  RectTransform* c = content.get();
  if (!c) return;
  float left = ContentLeft();
  float target = std::clamp(left + dx, MinLeft(), 0.f);
  // Shifted by the difference, because the left edge also depends on anchors, pivot and size.
  c->anchoredPosition.x += target - left;
}

float ScrollRect::horizontalNormalizedPosition() const {
  float range = -MinLeft();
  return range > 0.f ? -ContentLeft() / range : 0.f;
}

void ScrollRect::SetHorizontalNormalizedPosition(float position) {
  float range = -MinLeft();
  MoveContent(-std::clamp(position, 0.f, 1.f) * range - ContentLeft());
  velocity_ = 0.f;
}

void ScrollRect::OnBeginDrag() {
  dragging_ = true;
  velocity_ = 0.f;
  dragSinceLastFrame_ = 0.f;
}

void ScrollRect::OnDrag(float canvasDx) {
  float scale = GetComponent<RectTransform>()->placement().scale.x;
  if (scale == 0.f) return;
  // The content lives in this object's scaled space: at scale 2, 10 canvas units of finger travel
  // are 5 local units.
  float dx = canvasDx / scale;
  MoveContent(dx);
  dragSinceLastFrame_ += dx;
}

void ScrollRect::OnEndDrag() { dragging_ = false; }

void ScrollRect::OnScroll(float notches) {
  MoveContent(notches * scrollSensitivity);
  velocity_ = 0.f;
}

void ScrollRect::LateUpdate() {
  float dt = Time::unscaledDeltaTime();
  if (dt <= 0.f) return;
  if (dragging_) {
    // The finger's recent speed, smoothed over a few frames, is what the release throws.
    float now = dragSinceLastFrame_ / dt;
    // At 0.02 s a frame counts for 0.2 of the result; the cap at 1 stops a long frame from
    // overshooting. A finger held still feeds in zeros, so the throw fades before release.
    velocity_ += (now - velocity_) * std::min(1.f, dt * 10.f);
    dragSinceLastFrame_ = 0.f;
    return;
  }
  if (!inertia || velocity_ == 0.f) return;
  // Raising to dt makes the decay per second the same at any frame rate.
  velocity_ *= std::pow(decelerationRate, dt);
  float before = ContentLeft();
  MoveContent(velocity_ * dt);
  if (ContentLeft() == before || std::fabs(velocity_) < 1.f) velocity_ = 0.f;  // hit an edge or came to rest
}

}  // namespace sc::ui
