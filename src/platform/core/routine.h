#pragma once
// Routine: a C++20 coroutine owned by a component, resumed by the engine once its wait is over.
//   Routine Blink() { while (true) { light->SetActive(!light->activeSelf()); co_await WaitForSeconds{0.5f}; } }
//   handle = StartRoutine(Blink());  ...  StopRoutine(handle);
#include <coroutine>
#include <functional>
#include <memory>

namespace sc {

class Component;

struct WaitForSeconds { float seconds; };          // game time: holds while timeScale is 0
struct WaitForSecondsRealtime { float seconds; };  // real time
struct WaitForEndOfFrame {};                       // after this frame's render
struct NextFrame {};                               // the routine step of the next frame
struct WaitUntil { std::function<bool()> condition; };  // checked once per frame

enum class WaitKind { None, Seconds, Realtime, EndOfFrame, NextFrame, Until };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double until = 0;       // game or real time to resume at
  long frame = 0;         // frame in which the wait began
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(WaitForSecondsRealtime w);
    std::suspend_always await_transform(WaitForEndOfFrame);
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitUntil w);
    std::exception_ptr error;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&&) = delete;
  ~Routine() { if (h_) h_.destroy(); }
  Handle release() { Handle h = h_; h_ = {}; return h; }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

struct RoutineState;

// What StartRoutine returns; empty once the routine has ended or been stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool running() const;
  explicit operator bool() const { return running(); }
  std::shared_ptr<RoutineState> lock() const { return state_.lock(); }

 private:
  std::weak_ptr<RoutineState> state_;
};

struct RoutineState {
  Component* owner = nullptr;
  Routine::Handle handle;
  bool stopped = false;
  bool running = false;  // inside resume(): a stop then waits for the step to end
  ~RoutineState() { if (handle) handle.destroy(); }
};

}  // namespace sc
