#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace sc {
namespace {

// Posts from several threads while frames run: every task runs once, on the main thread, and
// each thread's tasks keep their order.
TEST(MainThreadQueue, PostsFromManyThreadsRunOnceEachOnTheMainThreadInOrder) {
  testkit::World world;
  constexpr int kThreads = 4, kPerThread = 2000;
  const auto mainId = std::this_thread::get_id();
  std::vector<std::vector<int>> seen(kThreads);  // touched only on the main thread
  std::atomic<int> offMain{0};
  std::atomic<int> started{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      ++started;
      for (int i = 0; i < kPerThread; ++i)
        world.engine().Post([&, t, i] {
          if (std::this_thread::get_id() != mainId) ++offMain;
          seen[t].push_back(i);
        });
    });
  // Frames run while the workers post; join only once they are done.
  while (started < kThreads) world.Frames(1);
  for (int f = 0; f < 50; ++f) world.Frames(1);
  for (auto& w : workers) w.join();
  world.Frames(1);

  EXPECT_EQ(offMain, 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), size_t(kPerThread)) << "thread " << t;
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
  }
  EXPECT_EQ(world.engine().mainThreadQueue()->pending(), 0u);
}

TEST(MainThreadQueue, ATaskPostedWhileDrainingRunsNextFrameAndAThrowingTaskIsContained) {
  testkit::World world;
  int ran = 0;
  world.engine().Post([&] { throw std::runtime_error("boom"); });
  world.engine().Post([&] {
    ++ran;
    world.engine().Post([&] { ++ran; });
  });
  {
    testkit::ExpectComponentException boom(world, "boom");
    world.Frames(1);
  }
  EXPECT_EQ(ran, 1);
  world.Frames(1);
  EXPECT_EQ(ran, 2);
}

TEST(MainThreadQueue, APostAfterTheEngineIsGoneIsDropped) {
  std::shared_ptr<MainThreadQueue> q;
  {
    testkit::World world;
    q = world.engine().mainThreadQueue();
  }
  bool ran = false;
  q->Post([&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_EQ(q->pending(), 1u);
}

}  // namespace
}  // namespace sc
