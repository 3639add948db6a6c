/*
 * A coroutine counts three game seconds into the preferences, the log and analytics before it
 * shows the object wired into Done; separately, each tap raises a counter and rewrites its label.
 */
#include "scenes/sample_components.h"

#include "platform/analytics/analytics.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/graphic.h"

#include <string>

namespace sc {

Routine SampleTicker::Tick() {
  for (int n = 1; n <= 3; ++n) {
    co_await WaitForSeconds{1.f};
    PreferenceStore::SetInt("sampleTicks", n);
    Log::Info("sample tick {}", n);
    AnalyticsService::LogEvent("sample_tick" + std::to_string(n));
  }
  Done->SetActive(true);
}

void TapCounter::Tap() { Counter->SetText("Taps: " + std::to_string(++taps_)); }

}  // namespace sc
