#pragma once
// ScrollRect: a horizontal scroll view. Its own rectangle is the viewport, which clips
// everything below it (drawing and touches); `content`, a child wider than the viewport, is
// moved by dragging (with inertia after the finger lifts) and by the mouse wheel, and stays
// within its edges. It runs on real time, so it scrolls in a paused game too.
#include "platform/core/object.h"

namespace sc::ui {

class RectTransform;

class ScrollRect : public Component {
 public:
  Ref<RectTransform> content;
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the velocity left after one second
  float scrollSensitivity = 40.f;   // canvas units per wheel notch

  // 0: content's left edge at the viewport's left; 1: its right edge at the viewport's right.
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float position);
  float velocity() const { return velocity_; }  // local units per second
  bool dragging() const { return dragging_; }

  // Sent by the EventSystem; distances in canvas units, wheel in notches (up/away positive).
  void OnBeginDrag();
  void OnDrag(float canvasDx);
  void OnEndDrag();
  void OnScroll(float notches);

  void LateUpdate() override;

 private:
  float ContentLeft() const;
  float MinLeft() const;
  void MoveContent(float dx);

  bool dragging_ = false;
  float velocity_ = 0.f;
  float dragSinceLastFrame_ = 0.f;
};

}  // namespace sc::ui
