#include "mission/in_game_panels.h"

#include "flow/game_manager.h"
#include "flow/loading_manager.h"
#include "mission/gameplay.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "state/addresses.h"
#include "state/catalogue.h"

namespace sc {

namespace {
constexpr int kRepeatAfter = 7;  // each offer comes again this many levels later
constexpr int kOfferedCar = 1;

// The back input (Esc, Backspace, a gamepad's B) as an edge between two Updates.
bool BackPressed(bool& held) {
  bool now = Input::Held(inputs::Back) || Input::Held(inputs::Pause);
  bool pressed = now && !held;
  held = now;
  return pressed;
}
}  // namespace

bool InGamePanels::ShowInGamePanel() {
  if (S_AllLevels::playingOwn) return false;  // the offers follow the campaign
  int n = S_AllLevels::Instance()->PP_CurrentLevelNumber();
  bool carOwned = S_AllCars::Instance()->IsCarBought(kOfferedCar);
  auto res = S_MyResources::Instance();
  if (!res) return false;  // logged where it failed to load; the complete panel comes instead
  if (!ShowInGamePrompts) return n == TryNewCarIndex && !carOwned && Create(res->tryNewCarPanel);
  if ((n == TryNewCarIndex || n == TryNewCarIndex + kRepeatAfter) && !carOwned) return Create(res->tryNewCarPanel);
  if ((n == RateUsIndex || n == RateUsIndex + kRepeatAfter) && !GameManager::Instance->GameRated())
    return Create(res->rateUsPanel);
  return false;
}

// False (logged) when no template has the name: the caller then opens the complete panel, so
// the player is never left without a way on.
bool InGamePanels::Create(const std::string& templateName) {
  const Template* t = FindTemplate(templateName);
  if (!t) {
    Log::Error("in-game prompt: no template \"{}\"", templateName);
    return false;
  }
  Instantiate(*t, gameObject());
  return true;
}

void TryNewCarPanel::Start() { S_AllCars::Instance()->BuyCar(kOfferedCar, false); }

void TryNewCarPanel::Update() {
  if (BackPressed(backHeld_)) Decline();
}

void TryNewCarPanel::TryCar() {
  GameManager::Instance->TryNewCar = true;
  LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, false, false, false);
}

void TryNewCarPanel::Decline() {
  Gameplay::Instance->ShowMissionCompletePanel();
  Destroy(gameObject());
}

void RateUsPanel::Awake() { DrawStars(); }

void RateUsPanel::Update() {
  if (BackPressed(backHeld_)) Cancel();
}

void RateUsPanel::FillStars(int total) {
  TotalStars = total;
  DrawStars();
  fingerAnimation->SetActive(false);
}

// What is drawn is always the rating a submit sends.
void RateUsPanel::DrawStars() {
  for (int i = 0; i < 5; ++i) {
    filledStars[i]->SetActive(i < TotalStars);
    unfilledStars[i]->SetActive(i >= TotalStars);
  }
}

void RateUsPanel::Rate() {
  if (TotalStars >= 4) {
    GameManager::Instance->GameRated(true);
    Device::OpenURL(AddressSetting("StorePageAddress"));
  }
  Cancel();
}

void RateUsPanel::RateUs() {
  GameManager::Instance->GameRated(true);
  Device::OpenURL(AddressSetting("StorePageAddress"));
  Cancel();
}

void RateUsPanel::Cancel() {
  Gameplay::Instance->ShowMissionCompletePanel();
  Destroy(gameObject());
}

}  // namespace sc
