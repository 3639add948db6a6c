/*
 * Collects tasks from any thread under a lock and runs them in posting order on the draining
 * thread.
 */
#include "platform/core/main_thread_queue.h"

#include "platform/core/engine.h"

#include <exception>

namespace sc {

void MainThreadQueue::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

void MainThreadQueue::Drain() {
  std::vector<std::function<void()>> now;
  {
    std::lock_guard lock(mutex_);
    // Emptied under the lock but run outside it, so a task can post without deadlocking.
    now.swap(tasks_);
  }
  for (auto& t : now) {
    try {
      t();
    } catch (const std::exception& ex) {
      Engine::CallbackFailed("MainThreadQueue", ex.what());
    }
  }
}

size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace sc
