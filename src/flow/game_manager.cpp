/*
 * Connects the persistent scene's buttons, cash label and panels to the menu, mission and store
 * that are registered at the moment. Start sends the run to its first scene through
 * LoadingManager, which calls AfterLoading when a switch ends; that call starts the menu, the
 * editor or the mission. Menu, mission and store are reached only through the hooks they register,
 * and the newest of each kind is used, so a button with no hook behind it does nothing.
 */
#include "flow/game_manager.h"

#include "flow/bottom_left_panel.h"
#include "flow/game_events.h"
#include "flow/information_panel.h"
#include "flow/loading_manager.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/vehicle_package.h"
#include "state/cash.h"
#include "state/catalogue.h"
#include "state/number_format.h"

namespace sc {

void GameManager::Awake() {
  Instance = this;
  cashShown_ = OnCashChanged([this](int cash) {
    if (cashButtonText) cashButtonText->SetText(FormatN0(cash));
  });
}

void GameManager::Start() {
  // The pedals and wheel show on the first touch of a touch screen, not on every desktop.
  VehiclePackage::SetMobileControls(false);
  // Writes the cash back unchanged: the write reaches the listener set in Awake, which fills the
  // label before any coin is earned or spent.
  Cash(Cash());
  if (!PreferenceStore::Saving()) {
    InformationPanel::Instance->Heading = "NOTICE";
    InformationPanel::Instance->Paragraph = "Your progress can't be saved on this computer";
    InformationPanel::Instance->Open();
  }
  // The editor wins if both flags are set.
  LoadingManager::Instance->LoadScene(run().startWithEditor    ? SceneIndexes::Editor
                                      : run().startWithMission ? SceneIndexes::Gameplay
                                                               : SceneIndexes::Main_Menu,
                                      false, false, false);
}

GameManager::Run& GameManager::run() { return Engine::Current().Service<Run>(); }

// A missing key reads as 0, so a new player counts as not having rated.
bool GameManager::GameRated() const { return PreferenceStore::GetInt("RateUs", 0) == 1; }
void GameManager::GameRated(bool rated) { PreferenceStore::SetInt("RateUs", rated ? 1 : 0); }

int GameManager::ActiveSceneIndex() {
  Scene* s = SceneLoader::GetActiveScene();
  // -1 is no value of SceneIndexes, so a comparison with any scene fails while none is active.
  return s ? s->buildIndex() : -1;
}

Registration GameManager::RegisterMainMenu(MainMenuHooks menu) { return mainMenus_.Add(std::move(menu)); }
Registration GameManager::RegisterMission(std::function<void()> startLevel) { return missions_.Add(std::move(startLevel)); }
Registration GameManager::RegisterStore(std::function<void()> openPanel) { return stores_.Add(std::move(openPanel)); }

void GameManager::AfterLoading() {
  // A registered menu is looked for first, so it wins over the editor and a mission.
  if (const MainMenuHooks* menu = mainMenus_.newest()) {
    S_AllLevels::playingOwn.reset();  // back to the campaign, until a level of one's own is chosen
    menu->InitMainMenu();
    GameEvents::MainMenuStarted.Raise();
    return;
  }
  if (ActiveSceneIndex() == BuildIndex(SceneIndexes::Editor)) {
    // The editor has the screen to itself: no ads, no cash or shop.
    GameEvents::EditorStarted.Raise();
    BottomLeftPanel::Instance->ShowBottomLeftPanel(false);
    TopRightPanel->SetActive(false);
    return;
  }
  if (const auto* startLevel = missions_.newest()) {
    // Raised before the level starts, so listeners are told before its first action.
    GameEvents::MissionStarting.Raise();
    BottomLeftPanel::Instance->ShowBottomLeftPanel(false);
    TopRightPanel->SetActive(false);
    BottomLeftPanel::Instance->MoveUpBottomLeftPanel(false);
    (*startLevel)();
  }
}

void GameManager::ShowTopRightPanel(bool yes) { TopRightPanel->SetActive(yes); }

void GameManager::CashButtonClick() { OpenStore(); }

void GameManager::OpenStore() {
  if (const auto* openPanel = stores_.newest()) (*openPanel)();
}

void GameManager::SettingsButtonClick() {
  const MainMenuHooks* menu = mainMenus_.newest();
  // Being registered is not enough: the menu must also be the active scene, or the click is
  // dropped.
  if (menu && ActiveSceneIndex() == BuildIndex(SceneIndexes::Main_Menu)) menu->OpenSettings();
}

void GameManager::PrivacyPolicyButtonClick() {
  const MainMenuHooks* menu = mainMenus_.newest();
  if (menu && ActiveSceneIndex() == BuildIndex(SceneIndexes::Main_Menu)) menu->OpenPrivacyPolicy();
}

}  // namespace sc
