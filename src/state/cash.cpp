/*
 * Keeps the balance in the PreferenceStore alone and passes each new value to the listeners once
 * it is set.
 */
#include "state/cash.h"

#include "platform/prefs/prefs.h"

#include <algorithm>
#include <climits>

namespace sc {
namespace {

Registry<std::function<void(int)>> gListeners;

}  // namespace

int Cash() { return PreferenceStore::GetInt("cash", 1000); }

void Cash(int value) {
  PreferenceStore::SetInt("cash", value);
  gListeners.ForEach([value](const std::function<void(int)>& shown) { shown(value); });
}

void AddCash(int amount) {
  // Added in 64 bits, since INT_MAX + 1 would overflow an int; here it ends at INT_MAX.
  long long sum = static_cast<long long>(Cash()) + amount;
  Cash(static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
}

Registration OnCashChanged(std::function<void(int)> listener) { return gListeners.Add(std::move(listener)); }

}  // namespace sc
