#pragma once
// Custom events: each is appended to analytics.jsonl in the data dir as one line,
// {"t":<unix ms>,"event":"<name>"}, written straight to the file so a crash loses none.
// The service is the current engine's: it starts closed, with no events, in each run.
// Main thread only.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

class AnalyticsService {
 public:
  static void Open(const std::filesystem::path& dataDir);
  // Also logs "analytics: <name>". Before Open, or when the file can't be written (logged
  // once), the event is only kept in memory.
  static void LogEvent(std::string_view name);

  // The events logged this run, oldest first, for scenario checks. A full list drops its
  // older half, so a long session keeps its newest events only.
  static constexpr size_t kMaxEvents = 10000;
  static bool WasLogged(std::string_view name);
  static const std::vector<std::string>& Events();
};

}  // namespace sc
