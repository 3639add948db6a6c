#pragma once
// A panel tree for animator tests: Root (Animator, Receiver) with children built from names.
#include "platform/anim/animation_events.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

#include <string>
#include <utility>
#include <vector>

namespace sc::animtest {

// Records the animation events it receives, by operation name and argument.
struct Receiver : Component {
  std::vector<std::string> names;
  std::vector<std::pair<std::string, float>> calls;
  explicit Receiver(std::vector<std::string> n) : names(std::move(n)) {}
  void Awake() override {
    for (const std::string& n : names)
      AnimationEvents::Register(*this, n, [this, n](float arg) { calls.push_back({n, arg}); });
  }
  int Count(const std::string& name) const {
    int k = 0;
    for (const auto& c : calls) k += c.first == name;
    return k;
  }
};

// A UI object: RectTransform at `rest` and a CanvasGroup.
inline GameObject* Panel(const std::string& name, GameObject* parent, glm::vec2 rest = glm::vec2(0.f)) {
  GameObject* g = GameObject::Create(name, parent);
  g->AddComponent<ui::RectTransform>()->anchoredPosition = rest;
  g->AddComponent<ui::CanvasGroup>();
  return g;
}

struct Rig {
  GameObject* root = nullptr;
  Animator* animator = nullptr;
  Receiver* receiver = nullptr;
};

// `children` runs inside the build, before the animator binds.
template <class Children>
Rig MakeRig(std::shared_ptr<const AnimatorController> controller, std::vector<std::string> operations,
            Children children) {
  BuildScope scope;
  Rig r;
  r.root = GameObject::Create("Root");
  children(r.root);
  r.receiver = r.root->AddComponent<Receiver>(std::move(operations));
  r.animator = r.root->AddComponent<Animator>(std::move(controller));
  return r;
}

}  // namespace sc::animtest
