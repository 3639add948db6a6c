/*
 * Builds the loading screen: a LoadingDetails component on an object of its own, and a canvas with
 * a backdrop, title, wheel picture, tip and a percentage that the component gets as loadingText.
 */
#include "flow/loading_manager.h"
#include "scenes/canvas_orders.h"
#include "scenes/flow_scenes.h"
#include "scenes/ui_kit.h"

namespace sc {

void BuildLoadingScene(SceneBuild& b) {
  auto* details = GameObject::Create("LoadingScreen")->AddComponent<LoadingDetails>();
  GameObject* canvas = ui::MakeCanvas("LoadingCanvas", kLoadingCanvasOrder)->gameObject();
  GameObject* bg = ui::MakeRect(canvas, "Background");
  ui::RectOf(bg)->Stretch();
  bg->AddComponent<ui::Image>()->color = ui::theme::Rgba(palette::Backdrop);
  LabelAt(canvas, "Title", "STUNT CAR", ui::TextStyle::Title, ui::anchors::Centre, {800, 80}, {0, 110})->fontSize = 72;
  ui::Image* icon = ui::MakeImage(canvas, "Wheel", "steering_wheel", ui::theme::Primary);
  ui::Place(icon, {0.5f, 0.5f}, {120, 120}, {0, -10});
  LabelAt(canvas, "Tip", "Checkpoints save your progress: a fall costs seconds, not the level.", ui::TextStyle::Small,
          ui::anchors::Bottom, {900, 40}, {0, 40})
      ->color = ui::theme::TextSecondary;
  // The one widget handed to the component here. It starts at "0 %", so a figure is there before
  // the first update.
  SC_MAKE(details, loadingText, LabelAt, canvas, "0 %", ui::TextStyle::Number, ui::anchors::Centre, {300, 60},
          {0, -120});
}

}  // namespace sc
