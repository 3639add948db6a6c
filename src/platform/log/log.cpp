/*
 * Sends each log line to an in-memory history and, if its level passes, to a logger that writes to
 * stderr and, once Init succeeds, to a file. Info, Error and Exception all go through write, which
 * takes the lock of the one shared State. Code that already holds that lock must not log, since
 * the mutex isn't recursive.
 */
#include "platform/log/log.h"

#include "platform/log/append_file.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <mutex>

namespace sc::Log {
namespace {

// One mutex guards the history, the level and the sink list: lines may come from any thread.
struct State {
  State() {
    logger = std::make_shared<spdlog::logger>("stuntcar", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
    logger->set_level(spdlog::level::info);
    // Flushes after each line, so the last ones before a crash aren't left in a buffer.
    logger->flush_on(spdlog::level::info);
  }
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> logger;
  std::vector<std::string> history;
  Level level = Level::Info;
};

// stuntcar.log on a descriptor of our own opening, so a FIFO in its place is refused, not waited on.
class AppendSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit AppendSink(int fd) : fd_(fd) {}
  // The sink owns the descriptor it was given and closes it with itself.
  ~AppendSink() override { close(fd_); }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    // write() may take only part of a line: if 60 of 100 bytes go through, the next round starts
    // at byte 60.
    for (size_t done = 0; done < line.size();) {
      ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
      if (n <= 0) return;  // a full disk loses the line, not the game
      done += size_t(n);
    }
  }
  void flush_() override {}

 private:
  int fd_;
};

State& state() {
  static State s;
  return s;
}

constexpr size_t kHistoryMax = 20000;

void write(Level lvl, std::string_view line) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // Drops the oldest half at once: at 20000 lines the first 10000 go, so the costly shift comes
  // once per 10000 lines instead of on each one.
  if (s.history.size() >= kHistoryMax) s.history.erase(s.history.begin(), s.history.begin() + kHistoryMax / 2);
  s.history.emplace_back(line);
  // Relies on the order of Level: at Error, Info lines stop here, and at Off all do. They are
  // already in the history, so HistoryContains still finds them.
  if (lvl < s.level) return;
  switch (lvl) {
    // The line is passed as an argument, so braces in it aren't read as a format.
    case Level::Info: s.logger->info("{}", line); break;
    case Level::Error: s.logger->error("{}", line); break;
    default: s.logger->critical("{}", line); break;
  }
}

}  // namespace

void Init(const std::filesystem::path& dataDir) {
  const std::filesystem::path path = dataDir / "stuntcar.log";
  std::string why;
  int fd = OpenForAppend(path, why);
  if (fd < 0) {
    // Logged before the lock below is taken, as write locks the same mutex.
    Error("cannot write the log file {}: {}; logging to stderr only", path.string(), why);
    return;
  }
  auto file = std::make_shared<AppendSink>(fd);
  file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.logger->sinks().push_back(file);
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
