#include "menus/garage_panel.h"

#include "audio/sound_manager.h"
#include "flow/back_stack.h"
#include "flow/bottom_left_panel.h"
#include "flow/game_manager.h"
#include "flow/loading_manager.h"
#include "menus/main_menu.h"
#include "menus/store_panel.h"
#include "platform/camera/orbit_camera.h"
#include "platform/particles/particle_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/theme.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/cash.h"
#include "state/catalogue.h"
#include "state/number_format.h"

namespace sc {
namespace {

constexpr float kRevealDelay = 0.1f;
constexpr float kSparkTime = 0.6f;

}  // namespace

void GaragePanel::Awake() {
  Instance = this;
  // Invoke and CancelInvoke go by these names, so the strings must match those in ShowCarState and
  // Spark.
  RegisterInvokable("EnableCurrentCar", [this] { EnableCurrentCar(); });
  RegisterInvokable("StopSpark", [this] { StopSpark(); });
  // The showroom's cars are exhibits while the menu is loaded: they stand still and are silent.
  exhibits_ = VehicleController::RegisterExhibitPredicate(
      [](const VehicleController&) { return static_cast<bool>(MainMenu::Instance); });
}

void GaragePanel::UpdatePanel() {
  auto cars = S_AllCars::Instance();
  if (!cars) return;  // a damaged car catalogue, logged: the showroom stays empty
  currentCar = cars->PP_CurrentCar();
  cars->BuyCar(0, false);
  for (int i = 0; i < static_cast<int>(Cars.size()); ++i) {
    if (i != currentCar) {
      Cars[i]->SetActive(false);
      continue;
    }
    BuyCarButton->SetActive(false);
    PlayButton->SetActive(true);
    Cars[i]->SetActive(true);
    SetCarDescription(i);
    ShowStepButtons();
  }
}

void GaragePanel::UpdateCheckMoreCarsPanel() {
  auto cars = S_AllCars::Instance();
  currentCar = cars->PP_CurrentCar() + 1;
  for (int i = 0; i < static_cast<int>(Cars.size()); ++i) {
    if (i != currentCar) {
      Cars[i]->SetActive(false);
    } else if (cars->IsCarBought(i)) {
      Cars[i]->SetActive(false);
      ++currentCar;
    } else {
      BuyCarButton->SetActive(true);
      PlayButton->SetActive(false);
      Cars[i]->SetActive(true);
      SetCarDescription(i);
      ShowPrice(i);
      ShowStepButtons();
    }
  }
  // Every car after the selected one is owned: show the selected car rather than an empty
  // podium.
  if (currentCar >= static_cast<int>(Cars.size())) UpdatePanel();
}

void GaragePanel::OpenPanel() {
  MainMenu::Instance->BackButton->SetActive(true);
  BottomLeftPanel::Instance->ShowBottomLeftPanel(false);
  BackStack::Instance->Push(panel);
}

void GaragePanel::NextCar() {
  if (currentCar >= static_cast<int>(Cars.size()) - 1) return;
  PlaySpark();
  Cars[currentCar]->SetActive(false);
  ++currentCar;
  ShowCarState();
  ShowStepButtons();
}

void GaragePanel::PreviousCar() {
  if (currentCar <= 0) return;
  PlayPreviousCarSpark();
  Cars[currentCar]->SetActive(false);
  --currentCar;
  ShowCarState();
  ShowStepButtons();
}

// Steps 4 to 6 of a switch: the model comes in under the sparks, then the bars and the buttons.
void GaragePanel::ShowCarState() {
  CancelInvoke("EnableCurrentCar");
  Invoke("EnableCurrentCar", kRevealDelay);
  SetCarDescription(currentCar);
  auto cars = S_AllCars::Instance();
  if (cars->IsCarBought(currentCar)) {
    BuyCarButton->SetActive(false);
    cars->PP_CurrentCar(currentCar);
    PlayButton->SetActive(true);
  } else {
    BuyCarButton->SetActive(true);
    ShowPrice(currentCar);
    PlayButton->SetActive(false);
  }
}

// Set from the car on show every time: the selection also changes while the garage is away (a
// car bought in the store), so what the buttons showed last says nothing.
void GaragePanel::ShowStepButtons() {
  NextButton->SetActive(currentCar < static_cast<int>(Cars.size()) - 1);
  PreviousButton->SetActive(currentCar > 0);
}

// The price on the buy button, which turns grey while the cash falls short; a press then still
// says how much is missing.
void GaragePanel::ShowPrice(int car) {
  const int price = S_AllCars::Instance()->CarPrices[car];
  carPriceText->SetText(FormatN0(price));
  auto* button = BuyCarButton->GetComponent<ui::Button>();
  const bool affordable = Cash() >= price;
  button->colors.normalColor = affordable ? ui::theme::Primary : ui::theme::Disabled;
  button->colors.pressedColor = affordable ? ui::theme::PrimaryPressed : ui::theme::Secondary;
}

void GaragePanel::EnableCurrentCar() { Cars[currentCar]->SetActive(true); }

void GaragePanel::SetCarDescription(int id) {
  const S_CarDescription& d = S_AllCars::Instance()->carDescriptions[id];
  SpeedFilledImage->fillAmount = d.Speed;
  HandlingFilledImage->fillAmount = d.Handling;
  BrakeFilledImage->fillAmount = d.Brake;
  GripFilledImage->fillAmount = d.Grip;
  CarsName->SetText(d.CarName);
}

void GaragePanel::Spark(int target) {
  SparkParticle->Play();
  SparkParticleTwo->Play();
  const glm::vec4& c = CarColors[target];
  // The colour stays constant while alpha falls from 1 to 0; the alpha in CarColors is not used.
  Gradient fade({{glm::vec3(c), 0.f}, {glm::vec3(c), 1.f}}, {{1.f, 0.f}, {0.f, 1.f}});
  SparkParticle->SetColorGradient(fade);
  SparkParticleTwo->SetColorGradient(fade);
  // A stop still pending from the last step would cut this spark short.
  CancelInvoke("StopSpark");
  Invoke("StopSpark", kSparkTime);
}

void GaragePanel::StopSpark() { SparkParticle->Stop(); }

void GaragePanel::BuyCar() {
  if (!S_AllCars::Instance()->BuyCar(currentCar, true)) return;
  BuyCarButton->SetActive(false);
  PlayButton->SetActive(true);
  Spark(currentCar);  // the car is the player's now: a burst in its colour and a chime
  if (SoundManager::Instance) SoundManager::Instance->PlaySFX(AudioClipType::Checkpoint);
  // The store would otherwise offer the car again, for cash, until the next menu entry.
  if (StorePanel* store = StorePanel::Instance()) store->UpdateStore();
}

void GaragePanel::Play() { LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, true, true, false); }

void GaragePanel::WatchShowroomCamera(OrbitCamera& camera) {
  showroomInput_ = camera.AddInputHook([this](bool tookOrbitInput, bool) { OnShowroomInput(tookOrbitInput); });
}

// A drag hides the garage's controls; the first frame without one brings them back.
void GaragePanel::OnShowroomInput(bool dragging) {
  // While a drag hides the panel it is still the stack's current one, so the release gets past
  // this check and can restore it.
  if (!BackStack::Instance || BackStack::Instance->CurrentPanel() != panel) return;
  GameObject* topRight = GameManager::Instance->TopRightPanel;
  if (dragging) {
    MainMenu::Instance->BackButton->SetActive(false);
    panel->SetActive(false);
    BottomLeftPanel::Instance->ShowBottomLeftPanel(false);
    topRight->SetActive(false);
  } else if (!panel->activeSelf()) {
    MainMenu::Instance->BackButton->SetActive(true);
    panel->SetActive(true);
    BottomLeftPanel::Instance->ShowBottomLeftPanel(false);
    topRight->SetActive(true);
  }
}

}  // namespace sc
