/*
 * Rebinds keys and gamepad buttons from the settings panel and keeps the table in the stored
 * preferences. StartRebind marks a row and slot as waiting; Update then polls Input, tries the
 * press on a copy of the live bindings and, if it is accepted, stores the copy and hands it to
 * Input. A bound or refused press, a cancel and a reset all end in Finish, which clears the wait
 * and redraws the labels. slot_ counts only while row_ is 0 or more.
 */
#include "menus/controls_settings.h"

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/graphic.h"
#include "platform/ui/theme.h"

#include <SDL.h>
#include <fmt/format.h>

namespace sc {
namespace {

// Load and Store both build their names here; changing the format would cut players off from the
// bindings they have stored.
std::string KeyKey(std::string_view action, int slot) { return fmt::format("bindKey{}_{}", slot, action); }
std::string PadKey(std::string_view action) { return fmt::format("bindPad_{}", action); }

}  // namespace

Bindings ControlsSettings::Load() {
  // Everything unbound first, so stored swaps (W brakes, S accelerates) don't meet the defaults.
  const Bindings defaults;
  Bindings loaded;
  for (const Binding& d : defaults.table()) {
    loaded.UnbindKey(d.action, 0);
    loaded.UnbindKey(d.action, 1);
    loaded.UnbindButton(d.action);
  }
  for (const Binding& d : defaults.table()) {
    for (int slot = 0; slot < 2; ++slot) {
      int code = PreferenceStore::GetInt(KeyKey(d.action, slot), d.keys[slot]);
      // A stored "unbound" is the player's choice, not a missing value, so the default is not put
      // back.
      if (code == Bindings::kUnbound) continue;
      if (std::string refused = loaded.BindKey(d.action, slot, code); !refused.empty())
        Log::Error("controls: {}: {}; left unbound", KeyKey(d.action, slot), refused);
    }
    int pad = PreferenceStore::GetInt(PadKey(d.action), d.button);
    if (pad == Bindings::kUnbound) continue;
    if (std::string refused = loaded.BindButton(d.action, pad); !refused.empty())
      Log::Error("controls: {}: {}; left unbound", PadKey(d.action), refused);
  }
  return loaded;
}

void ControlsSettings::OnDisable() {
  if (waiting()) Finish("");
}

void ControlsSettings::StartRebind(int row, int slot) {
  const auto& table = Input::bindings().table();
  if (row < 0 || row >= static_cast<int>(table.size()) || slot < 0 || slot > kPadSlot) return;
  // The same cell pressed again cancels. A finished wait leaves row_ at -1, so an old slot_ can't
  // match here.
  if (row_ == row && slot_ == slot) {
    Finish("");
    return;
  }
  row_ = row, slot_ = slot;
  armedFrame_ = Time::frameCount();
  ShowTable();
  if (controlsMessageText) {
    controlsMessageText->color = ui::theme::Text;
    controlsMessageText->SetText(fmt::format("Press a {} for {}", slot == kPadSlot ? "gamepad button" : "key", table[row].label));
  }
}

void ControlsSettings::Update() {
  if (row_ < 0 || Time::frameCount() == armedFrame_) return;
  // A copy, so a refused press leaves the live table as it was.
  Bindings next = Input::bindings();
  std::string_view action = next.table()[row_].action;
  std::string refused;
  if (slot_ == kPadSlot) {
    int button = Input::buttonPressedThisFrame();
    // Only the awaited kind of device is read: a key press while a gamepad button is wanted is
    // ignored and the wait goes on.
    if (button < 0) return;
    refused = next.BindButton(action, button);
  } else {
    int key = Input::keyPressedThisFrame();
    if (key < 0) return;
    refused = next.BindKey(action, slot_, key);
  }
  if (refused.empty()) {
    // Must come before the move below, which gives the table away.
    Store(next);
    Input::SetBindings(std::move(next));
  }
  Finish(refused);
}

void ControlsSettings::ResetToDefaults() {
  row_ = -1;
  Store(Bindings());
  Input::SetBindings(Bindings());
  Finish("");
}

void ControlsSettings::Finish(const std::string& refused) {
  // Cleared before the redraw, or the cell would go on showing "...". An empty text wipes the last
  // message.
  row_ = -1;
  ShowTable();
  if (controlsMessageText) {
    controlsMessageText->color = ui::theme::Danger;
    controlsMessageText->SetText(refused);
  }
}

void ControlsSettings::Store(const Bindings& bindings) {
  PreferenceStore::Transaction t;
  // Unbound slots are written too; left out, they would come back as defaults in Load.
  for (const Binding& b : bindings.table()) {
    PreferenceStore::SetInt(KeyKey(b.action, 0), b.keys[0]);
    PreferenceStore::SetInt(KeyKey(b.action, 1), b.keys[1]);
    PreferenceStore::SetInt(PadKey(b.action), b.button);
  }
  t.Commit();
}

void ControlsSettings::ShowTable() {
  const auto& table = Input::bindings().table();
  // Stops at the shorter of labels and table, so neither is indexed past its end.
  for (size_t row = 0; row < bindingTexts.size() && row < table.size(); ++row)
    for (int slot = 0; slot <= kPadSlot; ++slot) {
      ui::Text* text = bindingTexts[row][slot];
      if (!text) continue;
      bool waits = row_ == static_cast<int>(row) && slot_ == slot;
      const Binding& b = table[row];
      text->SetText(waits ? "..." : slot == kPadSlot ? Bindings::ButtonName(b.button) : Bindings::KeyName(b.keys[slot]));
    }
}

}  // namespace sc
