#include "scenes/sample.h"

#include "platform/analytics/analytics.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/widgets.h"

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

  // A button that counts taps on a label, for trying taps and texts.
  GameObject* canvas = ui::MakeCanvas("Canvas")->gameObject();
  ui::Text* text = ui::MakeText(canvas, "Counter", "Taps: 0", ui::TextStyle::Title);
  ui::Place(text, {0.5f, 0.5f}, {600, 60}, {0, 120});
  ui::Button* press = ui::MakeButton(canvas, "TapMe", "Tap me");
  auto taps = std::make_shared<int>(0);
  press->onClick.AddListener([text, taps] { text->SetText("Taps: " + std::to_string(++*taps)); });
}

}  // namespace sc
