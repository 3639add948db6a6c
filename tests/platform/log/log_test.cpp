#include "platform/log/log.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace sc {
namespace {

TEST(Log, LinesReachTheFileAndAFifoInItsPlaceIsRefused) {
  testkit::TempDir good;
  Log::Init(good.path());
  Log::Info("first line in the file");
  std::ifstream in(good / "stuntcar.log");
  std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(text.find("[info] first line in the file"), std::string::npos) << text;

  // Opening a FIFO for writing waits for a reader: start-up would hang here.
  testkit::TempDir fifo;
  ASSERT_EQ(mkfifo((fifo / "stuntcar.log").c_str(), 0644), 0);
  Log::ClearHistory();
  Log::Init(fifo.path());
  EXPECT_TRUE(Log::HistoryContains("cannot write the log file " + (fifo / "stuntcar.log").string() +
                                   ": not a regular file"));
  Log::Info("still logging");
  EXPECT_TRUE(Log::HistoryContains("still logging"));
}

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each start keeps the run before as stuntcar.log.1, and a log that reaches its limit takes
// that place, so the log never grows past two limits however many runs it sees.
TEST(Log, TheLogOfTheRunBeforeIsKeptAndTheSizeCapped) {
  testkit::TempDir dir;
  std::ofstream(dir / "stuntcar.log") << "the run before\n";
  std::ofstream(dir / "stuntcar.log.1") << "the run before that\n";
  Log::Init(dir.path(), 2048);
  Log::Info("this run starts");
  EXPECT_EQ(readAll(dir / "stuntcar.log.1"), "the run before\n");
  EXPECT_NE(readAll(dir / "stuntcar.log").find("this run starts"), std::string::npos);
  EXPECT_EQ(readAll(dir / "stuntcar.log").find("the run before"), std::string::npos);

  for (int i = 0; i < 60; ++i) Log::Info("line {} of a long session, padded to about a hundred bytes .........", i);
  for (const char* name : {"stuntcar.log", "stuntcar.log.1"})
    EXPECT_LE(std::filesystem::file_size(dir / name), 2048u) << name;
  EXPECT_NE(readAll(dir / "stuntcar.log").find("line 59 of"), std::string::npos);
  EXPECT_EQ(readAll(dir / "stuntcar.log.1").find("this run starts"), std::string::npos) << "rotated again since";
}

// A link planted in the log's place is not followed: the file it points to stays as it was.
TEST(Log, ALinkInTheLogsPlaceIsRefused) {
  testkit::TempDir dir;
  std::ofstream(dir / "victim") << "theirs\n";
  std::filesystem::create_symlink(dir / "victim", dir / "stuntcar.log");
  Log::ClearHistory();
  Log::Init(dir.path());
  Log::Info("not in the victim");
  EXPECT_TRUE(Log::HistoryContains("cannot write the log file " + (dir / "stuntcar.log").string() +
                                   ": a symbolic link"));
  EXPECT_EQ(readAll(dir / "victim"), "theirs\n");
}

// Writers on several threads while another reads the history: every line arrives whole, each
// thread's lines in order, and a reader never sees the history shrink.
TEST(Log, LinesFromManyThreadsWhileAnotherReadsTheHistory) {
  Log::ClearHistory();
  Log::SetLevel(Log::Level::Off);  // history only; 8000 lines on stderr help no one
  constexpr int kThreads = 4, kPerThread = 2000;
  std::atomic<int> writing{kThreads};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) Log::Info("w{} {}", t, i);
      --writing;
    });
  size_t lastSize = 0, shrank = 0, reads = 0;
  while (writing > 0 || reads == 0) {
    std::vector<std::string> h = Log::History();
    if (h.size() < lastSize) ++shrank;
    lastSize = h.size();
    Log::HistoryContains("w0 1999");
    ++reads;
  }
  for (auto& w : writers) w.join();
  Log::SetLevel(Log::Level::Info);

  EXPECT_EQ(shrank, 0u);
  std::vector<std::string> h = Log::History();
  ASSERT_EQ(h.size(), size_t(kThreads * kPerThread));
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : h) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "w%d %d", &t, &i), 2) << line;
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    ASSERT_EQ(i, next[size_t(t)]++) << line;
  }
}

}  // namespace
}  // namespace sc
