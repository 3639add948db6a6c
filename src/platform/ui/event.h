#pragma once
// A list of actions a control runs when something happens to it (a click, a new value).
// Scene listeners are the bindings a scene builder makes (AddSceneListener, and only that);
// they belong to the scene and stay for the control's life. Run-time listeners are what code
// subscribes while the game runs (AddListener); RemoveAllListeners takes only those away. Each
// action runs once per notice, in the order added, whichever kind it is. An action that throws
// is reported (Engine::CallbackFailed) and the others still run.
#include "platform/core/engine.h"
#include "platform/core/ref.h"

#include <concepts>
#include <exception>
#include <functional>
#include <vector>

namespace sc::ui {

template <class... Args>
class Event {
 public:
  void AddSceneListener(std::function<void(Args...)> action) { actions_.push_back({std::move(action), true}); }
  // A member of `target` (button->onClick.AddSceneListener(*garage, &GaragePanel::NextCar)): it
  // is skipped once the target is destroyed, so a control that outlives it calls nothing.
  template <class T, class C, class R>
    requires std::derived_from<T, C>
  void AddSceneListener(T& target, R (C::*member)(Args...)) {
    AddSceneListener([target = Ref<T>(&target), member](Args... args) {
      if (T* t = target.get()) (t->*member)(args...);
    });
  }
  void AddListener(std::function<void(Args...)> action) { actions_.push_back({std::move(action), false}); }
  void RemoveAllListeners() {
    std::erase_if(actions_, [](const Entry& e) { return !e.scene; });
  }
  size_t listenerCount() const { return actions_.size(); }

  void Invoke(Args... args) const {
    auto actions = actions_;  // an action may add or remove actions
    for (const auto& a : actions) {
      try {
        a.action(args...);
      } catch (const std::exception& ex) {
        Engine::CallbackFailed("ui event", ex.what());
      }
    }
  }

 private:
  struct Entry {
    std::function<void(Args...)> action;
    bool scene;
  };
  std::vector<Entry> actions_;
};

}  // namespace sc::ui
