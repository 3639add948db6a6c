#pragma once
// A list of actions a control runs when something happens to it (a click, a new value).
// Actions are added at run time; each runs once per notice, in the order added. An action
// that throws is logged and the others still run.
#include "platform/log/log.h"

#include <exception>
#include <functional>
#include <vector>

namespace sc::ui {

template <class... Args>
class Event {
 public:
  void AddListener(std::function<void(Args...)> action) { actions_.push_back(std::move(action)); }
  void RemoveAllListeners() { actions_.clear(); }
  size_t listenerCount() const { return actions_.size(); }

  void Invoke(Args... args) const {
    auto actions = actions_;  // an action may add or remove actions
    for (const auto& a : actions) {
      try {
        a(args...);
      } catch (const std::exception& ex) {
        Log::Exception("ui event", ex.what());
      }
    }
  }

 private:
  std::vector<std::function<void(Args...)>> actions_;
};

}  // namespace sc::ui
