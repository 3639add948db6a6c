#pragma once
// How the game extends a platform piece: it adds an entry to the piece's Registry and keeps
// the Registration it gets back as a member. The entry stays while the Registration lives and
// goes when it is destroyed (with its owner) or Reset, so nothing outlives the object that
// made it and no test has to clean up after one.
//
// Main thread only. An entry that newest or Find hands out must not add or remove entries of
// its registry while it is used; ForEach allows it.
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sc {

class [[nodiscard]] Registration {
 public:
  Registration() = default;
  explicit Registration(std::function<void()> remove) : remove_(std::move(remove)) {}
  Registration(Registration&& other) noexcept : remove_(std::exchange(other.remove_, nullptr)) {}
  Registration& operator=(Registration&& other) noexcept {
    if (this != &other) {
      Reset();
      remove_ = std::exchange(other.remove_, nullptr);
    }
    return *this;
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration() { Reset(); }

  // Removes the entry now; later calls do nothing.
  void Reset() {
    if (auto remove = std::exchange(remove_, nullptr)) remove();
  }
  bool active() const { return static_cast<bool>(remove_); }

 private:
  std::function<void()> remove_;
};

// The entries of one extension point, oldest first. A Registration that outlives its
// registry removes nothing.
template <class T>
class Registry {
 public:
  Registration Add(T value) {
    int id = ++state_->lastId;
    state_->entries.push_back({id, std::make_shared<T>(std::move(value))});
    return Registration([weak = std::weak_ptr<State>(state_), id] {
      if (auto s = weak.lock()) std::erase_if(s->entries, [id](const Entry& e) { return e.id == id; });
    });
  }

  // The newest entry, nullptr when there is none.
  const T* newest() const { return state_->entries.empty() ? nullptr : state_->entries.back().value.get(); }
  // The newest entry for which pred holds, nullptr when there is none.
  template <class Pred>
  const T* Find(Pred pred) const {
    for (auto it = state_->entries.rbegin(); it != state_->entries.rend(); ++it)
      if (pred(*it->value)) return it->value.get();
    return nullptr;
  }
  // Calls fn with each entry, oldest first. An entry may add or remove entries while it runs:
  // those added wait for the next call, those removed are not called.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    std::shared_ptr<State> s = state_;
    const int last = s->lastId;
    for (int done = 0;;) {
      auto it = std::upper_bound(s->entries.begin(), s->entries.end(), done,
                                 [](int id, const Entry& e) { return id < e.id; });
      if (it == s->entries.end() || it->id > last) return;
      done = it->id;
      std::shared_ptr<const T> entry = it->value;  // alive while it runs, even if it removes itself
      fn(*entry);
    }
  }
  size_t size() const { return state_->entries.size(); }

 private:
  struct Entry {
    int id;  // ascending along entries
    std::shared_ptr<const T> value;
  };
  struct State {
    std::vector<Entry> entries;
    int lastId = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace sc
