/*
 * Looks up and edits the table that ties each action to its keys and button. The bind calls find
 * the row, check the code's range, then ask the reverse lookups who holds it, and write only when
 * no other action does; so a key or button belongs to at most one action and the reverse lookups
 * can stop at the first match. A refusal comes back as text and leaves the table as it was.
 */
#include "platform/input/bindings.h"

#include "platform/input/input.h"

#include <SDL.h>
#include <fmt/format.h>

namespace sc {

// No key or button may appear in two rows: the reverse lookups would report just the first.
Bindings::Bindings()
    : table_{
          {inputs::Throttle, "Accelerate", {SDL_SCANCODE_W, SDL_SCANCODE_UP}, SDL_CONTROLLER_BUTTON_DPAD_UP},
          {inputs::Brake, "Brake", {SDL_SCANCODE_S, SDL_SCANCODE_DOWN}, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
          {inputs::SteerLeft, "Steer left", {SDL_SCANCODE_A, SDL_SCANCODE_LEFT}, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
          {inputs::SteerRight, "Steer right", {SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
          {inputs::Handbrake, "Handbrake", {SDL_SCANCODE_SPACE, kUnbound}, SDL_CONTROLLER_BUTTON_X},
          {inputs::Boost, "Boost", {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT}, SDL_CONTROLLER_BUTTON_A},
          {inputs::Pause, "Pause", {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_P}, SDL_CONTROLLER_BUTTON_START},
          {inputs::Back, "Back", {SDL_SCANCODE_BACKSPACE, kUnbound}, SDL_CONTROLLER_BUTTON_B},
          {inputs::Restart, "Quick restart", {SDL_SCANCODE_R, kUnbound}, SDL_CONTROLLER_BUTTON_BACK},
      } {}

// The pointer reaches into table_, so it must not be kept across Reset or an assignment.
const Binding* Bindings::Find(std::string_view action) const {
  for (const Binding& b : table_)
    if (b.action == action) return &b;
  return nullptr;
}

Binding* Bindings::FindMutable(std::string_view action) {
  for (Binding& b : table_)
    if (b.action == action) return &b;
  return nullptr;
}

std::string_view Bindings::ActionOfKey(int scancode) const {
  // Without this, -1 would match an empty slot: with the defaults, the handbrake's second one.
  if (scancode == kUnbound) return {};
  for (const Binding& b : table_)
    if (b.keys[0] == scancode || b.keys[1] == scancode) return b.action;
  return {};
}

std::string_view Bindings::ActionOfButton(int button) const {
  if (button == kUnbound) return {};
  for (const Binding& b : table_)
    if (b.button == button) return b.action;
  return {};
}

std::string Bindings::BindKey(std::string_view action, int slot, int scancode) {
  Binding* b = FindMutable(action);
  // Checked before the slot is used as an index; the message counts slots from 1.
  if (!b || slot < 0 || slot > 1) return fmt::format("no key {} for '{}'", slot + 1, action);
  if (scancode == SDL_SCANCODE_F11 || scancode == SDL_SCANCODE_F12)
    return fmt::format("{} is kept for {}", KeyName(scancode), scancode == SDL_SCANCODE_F11 ? "fullscreen" : "screenshots");
  // This also turns away kUnbound, so a slot is emptied through UnbindKey.
  if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return "not a key";
  std::string_view holder = ActionOfKey(scancode);
  // The holder came from the table, so Find cannot return null here.
  if (!holder.empty() && holder != action)
    return fmt::format("{} is already {}", KeyName(scancode), Find(holder)->label);
  int other = b->keys[1 - slot];
  // With W / Up on throttle, putting Up in slot 0 empties slot 1 and drops W, leaving Up alone.
  if (other == scancode) b->keys[1 - slot] = kUnbound;
  b->keys[slot] = scancode;
  return {};
}

std::string Bindings::BindButton(std::string_view action, int button) {
  Binding* b = FindMutable(action);
  if (!b) return fmt::format("no such input '{}'", action);
  // INVALID is -1, the same as kUnbound: UnbindButton is the way to clear a button.
  if (button <= SDL_CONTROLLER_BUTTON_INVALID || button >= SDL_CONTROLLER_BUTTON_MAX) return "not a button";
  std::string_view holder = ActionOfButton(button);
  if (!holder.empty() && holder != action)
    return fmt::format("{} is already {}", ButtonName(button), Find(holder)->label);
  b->button = button;
  return {};
}

void Bindings::UnbindKey(std::string_view action, int slot) {
  // An unknown action or a slot outside 0..1 is ignored.
  if (Binding* b = FindMutable(action); b && slot >= 0 && slot <= 1) b->keys[slot] = kUnbound;
}

void Bindings::UnbindButton(std::string_view action) {
  if (Binding* b = FindMutable(action)) b->button = kUnbound;
}

std::string Bindings::KeyName(int scancode) {
  if (scancode == kUnbound) return "-";
  const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
  // SDL gives an empty name for a scancode it has no name for, so the number is shown.
  return name && *name ? name : fmt::format("Key {}", scancode);
}

std::string Bindings::ButtonName(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "A";
    case SDL_CONTROLLER_BUTTON_B: return "B";
    case SDL_CONTROLLER_BUTTON_X: return "X";
    case SDL_CONTROLLER_BUTTON_Y: return "Y";
    case SDL_CONTROLLER_BUTTON_BACK: return "Back";
    case SDL_CONTROLLER_BUTTON_GUIDE: return "Guide";
    case SDL_CONTROLLER_BUTTON_START: return "Start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "Left Stick";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "Right Stick";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "LB";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "RB";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "D-pad Up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "D-pad Down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "D-pad Left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "D-pad Right";
    case kUnbound: return "-";
    // For buttons past the D-pad's in SDL's list, such as 15: "Button 15".
    default: return fmt::format("Button {}", button);
  }
}

std::string Bindings::KeysText(std::string_view action) const {
  const Binding* b = Find(action);
  if (!b || (b->keys[0] == kUnbound && b->keys[1] == kUnbound)) return "unbound";
  // One key is shown alone, whichever slot it is in, without the separator.
  if (b->keys[0] == kUnbound || b->keys[1] == kUnbound) return KeyName(b->keys[0] == kUnbound ? b->keys[1] : b->keys[0]);
  return KeyName(b->keys[0]) + " / " + KeyName(b->keys[1]);
}

}  // namespace sc
