#include "menus/main_menu.h"

#include "editor/level_editor.h"
#include "flow/back_stack.h"
#include "flow/bottom_left_panel.h"
#include "flow/game_manager.h"
#include "flow/loading_manager.h"
#include "menus/garage_panel.h"
#include "menus/levels_panel.h"
#include "menus/privacy_policy.h"
#include "menus/settings_panel.h"
#include "menus/store_panel.h"
#include "platform/device/device.h"
#include "state/catalogue.h"

namespace sc {
namespace {

constexpr int kTryNewCarLevel = 3;
constexpr int kTryNewCar = 1;

}  // namespace

void MainMenu::Awake() {
  Instance = this;
  hooks_ = GameManager::RegisterMainMenu({
      .InitMainMenu = [this] { InitMainMenu(); },
      .OpenSettings = [] { SettingsPanel::Instance->OpenPanel(); },
      .OpenPrivacyPolicy = [] { PrivacyPolicy::Instance()->OpenPanel(); },
  });
  backButton_ = BackStack::RegisterBackButton({
      .ShowPicture =
          [this](bool back) {
            BackImage->SetActive(back);
            QuitImage->SetActive(!back);
          },
      .AskToQuit = [this] { QuitPanel->SetActive(true); },
  });
  if (particles) particles->SetActive(false);  // a bare menu (tests) has none
}

void MainMenu::InitMainMenu() {
  StartRoutine(ShowCrossButton());
  BackImage->SetActive(false);
  QuitImage->SetActive(true);
  GameManager* game = GameManager::Instance.get();
  GaragePanel* garage = GaragePanel::Instance.get();
  if (game->CheckMoreCars) {
    BackImage->SetActive(true);
    QuitImage->SetActive(false);
    game->CheckMoreCars = false;
    garage->UpdateCheckMoreCarsPanel();
    game->ShowTopRightPanel(true);
    // Recorded as opened from the root, so that back leads there: a menu just loaded has no
    // default or current panel yet, and back would otherwise do nothing.
    BackStack::Instance->DefaultPanelAndReset(Panel);
    BackStack::Instance->Push(garage->Panel());
    Panel->SetActive(false);
    ParticlesAudio->SetActive(false);
    return;
  }
  if (game->TryNewCar) {
    game->TryNewCar = false;
    S_AllCars::Instance()->PP_CurrentCar(kTryNewCar);
    garage->Cars[0]->SetActive(false);
    garage->Cars[kTryNewCar]->SetActive(true);
    TryNewCarPanel->SetActive(true);
    Panel->SetActive(false);
    particles->SetActive(true);
    ParticlesAudio->SetActive(true);
    quitbtn->SetActive(false);
    return;
  }
  OrdinaryEntry();
}

void MainMenu::OrdinaryEntry() {
  BackStack::Instance->DefaultPanelAndReset(Panel);
  InitAllPanels();
  // The root starts hidden in the scene, so nothing of the menu shows before this choice. An
  // unanswered consent comes up alone, not through the back stack; accepting it brings the rest.
  PrivacyPolicy* privacy = PrivacyPolicy::Instance();
  const bool accepted = privacy->PrivacyAccepted();
  Panel->SetActive(accepted);
  if (!accepted) privacy->Panel->SetActive(true);
  GameManager::Instance->ShowTopRightPanel(accepted);
  BottomLeftPanel::Instance->ShowBottomLeftPanel(accepted);
}

void MainMenu::InitAllPanels() {
  GaragePanel::Instance->Init();
  SettingsPanel::Instance->Init();
  LevelsPanel::Instance->Init();
  StorePanel::Instance()->UpdateStore();
}

Routine MainMenu::ShowCrossButton() {
  co_await WaitForSeconds{5.f};
  CrossButton->SetActive(true);
}

void MainMenu::PlayLevel() {
  S_AllLevels::Instance()->PP_CurrentLevelNumber(0);
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, true, true, false);
}

void MainMenu::CreateLevel() {
  LevelEditor::fileToEdit.clear();
  LoadingManager::Instance->LoadScene(SceneIndexes::Editor, false, false, false);
}

void MainMenu::TryNewCar() {
  S_AllLevels::Instance()->PP_CurrentLevelNumber(kTryNewCarLevel);
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, true, true, false);
}

void MainMenu::GoBack() {
  // Back must not walk past an unanswered consent to the menu behind it: it offers to quit.
  if (!PrivacyPolicy::Instance()->PrivacyAccepted()) {
    QuitPanel->SetActive(true);
    return;
  }
  BackStack::Instance->Pop();
}

void MainMenu::QuitTheGame() { Device::Quit(); }

void MainMenu::CloseTryNewCarPanel() {
  TryNewCarPanel->SetActive(false);
  if (particles) particles->SetActive(false);  // a bare menu (tests) has none
  ParticlesAudio->SetActive(false);
  quitbtn->SetActive(true);
  OrdinaryEntry();
}

}  // namespace sc
