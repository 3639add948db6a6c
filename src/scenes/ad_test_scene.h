#pragma once
#include "platform/core/scene.h"

namespace sc {
// The developer's ad test panel (--scene adtest): the ad start-up with test ads, six buttons
// for every format, the inspector and the consent reset, and the label-clearing diagnostic.
void BuildAdTestScene(SceneBuild& b);
// The ad start-up components with the game's ad settings, on `host`.
void AddAdStartup(GameObject* host, bool testAds);
}  // namespace sc
