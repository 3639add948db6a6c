#pragma once
// Settings: the music and effects volumes (kept by the sound manager) and the touch steering
// mode (kept by the vehicle package), and whether the ghost of the best run races beside the
// player. The panel only mirrors them and forwards changes.
#include "platform/core/object.h"

namespace sc {

namespace ui {
class Slider;
class Toggle;
}  // namespace ui

class SettingsPanel : public Component {
 public:
  static inline Ref<SettingsPanel> Instance;  // the most recently created one

  GameObject* Panel = nullptr;
  ui::Slider* MusicSlider = nullptr;
  ui::Slider* SFXSlider = nullptr;
  ui::Toggle* TiltToggle = nullptr;
  ui::Toggle* SteeringToggle = nullptr;
  ui::Toggle* ButtonToggle = nullptr;
  ui::Toggle* GhostsToggle = nullptr;

  void Awake() override { Instance = this; }
  void Start() override;
  void OnDisable() override;

  void Init();
  void OpenPanel();
  void MusicSliderValueChanged();
  void SFXcSliderValueChanged();
  void SetButtonControls();
  void SetTiltControls();
  void SetSteeringWheelControls();
  // Takes effect from the next run.
  void SetGhosts(bool shown);

 private:
  void InitControls();
};

}  // namespace sc
