/*
 * Builds the loading screen: one canvas with a full-size backdrop, a title, a wheel icon, a tip
 * and a percentage. The percentage text is stored in LoadingDetails' loadingText field, which is
 * how that component reaches it once the screen stands.
 */
#include "flow/loading_manager.h"
#include "platform/ui/widgets.h"
#include "scenes/canvas_orders.h"
#include "scenes/flow_scenes.h"

namespace sc {

void BuildLoadingScene(SceneBuild& b) {
  auto* details = GameObject::Create("LoadingScreen")->AddComponent<LoadingDetails>();
  GameObject* canvas = ui::MakeCanvas("LoadingCanvas", kLoadingCanvasOrder)->gameObject();
  GameObject* bg = ui::MakeRect(canvas, "Background");
  ui::RectOf(bg)->Stretch();
  bg->AddComponent<ui::Image>()->color = ui::theme::Rgba(palette::Backdrop);
  ui::Text* title = ui::MakeText(canvas, "Title", "STUNT CAR", ui::TextStyle::Title);
  ui::Place(title, {0.5f, 0.5f}, {800, 80}, {0, 110});
  title->fontSize = 72;
  ui::Image* icon = ui::MakeImage(canvas, "Wheel", "steering_wheel", ui::theme::Primary);
  ui::Place(icon, {0.5f, 0.5f}, {120, 120}, {0, -10});
  ui::Text* tip = ui::MakeText(canvas, "Tip", "Checkpoints save your progress: a fall costs seconds, not the level.",
                               ui::TextStyle::Small);
  // Anchored to the bottom edge, so the tip stays 40 units above it at any height, while the
  // title, wheel and percentage keep together around the centre.
  ui::Place(tip, {0.5f, 0.f}, {900, 40}, {0, 40});
  tip->color = ui::theme::TextSecondary;
  ui::Text* progress = SC_MAKE(details, loadingText, ui::MakeText, canvas, "0 %", ui::TextStyle::Number);
  ui::Place(progress, {0.5f, 0.5f}, {300, 60}, {0, -120});
}

}  // namespace sc
