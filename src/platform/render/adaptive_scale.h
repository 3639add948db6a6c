#pragma once
// The 3D part's scale, following how long drawn frames take on a software rasterizer, whose
// speed is the machine's and changes with its load: as sharp as the display rate allows. A
// frame's cost goes with the square of the scale at most (part of it is not pixels), so the
// scale a run of frames could take is foreseen from its median. When the frames miss the
// display rate, the scale drops at once to where their pixels would fit; when a while of them
// would still fit with a margin at a larger scale, it climbs to the largest that would.
// Decided on the median of a run of frames, so a one-off slow frame (a scene load) moves
// nothing; frame times swing by a third from one run of frames to the next, so the gap between
// the margin a climb keeps and the drop's threshold keeps the scale from going back and forth.
#include <array>

namespace sc {

class AdaptiveScale {
 public:
  // Steps from 0 to full size: every render scale is a whole number of them over kGrid (5 %),
  // the slider's and the start measurement's too, so equal scales compare equal.
  static constexpr float kGrid = 20.f;
  static constexpr int kFrames = 30;       // a run of frames: half a second at the display rate
  static constexpr int kRoomyRuns = 2;     // in a row, each with room for a step, for a climb
  static constexpr double kSlow = 1.15;    // of the budget (52 fps): a drop
  static constexpr double kAim = 0.8;      // of the budget: the most a climb may foresee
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
  double roomiest_ = 0;  // the slowest median of the roomy runs so far
};

}  // namespace sc
