/*
 * Loads the current volumes, ghost choice and steering mode into the panel's widgets, then passes
 * slider moves and button choices straight on to the sound manager, the ghost setting and the
 * vehicle package. No copy is kept here, so Init has to run for the widgets to show current
 * values, and again after a disable for the sliders to be heard.
 */
#include "menus/settings_panel.h"

#include "audio/sound_manager.h"
#include "flow/back_stack.h"
#include "flow/game_manager.h"
#include "menus/main_menu.h"
#include "platform/ui/selectable.h"
#include "platform/vehicle/vehicle_package.h"
#include "state/ghost_run.h"

namespace sc {

void SettingsPanel::Start() {
  // In the menu, the main menu sets the panel up on every ordinary entry.
  if (GameManager::MissionLoaded()) Init();
}

void SettingsPanel::OnDisable() {
  // Init adds its listeners without looking for old ones, so dropping them here keeps a later Init
  // from doubling them.
  MusicSlider->onValueChanged.RemoveAllListeners();
  SFXSlider->onValueChanged.RemoveAllListeners();
}

void SettingsPanel::Init() {
  // Values first, subscriptions after, so that setting them sends nothing back.
  MusicSlider->SetValue(SoundManager::Instance->MusicVolume());
  SFXSlider->SetValue(SoundManager::Instance->SFXVolume());
  // Nothing here subscribes to this toggle, so the order above can't keep it quiet; the silent
  // setter does.
  GhostsToggle->SetIsOnWithoutNotify(GhostsShown());
  MusicSlider->onValueChanged.AddListener([this](float) { MusicSliderValueChanged(); });
  SFXSlider->onValueChanged.AddListener([this](float) { SFXcSliderValueChanged(); });
  InitControls();
}

void SettingsPanel::InitControls() {
  switch (VehiclePackage::SteeringMode()) {
    case VehiclePackage::SteeringWheel:
      SteeringToggle->SetIsOn(true);
      TiltToggle->SetIsOn(false);
      ButtonToggle->SetIsOn(false);
      break;
    case VehiclePackage::Tilt:
      TiltToggle->SetIsOn(true);
      ButtonToggle->SetIsOn(false);
      SteeringToggle->SetIsOn(false);
      break;
    case VehiclePackage::Button:
      ButtonToggle->SetIsOn(true);
      TiltToggle->SetIsOn(false);
      SteeringToggle->SetIsOn(false);
      break;
    default:
      break;  // a mode this panel doesn't offer leaves the toggles as they are
  }
}

void SettingsPanel::OpenPanel() {
  // Needs a live MainMenu and BackStack, as neither is checked.
  MainMenu::Instance->BackButton->SetActive(true);
  BackStack::Instance->Push(Panel);
}

// The slider is read directly, so the value its event carries can be ignored.
void SettingsPanel::MusicSliderValueChanged() { SoundManager::Instance->MusicVolume(MusicSlider->value()); }
void SettingsPanel::SFXcSliderValueChanged() { SoundManager::Instance->SFXVolume(SFXSlider->value()); }

void SettingsPanel::SetButtonControls() { VehiclePackage::SetSteeringMode(VehiclePackage::Button); }
void SettingsPanel::SetTiltControls() { VehiclePackage::SetSteeringMode(VehiclePackage::Tilt); }
void SettingsPanel::SetSteeringWheelControls() { VehiclePackage::SetSteeringMode(VehiclePackage::SteeringWheel); }
void SettingsPanel::SetGhosts(bool shown) { ShowGhosts(shown); }

}  // namespace sc
