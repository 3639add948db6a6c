/*
 * Builds the list afresh on each call: a card for each car with a price, at most one for the next
 * level, then a last card added regardless. The result is therefore never empty, even when both
 * Instance() calls yield nothing.
 */
#include "ads/house_creatives.h"

#include "state/catalogue.h"
#include "state/number_format.h"

namespace sc {

std::vector<adsdk::Creative> HouseCreatives() {
  std::vector<adsdk::Creative> all;
  if (auto cars = S_AllCars::Instance()) {
    for (size_t i = 0; i < cars->carDescriptions.size() && i < cars->CarPrices.size(); ++i) {
      if (cars->CarPrices[i] <= 0) continue;  // the starter car is nobody's offer
      all.push_back({"NEW CAR: " + cars->carDescriptions[i].CarName,
                     "In the garage for " + FormatN0(cars->CarPrices[i]) + " coins", "car_card_" + std::to_string(i),
                     "GET IT"});
    }
  }
  if (auto levels = S_AllLevels::Instance(); levels && levels->TotalLevels() > 0) {
    // With 3 of 10 levels unlocked, min(3, 9) + 1 gives 4; with all 10 unlocked it stays at 10.
    int next = std::min(levels->PP_UnlockedLevels(), levels->TotalLevels() - 1) + 1;
    all.push_back({"LEVEL " + std::to_string(next) + " IS WAITING", "Ramps, loops and a finish to reach in time",
                   "trophy", "PLAY NOW"});
  }
  all.push_back({"MORE STUNT GAMES", "New courses from the makers of Stunt Car", "play", "SEE ALL"});
  return all;
}

}  // namespace sc
