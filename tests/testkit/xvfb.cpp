#include "testkit/xvfb.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace sc::testkit {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Socket(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }
std::string Lock(int n) { return "/tmp/.X" + std::to_string(n) + "-lock"; }

// The pid written in a display's lock file, 0 if there is none.
pid_t LockOwner(int n) {
  std::ifstream in(Lock(n));
  pid_t pid = 0;
  in >> pid;
  return pid;
}

#if defined(__SANITIZE_ADDRESS__)
// "LD_PRELOAD=..." that keeps Mesa's software driver loaded in a child built with the
// sanitizers. Mesa unloads it at exit, before the leak check runs; its blocks then look leaked
// and, from a library that is gone, can't be suppressed by name. The sanitizer runtime must come
// first. Empty where the two are not found side by side (Debian's layout).
std::string KeepGlDriverLoaded() {
  std::string runtime;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("/libasan.so") == std::string_view::npos) return 0;
        *static_cast<std::string*>(out) = name;
        return 1;
      },
      &runtime);
  if (runtime.empty()) return {};
  fs::path driver = fs::path(runtime).parent_path() / "dri" / "swrast_dri.so";
  if (!fs::exists(driver)) return {};
  return "LD_PRELOAD=" + runtime + " " + driver.string();
}
#endif

}  // namespace

// The first display number with neither a lock file nor a socket. Another process may take the
// same number between the look and the start; our server then exits at once and the next
// number is tried.
Xvfb::Xvfb(std::string screen) : screen_(std::move(screen) + "x24") {
  for (int n = 120; n < 200 && !ok() && why_.empty(); ++n) {
    if (fs::exists(Lock(n)) || fs::exists(Socket(n))) continue;
    Start(n);
  }
  if (!ok() && why_.empty()) why_ = "no free display number in :120..:199";
}

Xvfb::~Xvfb() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    const auto& [name, value] = *it;
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

void Xvfb::Start(int n) {
  std::string display = std::string(":").append(std::to_string(n));  // `":" + ...` trips a GCC 12 false warning
  const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", screen_.c_str(), "-nolisten", "tcp", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) {
    why_ = "Xvfb is not installed";
    return;
  }
  auto end = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;  // lost the number to another server
    // The socket alone may be the winner's, seen before our server noticed and quit.
    if (fs::exists(Socket(n)) && LockOwner(n) == pid) {
      pid_ = pid;
      display_ = display;
      return;
    }
    std::this_thread::sleep_for(20ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  why_ = "Xvfb did not start within 10 s";
}

std::vector<std::string> Xvfb::Environment() const {
  std::vector<std::string> env = {"DISPLAY=" + display_, "LIBGL_ALWAYS_SOFTWARE=1", "SDL_VIDEODRIVER=x11"};
#if defined(__SANITIZE_ADDRESS__)
  if (std::string preload = KeepGlDriverLoaded(); !preload.empty()) env.push_back(preload);
#endif
  return env;
}

void Xvfb::Apply() {
  for (const std::string& line : Environment()) {
    size_t eq = line.find('=');
    std::string name = line.substr(0, eq);
    if (name == "LD_PRELOAD") continue;  // for children only: this process has its libraries
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), line.c_str() + eq + 1, 1);
  }
}

}  // namespace sc::testkit
