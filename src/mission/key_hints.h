#pragma once
// A panel's line of key hints in the names of the device in use: the keys after a key or the
// mouse, the pad's buttons after the pad, nothing on a touch screen. It follows the player
// switching devices and rebinding. Each hint names an action's bound keys or button, or fixed
// names for the menu keys, which are not rebindable; a hint whose action is unbound is left out.
#include "platform/core/object.h"

#include <string>
#include <string_view>
#include <vector>

namespace sc {

namespace ui {
class Text;
}

struct KeyHint {
  std::string_view what;      // "resume"
  std::string_view keysOf;    // the action whose keys it names, or
  std::string_view keys;      // the keys' own names
  std::string_view buttonOf;  // the action whose button it names, or
  std::string_view button;    // the button's own name
};

class KeyHints : public Component {
 public:
  ui::Text* text = nullptr;
  std::vector<KeyHint> hints;

  // The line for the device: "Esc / P resume    Arrows move".
  std::string Line(bool gamepad) const;
  void Update() override;
};

}  // namespace sc
