#include "platform/anim/animation_events.h"

#include "platform/core/engine.h"

#include <unordered_map>
#include <vector>

namespace sc {

namespace {

struct Operation {
  Ref<Component> owner;
  std::string name;
  std::function<void(float)> run;
};

// By the owner's object, the current engine's. Entries of destroyed components are dropped as
// they are met; the Ref tells them apart from a new component that took the same address.
struct Operations {
  std::unordered_map<const GameObject*, std::vector<Operation>> byObject;
};

std::unordered_map<const GameObject*, std::vector<Operation>>& operations() {
  return Engine::Current().Service<Operations>().byObject;
}

void Sweep() {
  auto& ops = operations();
  for (auto it = ops.begin(); it != ops.end();) {
    std::erase_if(it->second, [](const Operation& o) { return !o.owner; });
    it = it->second.empty() ? ops.erase(it) : std::next(it);
  }
}

}  // namespace

void AnimationEvents::Register(Component& owner, std::string name, std::function<void(float)> operation) {
  Sweep();
  operations()[owner.gameObject()].push_back({Ref<Component>(&owner), std::move(name), std::move(operation)});
}

bool AnimationEvents::Call(const GameObject& target, std::string_view name, float arg) {
  auto it = operations().find(&target);
  if (it == operations().end()) return false;
  // Copied first: an operation may register others or destroy its owner.
  std::vector<std::function<void(float)>> matching;
  for (const Operation& o : it->second)
    if (o.owner && o.name == name) matching.push_back(o.run);
  for (const auto& run : matching) run(arg);
  return !matching.empty();
}

}  // namespace sc
