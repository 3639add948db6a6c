#pragma once
// The player's cash: "cash" in the PreferenceStore (1000 on a fresh install), read and written
// on every call like the rest of the stored progress. Whoever shows it (the cash label) hears of
// every write, wherever it comes from: a car bought, a level's reward, a rewarded ad.
#include "platform/core/registration.h"

#include <functional>

namespace sc {

int Cash();
void Cash(int value);
// Cash + amount, held at the limits of a 32-bit int instead of wrapping round.
void AddCash(int amount);
// Called with the amount after each write, while the Registration lives.
Registration OnCashChanged(std::function<void(int)> listener);

}  // namespace sc
