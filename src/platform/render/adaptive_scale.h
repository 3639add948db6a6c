#pragma once
// The 3D part's scale, following how long drawn frames take on a software rasterizer, whose
// speed is the machine's and changes with its load. When the frames miss the display rate,
// the scale drops at once to where their pixels would fit (a frame's cost goes with the
// square of the scale); when they have left ample room for a while, it climbs back a step.
// Decided on the median of a run of frames, so a one-off slow frame (a scene load) moves
// nothing; frame times swing by a third from one run of frames to the next, so the wide gap
// between the two thresholds and the wait before a step up keep the scale from changing back
// and forth where the player would see it.
#include <array>

namespace sc {

class AdaptiveScale {
 public:
  // Steps from 0 to full size: every render scale is a whole number of them over kGrid (5 %),
  // the slider's and the start measurement's too, so equal scales compare equal.
  static constexpr float kGrid = 20.f;
  static constexpr int kFrames = 30;       // a run of frames: half a second at the display rate
  static constexpr int kRoomyRuns = 8;     // in a row, for a step up
  static constexpr double kSlow = 1.15;    // of the budget (52 fps): a drop
  static constexpr double kRoomy = 0.75;   // of the budget: room to step up
  AdaptiveScale(float least, float start, double budgetSeconds);

  // One drawn frame's work (the game's frame, drawing and presenting; not the pacing's sleep).
  // Returns the scale to draw at from now on, least..1.
  float Frame(double workSeconds);
  float scale() const { return scale_; }

 private:
  float least_, scale_;
  double budget_;
  std::array<double, kFrames> work_{};
  int count_ = 0;
  int roomyRuns_ = 0;
};

}  // namespace sc
