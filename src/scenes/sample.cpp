#include "scenes/sample.h"

#include "platform/ui/widgets.h"
#include "scenes/sample_components.h"

namespace sc {

void BuildSampleScene(SceneBuild& b) {
  GameObject* root = GameObject::Create("Sample");
  auto* ticker = root->AddComponent<SampleTicker>();
  SC_MAKE(ticker, Done, MakeObject, root)->SetActive(false);

  // A button that counts taps on a label, for trying taps and texts.
  GameObject* canvas = ui::MakeCanvas("Canvas")->gameObject();
  auto* counter = canvas->AddComponent<TapCounter>();
  ui::Place(SC_MAKE(counter, Counter, ui::MakeText, canvas, "Taps: 0", ui::TextStyle::Title), {0.5f, 0.5f}, {600, 60},
            {0, 120});
  ui::MakeButton(canvas, "TapMe", "Tap me")->onClick.AddSceneListener(*counter, &TapCounter::Tap);
}

}  // namespace sc
