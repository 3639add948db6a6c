#include "platform/analytics/analytics.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/files/files.h"
#include "platform/log/log.h"

namespace sc {
namespace fs = std::filesystem;
namespace {

struct State {
  fs::path file;
  int fd = -1;
  bool failureLogged = false;  // once per Open, so a full disk can't flood the log
  std::vector<std::string> events;
  ~State() {
    if (fd >= 0) close(fd);
  }
};

// The current engine's: each run has its own file and its own list of events.
State& state() { return Engine::Current().Service<State>(); }

void reportFailure(std::string_view why) {
  State& s = state();
  if (s.failureLogged) return;
  s.failureLogged = true;
  Log::Error("analytics: cannot write {}: {}; events are kept in memory only", s.file.string(), why);
}

}  // namespace

void AnalyticsService::Open(const fs::path& dataDir) {
  State& s = state();
  if (s.fd >= 0) close(s.fd);
  s.failureLogged = false;
  s.file = dataDir / "analytics.jsonl";
  std::error_code ec;
  files::CreatePrivateDirs(dataDir, ec);
  // Appending makes each line's single write land whole at the end, even with two games running.
  std::string why;
  s.fd = files::OpenForAppend(s.file, why);
  if (s.fd < 0) reportFailure(why);
}

void AnalyticsService::LogEvent(std::string_view name) {
  State& s = state();
  if (s.events.size() >= kMaxEvents) s.events.erase(s.events.begin(), s.events.begin() + kMaxEvents / 2);
  s.events.emplace_back(name);
  Log::Info("analytics: {}", name);
  if (s.fd < 0) return;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  std::string event = nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string line = fmt::format("{{\"t\":{},\"event\":{}}}\n", ms.count(), event);
  ssize_t written = write(s.fd, line.data(), line.size());
  if (written != ssize_t(line.size())) reportFailure(std::strerror(written < 0 ? errno : ENOSPC));
}

bool AnalyticsService::WasLogged(std::string_view name) {
  const auto& e = state().events;
  return std::find(e.begin(), e.end(), name) != e.end();
}

const std::vector<std::string>& AnalyticsService::Events() { return state().events; }

}  // namespace sc
