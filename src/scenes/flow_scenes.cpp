/*
 * Builds the main menu scene: a sky camera, a MainMenu component and one canvas panel with the
 * title and the play button. A press on play goes straight to the menu's PlayLevel.
 */
#include "scenes/flow_scenes.h"

#include "menus/main_menu.h"
#include "platform/render/components.h"
#include "platform/ui/widgets.h"

namespace sc {
namespace {

using ui::ButtonKind;
using ui::TextStyle;

using ui::Place;

}  // namespace

void BuildMainMenuScene(SceneBuild& b) {
  // TODO(menus): the garage, level grid, store, settings and the menu's four entries.
  GameObject* cam = GameObject::Create("MenuCamera");
  cam->tag = "MainCamera";
  auto* camera = cam->AddComponent<Camera>();
  camera->clearFlags = CameraClear::Sky;
  cam->localPosition = {0, 2, -6};

  GameObject* root = GameObject::Create("MainMenu");
  auto* menu = root->AddComponent<MainMenu>();
  GameObject* canvas = ui::MakeCanvas("MenuCanvas", 0)->gameObject();
  GameObject* panel = ui::MakeRect(canvas, "Panel");
  // Filling the canvas makes the centre anchors of the title and the button mean the middle of the
  // screen.
  panel->GetComponent<ui::RectTransform>()->Stretch();
  ui::Text* title = ui::MakeText(panel, "Title", "STUNT CAR", TextStyle::Title);
  Place(title, {0.5f, 0.5f}, {900, 100}, {0, 140});
  title->fontSize = 88;
  ui::Button* play = ui::MakeButton(panel, "Play", "PLAY", ButtonKind::Primary);
  Place(play, {0.5f, 0.5f}, {320, 80}, {0, -40});
  play->onClick.AddListener([menu] { menu->PlayLevel(); });
  // The panel starts inactive, so nothing of it shows until it is activated through the pointer
  // kept in the menu's Panel.
  panel->SetActive(false);
  menu->Panel = panel;
}

}  // namespace sc
