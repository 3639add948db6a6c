#include "platform/log/log.h"

#include "platform/files/files.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace sc::Log {
namespace {

class AppendSink;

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
  std::shared_ptr<AppendSink> file;
  std::vector<std::string> history;
  Level level = Level::Info;
};

// The file before this one, kept beside it.
std::filesystem::path previousOf(const std::filesystem::path& file) { return file.string() + ".1"; }

// Moves a regular file aside as the previous log; a link or anything else stays where it is
// (and is then refused for writing).
void rotate(const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    ::rename(file.c_str(), previousOf(file).c_str());
}

// stuntcar.log on a descriptor of our own opening, so a FIFO or link in its place is refused,
// not waited on or followed. When it reaches its size limit it becomes the previous log and a
// new one starts: a long session costs at most two limits of disk.
class AppendSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  AppendSink(int fd, std::filesystem::path file, size_t maxBytes)
      : fd_(fd), file_(std::move(file)), maxBytes_(maxBytes) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0) size_ = size_t(st.st_size);
  }
  ~AppendSink() override {
    if (fd_ >= 0) close(fd_);
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    if (fd_ >= 0 && size_ > 0 && size_ + line.size() > maxBytes_) {
      close(fd_);
      rotate(file_);
      std::string why;
      fd_ = files::OpenForAppend(file_, why);
      size_ = 0;
    }
    if (fd_ < 0) return;
    for (size_t done = 0; done < line.size();) {
      ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
      if (n <= 0) return;  // a full disk loses the line, not the game
      done += size_t(n);
      size_ += size_t(n);
    }
  }
  void flush_() override {}

 private:
  int fd_;
  std::filesystem::path file_;
  size_t maxBytes_;
  size_t size_ = 0;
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

void Init(const std::filesystem::path& dataDir, size_t maxFileBytes) {
  const std::filesystem::path path = dataDir / "stuntcar.log";
  State& s = state();
  {
    std::lock_guard lock(s.mutex);
    auto& sinks = s.logger->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), s.file), sinks.end());
    s.file.reset();
  }
  rotate(path);
  std::string why;
  int fd = files::OpenForAppend(path, why);
  if (fd < 0) {
    Error("cannot write the log file {}: {}; logging to stderr only", path.string(), why);
    return;
  }
  auto file = std::make_shared<AppendSink>(fd, path, maxFileBytes);
  file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
  std::lock_guard lock(s.mutex);
  s.file = file;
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
