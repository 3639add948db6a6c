#pragma once
// What the house ads promote: the game's own cars (name and price, on their card art), the
// next level to clear and the more-games page.
#include "platform/adsdk/ad_sdk.h"

#include <vector>

namespace sc {

std::vector<adsdk::Creative> HouseCreatives();

}  // namespace sc
