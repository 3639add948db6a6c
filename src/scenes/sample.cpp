#include "scenes/sample.h"

#include "scenes/sample_components.h"
#include "scenes/ui_kit.h"

namespace sc {

void BuildSampleScene(SceneBuild& b) {
  GameObject* root = GameObject::Create("Sample");
  auto* ticker = root->AddComponent<SampleTicker>();
  SC_MAKE(ticker, Done, MakeObject, root)->SetActive(false);

  // A button that counts taps on a label, for trying taps and texts.
  GameObject* canvas = ui::MakeCanvas("Canvas")->gameObject();
  auto* counter = canvas->AddComponent<TapCounter>();
  SC_MAKE(counter, Counter, LabelAt, canvas, "Taps: 0", ui::TextStyle::Title, ui::anchors::Centre, {600, 60}, {0, 120});
  ButtonAt(canvas, "TapMe", "Tap me", ui::ButtonKind::Primary, ui::anchors::Centre, {})
      ->onClick.AddSceneListener(*counter, &TapCounter::Tap);
}

}  // namespace sc
