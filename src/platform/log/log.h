#pragma once
// The game's log: information, error and exception lines to stderr and stuntcar.log; callable
// from any thread.
#include <fmt/format.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sc::Log {

enum class Level { Info, Error, Exception, Off };

// Lines go to stuntcar.log in dataDir from now on (until called, to stderr only). The log of
// the run before is kept as stuntcar.log.1; a log that reaches maxFileBytes takes its place.
constexpr size_t kMaxFileBytes = 8 << 20;
void Init(const std::filesystem::path& dataDir, size_t maxFileBytes = kMaxFileBytes);
void SetLevel(Level level);
// Parses "info", "error", "exception", "off"; false on anything else.
bool ParseLevel(std::string_view text, Level& out);

void Info(std::string_view line);
void Error(std::string_view line);
// A caught failure; the line carries the name of the object it happened on.
void Exception(std::string_view contextName, std::string_view what);

template <typename... A> void Info(fmt::format_string<A...> f, A&&... a) { Info(std::string_view(fmt::format(f, std::forward<A>(a)...))); }
template <typename... A> void Error(fmt::format_string<A...> f, A&&... a) { Error(std::string_view(fmt::format(f, std::forward<A>(a)...))); }

// Every line written since the newest engine began (or since ClearHistory), for scenario
// checks: each run sees its own lines. Safe from any thread; History() is a copy, since other
// threads may be appending.
bool HistoryContains(std::string_view substring);
std::vector<std::string> History();
void ClearHistory();

}  // namespace sc::Log
