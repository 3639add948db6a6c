#include "menus/main_menu.h"

#include "flow/loading_manager.h"
#include "state/catalogue.h"
#include "state/game_manager.h"

namespace sc {

void MainMenu::InitMainMenu() {
  Panel->SetActive(true);
  GameManager::Instance->ShowTopRightPanel(true);
}

void MainMenu::PlayLevel() {
  S_AllLevels::Instance()->PP_CurrentLevelNumber(0);
  LoadingManager::Instance->LoadScene(3, true, true, false);
}

}  // namespace sc
