#include "flow/game_manager.h"

#include "ads/ads_manager.h"
#include "audio/sound_manager.h"
#include "flow/bottom_left_panel.h"
#include "flow/information_panel.h"
#include "flow/loading_manager.h"
#include "menus/main_menu.h"
#include "menus/privacy_policy.h"
#include "menus/settings_panel.h"
#include "menus/store_panel.h"
#include "mission/gameplay.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/vehicle_package.h"
#include "state/cash.h"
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
  Cash(Cash());
  if (!PreferenceStore::Saving()) {
    InformationPanel::Instance->Heading = "NOTICE";
    InformationPanel::Instance->Paragraph = "Your progress can't be saved on this computer";
    InformationPanel::Instance->Open();
  }
  LoadingManager::Instance->LoadScene(startWithMission ? SceneIndexes::Gameplay : SceneIndexes::Main_Menu, false, false, false);
}

bool GameManager::GameRated() const { return PreferenceStore::GetInt("RateUs", 0) == 1; }
void GameManager::GameRated(bool rated) { PreferenceStore::SetInt("RateUs", rated ? 1 : 0); }

int GameManager::ActiveSceneIndex() {
  Scene* s = SceneLoader::GetActiveScene();
  return s ? s->buildIndex() : -1;
}

void GameManager::AfterLoading() {
  if (MainMenu::Instance) {
    MainMenu::Instance->InitMainMenu();
    SoundManager::Instance->PlayMusicSmooth();
    return;
  }
  if (Gameplay::Instance) {
    AdsManager::Instance()->ShowBanner();
    BottomLeftPanel::Instance->ShowBottomLeftPanel(false);
    TopRightPanel->SetActive(false);
    BottomLeftPanel::Instance->MoveUpBottomLeftPanel(false);
    Gameplay::Instance->StartLevel();
  }
}

void GameManager::ShowTopRightPanel(bool yes) { TopRightPanel->SetActive(yes); }

void GameManager::CashButtonClick() { OpenStore(); }

void GameManager::OpenStore() {
  if (StorePanel* store = StorePanel::Instance()) store->OpenPanel();
}

void GameManager::SettingsButtonClick() {
  if (ActiveSceneIndex() == BuildIndex(SceneIndexes::Main_Menu)) SettingsPanel::Instance->OpenPanel();
}

void GameManager::PrivacyPolicyButtonClick() {
  if (ActiveSceneIndex() == BuildIndex(SceneIndexes::Main_Menu)) PrivacyPolicy::Instance()->OpenPanel();
}

}  // namespace sc
