#include "platform/device/device.h"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/log/log.h"

extern char** environ;

namespace sc {
namespace {

// The current engine's: a quit asked for in one run does not end the next.
struct State {
  std::string opener = "xdg-open";
  bool quitRequested = false;
  std::vector<pid_t> running;  // openers started and not yet reaped
  ~State() { reap(); }
  void reap() {
    std::erase_if(running, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  }
};

State& state() { return Engine::Current().Service<State>(); }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char c) {
           return p == (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
         });
}

// Why the address is refused, or nullptr when it may be opened.
const char* refusal(std::string_view address) {
  if (!startsWithNoCase(address, "http://") && !startsWithNoCase(address, "https://"))
    return "only http and https addresses are opened";
  if (address.ends_with("://")) return "no host";
  if (!std::all_of(address.begin(), address.end(), [](char c) { return c > ' ' && c < 0x7f; }))
    return "it contains spaces, control or non-ASCII characters";
  return nullptr;
}

// The refused address as it may appear in the log: one line, printable.
std::string printable(std::string_view address) {
  std::string out;
  for (char c : address.substr(0, 200)) {
    if (c > ' ' && c < 0x7f)
      out += c;
    else
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
  }
  return out;
}

}  // namespace

bool Device::OpenURL(std::string_view address) {
  if (const char* why = refusal(address)) {
    Log::Error("device: refusing to open '{}': {}", printable(address), why);
    return false;
  }
  State& s = state();
  // An opener can run a while (it may start the browser), so finished ones are reaped here.
  s.reap();
  std::string url(address);
  char* argv[] = {s.opener.data(), url.data(), nullptr};
  pid_t pid = 0;
  if (int error = posix_spawnp(&pid, s.opener.c_str(), nullptr, nullptr, argv, environ)) {
    Log::Error("device: cannot start {}: {}", s.opener, std::strerror(error));
    return false;
  }
  s.running.push_back(pid);
  Log::Info("device: opening {}", url);
  return true;
}

void Device::SetOpener(std::string program) { state().opener = std::move(program); }

void Device::Quit() { state().quitRequested = true; }
bool Device::QuitRequested() { return state().quitRequested; }
void Device::ResetQuit() { state().quitRequested = false; }

std::filesystem::path Device::ConfigHome() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && std::filesystem::path(config).is_absolute()) return config;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".config";
  return {};
}

}  // namespace sc
