/*
 * Builds the information popup: a modal canvas with a backdrop and one window holding three texts
 * and an OK button. The texts start empty and are reached through the fields of
 * InformationDetails, whose Close the button calls.
 */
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
  // Made before the window, since later siblings draw over earlier ones.
  ui::MakeBackdrop(canvas, "Backdrop");
  GameObject* window = ui::MakePanel(canvas, "Window");
  ui::Place(window, {0.5f, 0.5f}, {640, 380});
  // Centred, 580 wide in the 640 window leaves 30 free on each side.
  SC_MAKE(details, infoHeading, LabelAt, window, "", ui::TextStyle::Title, ui::anchors::Top, {580, 60}, {0, -28});
  SC_MAKE(details, infoParagraph, LabelAt, window, "", ui::TextStyle::Heading, ui::anchors::Top, {580, 60}, {0, -100})
      ->wrap = true;
  ui::Text* detail =
      SC_MAKE(details, infoDetail, LabelAt, window, "", ui::TextStyle::Body, ui::anchors::Centre, {560, 110}, {0, 10});
  detail->wrap = true;
  ui::Button* close = ButtonAt(window, "CloseButton", "OK", ui::ButtonKind::Primary, ui::anchors::Bottom, {0, 32}, 220);
  close->onClick.AddSceneListener(*details, &InformationDetails::Close);
  ui::FocusFirst(canvas, {close});
}

}  // namespace sc
