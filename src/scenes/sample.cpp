#include "scenes/sample.h"

#include "platform/analytics/analytics.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace sc {
namespace {

// Once a game second: stores the count, logs it and sends an event, then shows "Done" at 3.
class SampleTicker : public Component {
 public:
  GameObject* done = nullptr;
  void Start() override { StartRoutine(Tick()); }

 private:
  Routine Tick() {
    for (int n = 1; n <= 3; ++n) {
      co_await WaitForSeconds{1.f};
      PreferenceStore::SetInt("sampleTicks", n);
      Log::Info("sample tick {}", n);
      AnalyticsService::LogEvent("sample_tick" + std::to_string(n));
    }
    done->SetActive(true);
  }
};

}  // namespace

void BuildSampleScene(SceneBuild& b) {
  GameObject* root = GameObject::Create("Sample");
  GameObject* done = GameObject::Create("Done", root);
  done->SetActive(false);
  root->AddComponent<SampleTicker>()->done = done;
}

}  // namespace sc
