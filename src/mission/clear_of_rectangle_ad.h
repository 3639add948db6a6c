#pragma once
// Keeps a centred panel window clear of the rectangle ad the mission shows down the left side
// of the screen: while the ad shows, the window moves right until its left edge passes the ad,
// and shrinks when the room right of the ad is narrower than the window. Tall-enough screens
// keep it centred, as does a screen without the ad.
#include "platform/core/object.h"

#include <glm/vec2.hpp>

#include <optional>

namespace sc {

class ClearOfRectangleAd : public Component {
 public:
  static constexpr float kMargin = 20;  // canvas units between the window and the ad or the edge

  void OnEnable() override {
    fitted_.reset();
    Fit();
  }
  // The window may be resized, and the ad shown or hidden, at any time; only a change refits.
  void LateUpdate() override { Fit(); }

 private:
  struct Layout {
    glm::vec2 screen, window;
    bool adShown;
    bool operator==(const Layout&) const = default;
  };
  void Fit();

  std::optional<Layout> fitted_;  // what the window was last fitted to
};

}  // namespace sc
