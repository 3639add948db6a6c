#pragma once
// Work handed to the main thread from any other thread (SDK callbacks, worker results).
// Workers keep the queue by shared_ptr, so a post that arrives after the engine is gone is
// dropped instead of touching freed memory.
#include <functional>
#include <mutex>
#include <vector>

namespace sc {

class MainThreadQueue {
 public:
  // Any thread. The task runs on the main thread at the next drain point of a frame.
  void Post(std::function<void()> task);
  // Main thread only. Runs what was posted before the call; tasks posted while it runs wait for
  // the next drain, so a task that posts again cannot starve the frame.
  void Drain();
  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
};

}  // namespace sc
