#pragma once
// The controls section of the settings panel: the table of key and gamepad bindings. Pressing
// a binding's button waits for the next key (or gamepad button) and binds it; a key another
// input holds is refused with a note; reset brings back the defaults. Hiding the section stops
// the wait. Load gives the stored table, which the game hands to Input before the first frame.
//
// Stored per bindable input NAME (throttle, brake, steer_left, steer_right, handbrake, boost,
// pause, back): "bindKey0_NAME" and "bindKey1_NAME" (SDL scancodes), "bindPad_NAME" (SDL
// game-controller button); -1 unbound; none stored: the default.
#include "platform/core/object.h"
#include "platform/input/bindings.h"

#include <array>
#include <string>
#include <vector>

namespace sc::ui {
class Text;
}  // namespace sc::ui

namespace sc {

class ControlsSettings : public Component {
 public:
  static constexpr int kPadSlot = 2;  // slots 0 and 1 are the two keys

  // One label per binding and slot, in the table's order: the key or button it holds.
  std::vector<std::array<ui::Text*, 3>> bindingTexts;
  ui::Text* controlsMessageText = nullptr;

  void OnEnable() override { ShowTable(); }
  void OnDisable() override;
  void Update() override;

  // Waits for the key or pad button of binding `row` (the table's order), slot 0, 1 or kPadSlot.
  // Pressing the same one again while it waits stops waiting.
  void StartRebind(int row, int slot);
  bool waiting() const { return row_ >= 0; }
  void ResetToDefaults();

  // The stored table; a stored code that is out of range or clashes with an earlier one is
  // left unbound (logged).
  static Bindings Load();

 private:
  void Finish(const std::string& refused);
  void Store(const Bindings& bindings);
  void ShowTable();

  int row_ = -1, slot_ = 0;
  long armedFrame_ = -1;  // the press that started waiting is not the one bound
};

}  // namespace sc
