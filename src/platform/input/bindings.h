#pragma once
// The player's key and gamepad-button bindings: a table of the bindable inputs, each held by up
// to two keys (SDL scancodes) and one gamepad button (SDL game-controller buttons); -1 is
// unbound. Gamepad axes (triggers, left stick) and the menu keys are fixed, not in the table.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

struct Binding {
  std::string_view action;  // one of the names in `inputs`
  std::string_view label;   // what the settings panel and the hints call it
  std::array<int, 2> keys{-1, -1};
  int button = -1;
  friend bool operator==(const Binding&, const Binding&) = default;
};

class Bindings {
 public:
  static constexpr int kUnbound = -1;

  Bindings();  // the defaults
  const std::vector<Binding>& table() const { return table_; }
  const Binding* Find(std::string_view action) const;
  // The action a key or button holds; empty when none.
  std::string_view ActionOfKey(int scancode) const;
  std::string_view ActionOfButton(int button) const;

  // Binds the key to the action's slot (0 or 1). Refused, with nothing changed, when another
  // action holds the key or the key is kept for the game (F11 fullscreen, F12 screenshots);
  // the reason is returned ("" when bound). Binding a key the action already holds elsewhere
  // moves it.
  std::string BindKey(std::string_view action, int slot, int scancode);
  std::string BindButton(std::string_view action, int button);
  void UnbindKey(std::string_view action, int slot);
  void UnbindButton(std::string_view action);
  void Reset() { table_ = Bindings().table_; }

  // "W", "Left Shift", "Right Trigger"... as the player reads them.
  static std::string KeyName(int scancode);
  static std::string ButtonName(int button);
  // The keys of an action, as "W / Up"; "unbound" when it has none.
  std::string KeysText(std::string_view action) const;

  friend bool operator==(const Bindings&, const Bindings&) = default;

 private:
  Binding* FindMutable(std::string_view action);
  std::vector<Binding> table_;
};

}  // namespace sc
