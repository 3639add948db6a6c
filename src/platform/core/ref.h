#pragma once
// Ref<T>: a reference that tests as absent once its target has been destroyed.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace sc {

// Thrown when code uses an absent Ref; the guarded sequences of the game catch exactly this.
class MissingReferenceError : public std::runtime_error {
 public:
  explicit MissingReferenceError(const std::string& what);
};

// Base of everything a Ref can point at: owns the life token that Refs observe.
class Object {
 public:
  Object() : life_(std::make_shared<char>(0)) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  std::weak_ptr<char> LifeToken() const { return life_; }

 protected:
  void EndLife() { life_.reset(); }

 private:
  std::shared_ptr<char> life_;
};

[[noreturn]] void ThrowMissing(const char* typeName);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = static_cast<const Object*>(p)->LifeToken();
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return checked(); }
  T& operator*() const { return *checked(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() { *this = Ref(); }

 private:
  T* checked() const {
    T* p = get();
    if (!p) ThrowMissing(typeid(T).name());
    return p;
  }
  T* ptr_ = nullptr;
  std::weak_ptr<char> life_;
};

}  // namespace sc
