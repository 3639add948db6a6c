/*
 * Rebuilds the hint line from the current bindings on each Update and sets the text only when it
 * differs, so switching or rebinding needs no event.
 */
#include "mission/key_hints.h"

#include "platform/input/input.h"
#include "platform/ui/graphic.h"

namespace sc {

std::string KeyHints::Line(bool gamepad) const {
  const Bindings& bindings = Input::bindings();
  std::string line;
  for (const KeyHint& h : hints) {
    std::string name;
    // An action name wins over a fixed one: if that action is unbound, the name stays empty rather
    // than falling back to `button`.
    if (gamepad && !h.buttonOf.empty()) {
      const Binding* b = bindings.Find(h.buttonOf);
      if (b && b->button != Bindings::kUnbound) name = Bindings::ButtonName(b->button);
    } else if (gamepad) {
      name = h.button;
    } else if (!h.keysOf.empty()) {
      const Binding* b = bindings.Find(h.keysOf);
      if (b && (b->keys[0] != Bindings::kUnbound || b->keys[1] != Bindings::kUnbound)) name = bindings.KeysText(h.keysOf);
    } else {
      name = h.keys;
    }
    if (name.empty()) continue;
    // Tested after the skip, so a dropped first hint leaves no leading gap.
    if (!line.empty()) line += "    ";
    line += name + " " + std::string(h.what);
  }
  return line;
}

void KeyHints::Update() {
  InputDevice device = Input::device();
  std::string line = device == InputDevice::TouchScreen ? "" : Line(device == InputDevice::Gamepad);
  if (text->text() != line) text->SetText(line);
}

}  // namespace sc
