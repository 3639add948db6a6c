#pragma once
// The test track, a scene for trying cars and cameras (`--scene testtrack`): a straight, a ramp
// jump over a gap onto a wider landing ramp, a finish volume tagged "Finish" and a run-out;
// car_0 at the start as the controllable player car, with a disabled Autopilot holding the
// course; and the main camera with a PlayerCamera. Register it under any build index.
#include "platform/core/scene.h"

namespace sc {

void BuildTestTrack(SceneBuild& build);

}  // namespace sc
