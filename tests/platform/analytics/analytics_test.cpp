/*
 * Checks that the analytics service writes events as JSON lines to a file while keeping a bounded
 * list of them in memory. The list belongs to the current engine, so replacing the engine stands
 * for a new run, while the file in the data directory carries on. Open connects the service to
 * that directory and has to be called again in a new run. The tests read the file back, count log
 * lines and put obstacles in the file's place to see that events still reach the list and the log
 * when writing fails.
 */
#include "platform/analytics/analytics.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "testkit/testkit.h"

namespace sc {
namespace {
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty list, so a missing file shows up as a wrong count
// and not as an error of its own.
std::vector<std::string> lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Milliseconds since the epoch by the system clock, to be compared with the "t" field of a written
// event.
long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Counts matching log lines, not matches: a line that holds the text twice still counts once.
int logLinesContaining(std::string_view text) {
  const auto& h = Log::History();
  return int(
      std::count_if(h.begin(), h.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::ClearHistory(); }
  testkit::TempDir temp;
  // The data directory is only named here and not created, so the plain tests also rely on Open to
  // make it. The engine is declared last and so ends first, before the directory.
  fs::path root = temp.path(), dataDir = root / "data";
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();  // a run: the service is its
};

// The file keeps every run's events; the list of what was logged is the run's own.
TEST_F(AnalyticsTest, EachEventIsOneJsonLineAppendedAcrossRuns) {
  AnalyticsService::Open(dataDir);
  long long before = nowMs();
  AnalyticsService::LogEvent("LevelStart");
  // The old engine is ended before the next is made. A plain assignment of a new one would build
  // it while the old still existed, and two runs would overlap.
  engine.reset();
  engine = std::make_unique<Engine>();
  EXPECT_FALSE(AnalyticsService::WasLogged("LevelStart")) << "the last run's event";
  // An event logged before Open is kept in the run's list but doesn't reach the file, which is why
  // the file ends up with two lines although three events were logged.
  AnalyticsService::LogEvent("BeforeOpen");
  AnalyticsService::Open(dataDir);
  AnalyticsService::LogEvent("LevelComplete");
  long long after = nowMs();

  auto written = lines(dataDir / "analytics.jsonl");
  ASSERT_EQ(written.size(), 2u);
  EXPECT_TRUE(written[0].starts_with(R"({"t":)")) << written[0];
  EXPECT_TRUE(written[0].ends_with(R"(,"event":"LevelStart"})")) << written[0];
  for (const auto& l : written) {
    // The stamp has to lie between the clock readings taken around the calls, which also settles
    // that it is in milliseconds.
    long long t = nlohmann::json::parse(l).at("t").get<long long>();
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);
  }
  EXPECT_EQ(nlohmann::json::parse(written[1]).at("event"), "LevelComplete");
  EXPECT_TRUE(Log::HistoryContains("analytics: LevelComplete"));
  EXPECT_EQ(AnalyticsService::Events(), (std::vector<std::string>{"BeforeOpen", "LevelComplete"}));
  // Lookups go by the whole name; the common start of two logged names is not enough.
  EXPECT_FALSE(AnalyticsService::WasLogged("Level"));
}

TEST_F(AnalyticsTest, NamesAreEscapedSoEveryLineStaysValidJson) {
  AnalyticsService::Open(dataDir);
  // Some literals are split because a hex escape takes in all the hex digits that follow: the b of
  // "byte" would otherwise become part of \xff.
  const std::string names[] = {R"(say "hi")",
                               "back\\slash",
                               "two\nlines",
                               "caf\xc3\xa9",
                               "bad\xff"
                               "byte",
                               ""};
  for (const auto& n : names) AnalyticsService::LogEvent(n);
  auto written = lines(dataDir / "analytics.jsonl");
  // A newline written unescaped would break its event over two lines and make this count too high.
  ASSERT_EQ(written.size(), std::size(names));
  for (size_t i = 0; i < written.size(); ++i) {
    std::string event = nlohmann::json::parse(written[i]).at("event");
    EXPECT_EQ(event, i == 4 ? "bad\xef\xbf\xbd"
                              "byte"
                            : names[i]);  // invalid UTF-8 becomes U+FFFD
  }
}

// A FIFO or a device in the file's place is refused at once (a FIFO would block start-up
// forever); a regular file that stops taking lines is reported at the first failed write.
TEST_F(AnalyticsTest, WriteFailuresAreLoggedOnceAndTheEventsKept) {
  // A case's make function puts the obstacle in place and may point dataDir somewhere else. The
  // why text is the reason expected in the log.
  struct Case {
    const char* name;
    void (*make)(const fs::path& root, fs::path& dataDir);
    const char* why;
  } cases[] = {
      {"dir under a regular file",
       [](const fs::path& root, fs::path& dataDir) {
         std::ofstream(root / "file") << "x";
         dataDir = root / "file" / "stuntcar";
       },
       "Not a directory"},
      {"a link planted in its place",
       [](const fs::path& root, fs::path& dataDir) {
         fs::create_directories(dataDir);
         std::ofstream(root / "victim") << "theirs\n";
         fs::create_symlink(root / "victim", dataDir / "analytics.jsonl");
       },
       "a symbolic link"},
      {"a FIFO in its place",
       [](const fs::path&, fs::path& dataDir) {
         fs::create_directories(dataDir);
         ASSERT_EQ(mkfifo((dataDir / "analytics.jsonl").c_str(), 0644), 0);
       },
       "not a regular file"},
      {"the file size limit reached",
       [](const fs::path&, fs::path& dataDir) {
         fs::create_directories(dataDir);
         std::ofstream(dataDir / "analytics.jsonl");
       },
       "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The regular file goes first because the first case leaves dataDir pointing beneath it.
    // Removing a directory that holds a link removes the link and not its target, so the victim
    // file is still there for the last check.
    fs::remove_all(root / "file");
    fs::remove_all(dataDir);
    dataDir = root / "data";
    c.make(root, dataDir);
    Log::ClearHistory();
    AnalyticsService::Open(dataDir);
    // The size limit can't be set up by make, since it has to come after Open: the file opens
    // normally and the first write is what fails.
    const bool limit = std::string_view(c.why) == "File too large";
    rlimit saved{};
    if (limit) {
      // Writes past the limit fail with EFBIG instead of raising SIGXFSZ.
      signal(SIGXFSZ, SIG_IGN);
      getrlimit(RLIMIT_FSIZE, &saved);
      // Only the soft limit drops to 0. The hard limit stays as it was, so the process may raise
      // the soft one again afterwards.
      rlimit none = saved;
      none.rlim_cur = 0;
      setrlimit(RLIMIT_FSIZE, &none);
    }
    // Five events against a broken file: the write failure is reported once, yet all five are
    // still logged and remembered.
    for (int i = 0; i < 5; ++i) AnalyticsService::LogEvent("CarBought");
    // The limit covers the whole process, so it is lifted before the checks to let other files be
    // written again.
    if (limit) setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(logLinesContaining("analytics: cannot write"), 1);
    EXPECT_EQ(logLinesContaining(c.why), 1);
    EXPECT_EQ(logLinesContaining("analytics: CarBought"), 5);
    EXPECT_TRUE(AnalyticsService::WasLogged("CarBought"));
  }
  EXPECT_EQ(lines(root / "victim"), std::vector<std::string>{"theirs"});
}

TEST_F(AnalyticsTest, ALongSessionKeepsItsNewestEventsInMemoryAndAllOnFile) {
  constexpr size_t kMax = AnalyticsService::kMaxEvents;
  AnalyticsService::Open(dataDir);
  // Events are logged as well as stored, so the log is turned off for this long loop and back on
  // after it.
  Log::SetLevel(Log::Level::Off);
  for (size_t i = 0; i < 2 * kMax; ++i) AnalyticsService::LogEvent(fmt::format("e{}", i));
  Log::SetLevel(Log::Level::Info);
  // Twice the maximum is logged, so the list has to drop old entries. The checks leave open how
  // many go at a time, but the newest half of the maximum must remain: with a maximum of 1000,
  // e1500 to e1999. The file keeps all 2000.
  EXPECT_LE(AnalyticsService::Events().size(), kMax);
  EXPECT_EQ(AnalyticsService::Events().back(), fmt::format("e{}", 2 * kMax - 1));
  EXPECT_TRUE(AnalyticsService::WasLogged(fmt::format("e{}", 2 * kMax - kMax / 2)));
  EXPECT_FALSE(AnalyticsService::WasLogged("e0"));
  EXPECT_EQ(lines(dataDir / "analytics.jsonl").size(), 2 * kMax);
}

}  // namespace
}  // namespace sc
