#include "flow/information_panel.h"
#include "platform/ui/widgets.h"
#include "scenes/canvas_orders.h"
#include "scenes/flow_scenes.h"

namespace sc {

void BuildInformationScene(SceneBuild& b) {
  auto* details = GameObject::Create("InformationPopup")->AddComponent<InformationDetails>();
  GameObject* canvas = ui::MakeCanvas("PopupCanvas", kPopupCanvasOrder)->gameObject();
  ui::MakeBackdrop(canvas, "Backdrop");
  GameObject* window = ui::MakePanel(canvas, "Window");
  ui::Place(window, {0.5f, 0.5f}, {600, 340});
  ui::Text* heading = SC_MAKE(details, infoHeading, ui::MakeText, window, "", ui::TextStyle::Heading);
  ui::Place(heading, {0.5f, 1.f}, {540, 50}, {0, -30});
  ui::Text* paragraph = SC_MAKE(details, infoParagraph, ui::MakeText, window, "", ui::TextStyle::Body);
  ui::Place(paragraph, {0.5f, 0.5f}, {520, 110}, {0, 10});
  paragraph->wrap = true;
  ui::Button* close = ui::MakeButton(window, "CloseButton", "OK", ui::ButtonKind::Primary);
  ui::Place(close, {0.5f, 0.f}, {220, 64}, {0, 32});
  close->onClick.AddSceneListener(*details, &InformationDetails::Close);
  ui::FocusFirst(canvas, {close});
}

}  // namespace sc
