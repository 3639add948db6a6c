#pragma once
// Keeps a centred panel window clear of the rectangle ad the mission shows down the left side
// of the screen: the window moves right until its left edge passes the ad, and shrinks when
// the room right of the ad is narrower than the window. Tall-enough screens keep it centred.
#include "platform/core/object.h"

namespace sc {

class ClearOfRectangleAd : public Component {
 public:
  static constexpr float kMargin = 20;  // canvas units between the window and the ad or the edge

  void OnEnable() override { Fit(); }
  void LateUpdate() override { Fit(); }  // the window may be resized at any time

 private:
  void Fit();
};

}  // namespace sc
