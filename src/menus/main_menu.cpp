#include "menus/main_menu.h"

#include "flow/loading_manager.h"
#include "menus/bottom_left_panel.h"
#include "state/catalogue.h"
#include "state/game_manager.h"

namespace sc {

void MainMenu::InitMainMenu() {
  Panel->SetActive(true);
  GameManager::Instance->ShowTopRightPanel(true);
  // The store and more-games panels aren't in the menu yet, so their corner buttons stay away
  // (a mission's panels may have shown the more-games one).
  BottomLeftPanel::Instance->ShowBottomLeftPanel(false);
}

void MainMenu::PlayLevel() {
  S_AllLevels::Instance()->PP_CurrentLevelNumber(0);
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, true, true, false);
}

}  // namespace sc
