#pragma once
// Operations that animation events call by name. A component registers its operations once,
// usually in Awake:
//   AnimationEvents::Register(*this, "PlaySFX", [this](float arg) { PlaySFX(AudioClipType(int(arg))); });
// An event whose clip names that object (its "target") and "call" then runs the operation with
// the event's "arg". Registrations end with their component.
#include "platform/core/object.h"

#include <functional>
#include <string>
#include <string_view>

namespace sc {

class AnimationEvents {
 public:
  static void Register(Component& owner, std::string name, std::function<void(float arg)> operation);
  // Runs every live operation named `name` registered by components of `target`; false when none.
  static bool Call(const GameObject& target, std::string_view name, float arg);
};

}  // namespace sc
