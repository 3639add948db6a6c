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
