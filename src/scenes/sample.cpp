#include "scenes/sample.h"

#include "platform/analytics/analytics.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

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

GameObject* UiObject(const std::string& name, GameObject* parent) {
  GameObject* g = GameObject::Create(name, parent);
  g->layer = kUILayer;
  g->AddComponent<ui::RectTransform>();
  return g;
}

}  // namespace

void BuildSampleScene(SceneBuild& b) {
  GameObject* root = GameObject::Create("Sample");
  GameObject* done = GameObject::Create("Done", root);
  done->SetActive(false);
  root->AddComponent<SampleTicker>()->done = done;

  // A button that counts taps on a label, for trying taps and texts.
  GameObject* canvas = UiObject("Canvas", nullptr);
  canvas->AddComponent<ui::Canvas>();
  canvas->GetComponent<ui::RectTransform>()->Stretch();

  GameObject* label = UiObject("Counter", canvas);
  label->GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {600, 60}, {0, 120});
  auto* text = label->AddComponent<ui::Text>();
  text->face = FontFace::SansBold;
  text->fontSize = 44;
  text->SetText("Taps: 0");

  GameObject* button = UiObject("TapMe", canvas);
  button->GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {280, 80});
  auto* image = button->AddComponent<ui::Image>();
  image->sprite = "button_pill";
  image->type = ui::ImageType::Sliced;
  image->color = {1.f, 0.54f, 0.f, 1.f};
  auto* press = button->AddComponent<ui::Button>();
  press->SetTargetGraphic(image);
  GameObject* caption = UiObject("Label", button);
  caption->GetComponent<ui::RectTransform>()->Stretch();
  auto* captionText = caption->AddComponent<ui::Text>();
  captionText->face = FontFace::SansBold;
  captionText->fontSize = 26;
  captionText->SetText("Tap me");
  auto taps = std::make_shared<int>(0);
  press->onClick.AddListener([text, taps] { text->SetText("Taps: " + std::to_string(++*taps)); });
}

}  // namespace sc
