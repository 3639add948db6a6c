#include "flow/information_panel.h"
#include "flow/modal.h"
#include "scenes/canvas_orders.h"
#include "scenes/flow_scenes.h"
#include "scenes/ui_kit.h"

namespace sc {

void BuildInformationScene(SceneBuild& b) {
  auto* details = GameObject::Create("InformationPopup")->AddComponent<InformationDetails>();
  GameObject* canvas = ui::MakeCanvas("PopupCanvas", kPopupCanvasOrder)->gameObject();
  canvas->AddComponent<Modal>();
  ui::MakeBackdrop(canvas, "Backdrop");
  GameObject* window = ui::MakePanel(canvas, "Window");
  ui::Place(window, {0.5f, 0.5f}, {600, 340});
  SC_MAKE(details, infoHeading, LabelAt, window, "", ui::TextStyle::Heading, ui::anchors::Top, {540, 50}, {0, -30});
  SC_MAKE(details, infoParagraph, LabelAt, window, "", ui::TextStyle::Body, ui::anchors::Centre, {520, 110}, {0, 10})
      ->wrap = true;
  ui::Button* close = ButtonAt(window, "CloseButton", "OK", ui::ButtonKind::Primary, ui::anchors::Bottom, {0, 32}, 220);
  close->onClick.AddSceneListener(*details, &InformationDetails::Close);
  ui::FocusFirst(canvas, {close});
}

}  // namespace sc
