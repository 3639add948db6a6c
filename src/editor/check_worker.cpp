/*
 * Checks levels one at a time on a thread of its own, keeping just the newest request. A request
 * replaces the waiting text and callback, raises the generation and kills the running child; the
 * thread then takes the text, runs the child, reads its output to the end and posts the verdict to
 * the main thread's queue if the generation is still the same. What both threads touch is guarded
 * by one mutex, which is not held while the child runs.
 */
#include "editor/check_worker.h"

#include "platform/core/main_thread_queue.h"
#include "platform/files/files.h"
#include "platform/resources/resource_store.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace sc {

// The thread starts in the initialiser list, so `thread_` must stay the last member declared: Run
// uses the mutex, the flags and the paths at once.
CheckWorker::CheckWorker(std::shared_ptr<MainThreadQueue> queue, std::filesystem::path scratch,
                         std::filesystem::path binary)
    : queue_(std::move(queue)), scratch_(std::move(scratch)), binary_(std::move(binary)), thread_([this] { Run(); }) {}

CheckWorker::~CheckWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Killing the child closes its end of the pipe, which ends the read in Check; otherwise the
    // join would wait for the whole check.
    if (child_ > 0) kill(child_, SIGKILL);
  }
  wake_.notify_all();
  thread_.join();
}

void CheckWorker::Request(const LevelFile& level, std::function<void(const CheckVerdict&)> done) {
  std::string text = WriteLevelFile(level);
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(text);
    done_ = std::move(done);
    ++generation_;
    if (child_ > 0) kill(child_, SIGKILL);  // its level is out of date
  }
  wake_.notify_all();
}

bool CheckWorker::busy() const {
  std::lock_guard lock(mutex_);
  // Run clears the waiting text and sets `checking_` under one lock, so no gap between the two
  // reads as idle.
  return checking_ || pending_.has_value();
}

void CheckWorker::Run() {
  for (;;) {
    std::string text;
    unsigned generation = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || pending_; });
      if (stopping_) return;
      text = std::move(*pending_);
      pending_.reset();
      generation = generation_;
      checking_ = true;
    }
    CheckVerdict verdict = Check(text);
    std::lock_guard lock(mutex_);
    checking_ = false;
    if (stopping_) return;
    if (generation != generation_) continue;  // a newer level waits
    // The callback is copied under the lock, since a later request replaces `done_`.
    queue_->Post([done = done_, verdict] { done(verdict); });
  }
}

CheckVerdict CheckWorker::Check(const std::string& text) {
  CheckVerdict failed;
  const std::filesystem::path file = scratch_ / "editor-check.json";
  std::string why;
  if (!files::ReplaceAtomically(file, {text}, files::Sync::Cache, why)) {
    failed.text = "The check could not write " + file.string() + ": " + why;
    return failed;
  }
  int out[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copy made on its standard
  // output stays open there.
  if (pipe2(out, O_CLOEXEC) != 0) {
    failed.text = std::string("The check could not start: ") + std::strerror(errno);
    return failed;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string binary = binary_.string(), content = ResourceStore::ContentDir().string(), level = file.string();
  std::string checkFlag = "--check-level", contentFlag = "--content-dir";
  char* argv[] = {binary.data(), checkFlag.data(), level.data(), contentFlag.data(), content.data(), nullptr};
  pid_t pid = -1;
  int error = 0;
  {
    std::lock_guard lock(mutex_);
    // Spawned under the lock, so a request that comes now finds the child to stop.
    if (!stopping_) error = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ);
    if (pid > 0) child_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
  // While this process holds a write end, the read below would not see the end of the output.
  close(out[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  if (pid > 0) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex_);
    child_ = -1;
  }
  if (pid <= 0) {
    // No error code is left when stopping kept the child from being spawned, so ECHILD stands in.
    failed.text = std::string("The check could not start: ") + std::strerror(error ? error : ECHILD);
    return failed;
  }
  if (auto verdict = ParseVerdict(output)) return *verdict;
  failed.text = WIFSIGNALED(status) ? "The check was stopped" : "The check failed to run (see the log)";
  return failed;
}

}  // namespace sc
