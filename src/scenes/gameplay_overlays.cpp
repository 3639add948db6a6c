/*
 * Builds the store, settings and more-games overlays of a mission, each on a canvas of its own.
 * The first two get a button in the pause window that opens them and a cross that closes them. As
 * they are not children of the pause panel, hiding it would leave them up, so a component on it
 * switches them off. The pause panel must therefore exist, with a child named Window, before those
 * two are built.
 */
#include "scenes/gameplay_overlays.h"

#include "flow/game_manager.h"
#include "platform/ui/widgets.h"
#include "scenes/canvas_orders.h"
#include "scenes/menu_panels.h"

#include <functional>
#include <vector>

namespace sc {
namespace {

using ui::Place;

// Sits on the pause panel: resuming closes what was opened from it.
class ClosesWithPause : public Component {
 public:
  std::vector<GameObject*> overlays;
  void OnDisable() override {
    for (GameObject* o : overlays) o->SetActive(false);
  }
};

void OpenFromPause(GameObject* pausePanel, GameObject* overlay, const char* name, const char* icon, glm::vec2 corner,
                   std::function<void()> open) {
  ui::Button* b = ui::MakeIconButton(pausePanel->Find("Window"), name, icon);
  // The inset flips with the side, 20 in from the left edge or from the right. It goes 20 down in
  // both cases, so the corner has to be a top one.
  Place(b, corner, glm::vec2(ui::theme::kIconButtonSize), {corner.x > 0.5f ? -20.f : 20.f, -20.f});
  b->onClick.AddSceneListener(std::move(open));
  // Reused once it is there, so one component gathers both the store and the settings.
  auto* closes = pausePanel->GetComponent<ClosesWithPause>();
  if (!closes) closes = pausePanel->AddComponent<ClosesWithPause>();
  closes->overlays.push_back(overlay);
}

ui::Button* CloseButton(GameObject* panel, const char* name) {
  ui::Button* b = ui::MakeIconButton(panel->Find("Window"), name, "cross");
  Place(b, {1.f, 1.f}, glm::vec2(ui::theme::kIconButtonSize), {-20.f, -20.f});
  b->onClick.AddSceneListener([panel] { panel->SetActive(false); });
  return b;
}

}  // namespace

GameObject* BuildMissionStorePanel(GameObject* pausePanel) {
  GameObject* panel = BuildStorePanel(ui::MakeCanvas("StoreCanvas", kStoreCanvasOrder)->gameObject());
  ui::FocusFirst(panel, {CloseButton(panel, "StoreCloseButton")});  // after the cars the player can buy
  OpenFromPause(pausePanel, panel, "PauseStoreButton", "cart", {0.f, 1.f}, [] { GameManager::Instance->OpenStore(); });
  return panel;
}

GameObject* BuildMissionSettingsPanel(GameObject* pausePanel) {
  GameObject* panel = BuildSettingsPanel(ui::MakeCanvas("SettingsCanvas", kSettingsCanvasOrder)->gameObject());
  CloseButton(panel, "SettingsCloseButton");
  // The mission has no main menu, so the panel is shown directly rather than through OpenPanel.
  OpenFromPause(pausePanel, panel, "PauseSettingsButton", "gear", {1.f, 1.f}, [panel] { panel->SetActive(true); });
  return panel;
}

// Takes no pause panel: no opening button is made here, and nothing here ties the overlay to the
// pause.
GameObject* BuildMissionMoreGamesPanel() {
  return BuildMoreGamesPanel(ui::MakeCanvas("MoreGamesCanvas", kMoreGamesCanvasOrder)->gameObject());
}

}  // namespace sc
