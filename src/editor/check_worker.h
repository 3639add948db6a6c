#pragma once
// The level check for the editor, on a worker thread: each request writes the level to a
// scratch file and checks it in a child process of the game's own binary (`--check-level`; the
// check makes an engine of its own, which cannot share a process with the game's). A newer
// request stops the child of an older one, so only the latest level's verdict comes back, on
// the main thread.
#include "editor/check_verdict.h"
#include "levelfile/level_file.h"

#include <sys/types.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace sc {

class MainThreadQueue;

class CheckWorker {
 public:
  // `binary` is the game's; `scratch` a folder for the file.
  CheckWorker(std::shared_ptr<MainThreadQueue> queue, std::filesystem::path scratch, std::filesystem::path binary);
  ~CheckWorker();  // stops a running check
  CheckWorker(const CheckWorker&) = delete;
  CheckWorker& operator=(const CheckWorker&) = delete;

  // `done` runs on the main thread with the verdict, unless a later request came first.
  void Request(const LevelFile& level, std::function<void(const CheckVerdict&)> done);
  bool busy() const;

 private:
  void Run();
  CheckVerdict Check(const std::string& text);

  std::shared_ptr<MainThreadQueue> queue_;
  std::filesystem::path scratch_, binary_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::string> pending_;  // the level text waiting to be checked
  std::function<void(const CheckVerdict&)> done_;
  unsigned generation_ = 0;
  bool checking_ = false, stopping_ = false;
  pid_t child_ = -1;
  std::thread thread_;
};

}  // namespace sc
