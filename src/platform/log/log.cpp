#include "platform/log/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace sc::Log {
namespace {

// One mutex guards the history, the level and the sink list: lines may come from any thread.
struct State {
  State() {
    logger = std::make_shared<spdlog::logger>("stuntcar", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::info);
  }
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> logger;
  std::vector<std::string> history;
  Level level = Level::Info;
};

State& state() {
  static State s;
  return s;
}

constexpr size_t kHistoryMax = 20000;

void write(Level lvl, std::string_view line) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.history.size() >= kHistoryMax) s.history.erase(s.history.begin(), s.history.begin() + kHistoryMax / 2);
  s.history.emplace_back(line);
  if (lvl < s.level) return;
  switch (lvl) {
    case Level::Info: s.logger->info("{}", line); break;
    case Level::Error: s.logger->error("{}", line); break;
    default: s.logger->critical("{}", line); break;
  }
}

}  // namespace

void Init(const std::filesystem::path& dataDir) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  try {
    auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>((dataDir / "stuntcar.log").string(), false);
    file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    s.logger->sinks().push_back(file);
  } catch (const spdlog::spdlog_ex& e) {
    s.logger->error("cannot write the log file in {}: {}", dataDir.string(), e.what());
  }
}

void SetLevel(Level level) {
  std::lock_guard lock(state().mutex);
  state().level = level;
}

bool ParseLevel(std::string_view t, Level& out) {
  if (t == "info") out = Level::Info;
  else if (t == "error") out = Level::Error;
  else if (t == "exception") out = Level::Exception;
  else if (t == "off") out = Level::Off;
  else return false;
  return true;
}

void Info(std::string_view line) { write(Level::Info, line); }
void Error(std::string_view line) { write(Level::Error, line); }
void Exception(std::string_view contextName, std::string_view what) {
  write(Level::Exception, fmt::format("{} (on {})", what, contextName));
}

bool HistoryContains(std::string_view sub) {
  std::lock_guard lock(state().mutex);
  for (const auto& l : state().history)
    if (l.find(sub) != std::string::npos) return true;
  return false;
}
std::vector<std::string> History() {
  std::lock_guard lock(state().mutex);
  return state().history;
}
void ClearHistory() {
  std::lock_guard lock(state().mutex);
  state().history.clear();
}

}  // namespace sc::Log
