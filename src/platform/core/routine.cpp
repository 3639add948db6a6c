/*
 * Records in the promise what each co_await of a Routine waits for, then suspends; nothing here
 * resumes it, so whoever does must read wait and error.
 */
#include "platform/core/routine.h"

#include "platform/core/time.h"

namespace sc {

void Routine::promise_type::unhandled_exception() { error = std::current_exception(); }

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
  // The deadline is absolute: at game time 10, WaitForSeconds{0.5f} stores 10.5.
  wait = {WaitKind::Seconds, Time::time() + w.seconds, Time::frameCount(), {}};
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  wait = {WaitKind::Realtime, Time::unscaledTime() + w.seconds, Time::frameCount(), {}};
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForEndOfFrame) {
  wait = {WaitKind::EndOfFrame, 0, Time::frameCount(), {}};
  return {};
}
std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = {WaitKind::NextFrame, 0, Time::frameCount(), {}};
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
  wait = {WaitKind::Until, 0, Time::frameCount(), std::move(w.condition)};
  return {};
}

bool RoutineHandle::running() const {
  auto s = state_.lock();
  // A stopped state can still be held elsewhere, so a live pointer alone doesn't mean running.
  return s && !s->stopped;
}

}  // namespace sc
