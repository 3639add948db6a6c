/*
 * Starts a child process with its output sent to a file, then polls until it exits or its time
 * runs out. The pid from Spawn goes to WaitFor, which also reaps it.
 */
#include "testkit/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace sc::testkit {

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::filesystem::path& output) {
  std::vector<std::string> envStrings(env);
  for (char** e = environ; *e; ++e) {
    // Without the '=', an override of PATHS would also drop the inherited PATH.
    std::string_view name(*e, std::strcspn(*e, "=") + 1);  // with its '='
    bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& s) { return s.starts_with(name); });
    if (!replaced) envStrings.emplace_back(*e);
  }
  std::vector<char*> args, envs;
  // These pointers borrow from argv and envStrings, so neither may change before the spawn.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : envStrings) envs.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envs.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open: stderr then shares stdout's file offset, and neither stream overwrites
  // the other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  bool ok = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envs.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return ok ? pid : -1;
}

int WaitFor(pid_t pid, std::chrono::seconds limit) {
  using namespace std::chrono_literals;
  auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      // A killed child stays a zombie until it is reaped.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(20ms);
  }
  // Death by a signal gives -1 too, the same as a timeout.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace sc::testkit
