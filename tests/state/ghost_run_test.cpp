// The ghost file survives kills and refuses damaged or foreign files; a run replays between
// its samples.
#include "platform/log/log.h"
#include "state/ghost_run.h"
#include "testkit/testkit.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace sc {
namespace {
namespace fs = std::filesystem;

// A car driving along +z at `speed` m/s with its wheels turning, for `seconds`.
GhostRun Straight(float speed, float seconds, std::string car = "car_0") {
  GhostRun run;
  run.car = std::move(car);
  for (int k = 0; k * run.interval <= seconds; ++k) {
    float t = static_cast<float>(k) * run.interval;
    GhostSample s;
    s.body.position = {0.f, 0.5f, speed * t};
    s.body.rotation = glm::angleAxis(0.01f * t, glm::vec3(0, 1, 0));
    for (int w = 0; w < 4; ++w) {
      s.wheels[w].position = {w % 2 ? 0.8f : -0.8f, 0.3f, w < 2 ? 1.2f : -1.2f};
      s.wheels[w].rotation = glm::angleAxis(0.3f * static_cast<float>(k), glm::vec3(1, 0, 0));
    }
    run.samples.push_back(s);
  }
  return run;
}

class GhostFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::ClearHistory(); }
  fs::path file() const { return dir_ / "ghost_3.bin"; }
  testkit::TempDir temp_;
  fs::path dir_ = temp_.path();
};

TEST_F(GhostFileTest, SavedRunLoadsBackSampleForSample) {
  GhostRun run = Straight(20.f, 4.f, "car_2");
  ASSERT_TRUE(ghost_file::Save(file(), 3, run));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "no temporary left";
  auto loaded = ghost_file::Load(file(), 3);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->car, "car_2");
  ASSERT_EQ(loaded->samples.size(), run.samples.size());
  for (size_t k = 0; k < run.samples.size(); k += 17) {
    EXPECT_EQ(loaded->samples[k].body.position, run.samples[k].body.position);
    EXPECT_NEAR(glm::dot(loaded->samples[k].wheels[3].rotation, run.samples[k].wheels[3].rotation), 1.f, 1e-6f);
  }
  // A minute of driving stays well under a megabyte.
  EXPECT_LT(ghost_file::Encode(3, Straight(30.f, 60.f)).size(), 300'000u);
}

TEST_F(GhostFileTest, NoFileIsNoGhostAndNoComplaint) {
  EXPECT_FALSE(ghost_file::Load(file(), 3));
  EXPECT_FALSE(ghost_file::Load({}, 3));
  EXPECT_FALSE(Log::HistoryContains("ghost:"));
}

// Each damage is refused with a line naming the file and what is wrong.
TEST_F(GhostFileTest, DamagedOrForeignFilesAreIgnoredWithALogLine) {
  const std::vector<uint8_t> good = ghost_file::Encode(3, Straight(20.f, 2.f));
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* why;
  };
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, "no magic"},
      {"another format", [](auto& b) { b[0] = 'P'; }, "no magic"},
      {"cut short", [](auto& b) { b.resize(b.size() / 2); }, "checksum"},
      {"one bit flipped", [](auto& b) { b[b.size() / 2] ^= 0x10; }, "checksum"},
      {"a later version", [](auto& b) { b[8] = 2; }, "version 2"},
      {"empty header only", [](auto& b) { b.resize(12); }, "too short"},
  };
  for (const Case& c : cases) {
    Log::ClearHistory();
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    std::ofstream(file(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_FALSE(ghost_file::Load(file(), 3)) << c.name;
    EXPECT_TRUE(Log::HistoryContains(file().string() + " is ignored")) << c.name;
    EXPECT_TRUE(Log::HistoryContains(c.why)) << c.name;
  }
  // Another level's ghost, copied over this one's, is foreign.
  Log::ClearHistory();
  ASSERT_TRUE(ghost_file::Save(file(), 4, Straight(20.f, 2.f)));
  EXPECT_FALSE(ghost_file::Load(file(), 3));
  EXPECT_TRUE(Log::HistoryContains("made for level 5, not 4"));
}

// Links planted where the ghost or its temporary goes are replaced, never written through.
TEST_F(GhostFileTest, ALinkInTheDataDirIsNotWrittenThrough) {
  std::ofstream(dir_ / "victim") << "theirs";
  fs::create_symlink(dir_ / "victim", fs::path(file()) += ".tmp");
  fs::create_symlink(dir_ / "victim", file());
  ASSERT_TRUE(ghost_file::Save(file(), 3, Straight(20.f, 2.f)));
  EXPECT_TRUE(ghost_file::Load(file(), 3));
  EXPECT_FALSE(fs::is_symlink(file()));
  std::ifstream victim(dir_ / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "theirs");
}

TEST(GhostRun, PlaysBetweenSamplesAndHoldsAtTheEnds) {
  GhostRun run = Straight(30.f, 1.f);
  float half = run.interval * 10.5f;
  EXPECT_NEAR(run.At(half).body.position.z, 30.f * half, 1e-4f);
  EXPECT_EQ(run.At(-1.f).body.position, run.samples.front().body.position);
  EXPECT_EQ(run.At(run.duration() + 5.f).body.position, run.samples.back().body.position);
  EXPECT_NEAR(run.duration(), run.interval * static_cast<float>(run.samples.size() - 1), 1e-6f);
  EXPECT_EQ(GhostRun{}.At(1.f).body.position, glm::vec3(0.f));
}

// A player killed while a new best's ghost is written keeps a whole ghost: the old one or
// the new one, never a mix or a stub.
TEST_F(GhostFileTest, AKillWhileSavingLeavesAWholeGhost) {
  const GhostRun slow = Straight(20.f, 30.f), fast = Straight(25.f, 24.f);
  ASSERT_TRUE(ghost_file::Save(file(), 3, slow));
  std::mt19937 rng(20261225);
  std::uniform_int_distribution<int> killAfterUs(0, 20000);
  for (int kill = 0; kill < 40; ++kill) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Log::SetLevel(Log::Level::Error);
      for (int i = 0;; ++i) ghost_file::Save(file(), 3, i % 2 ? slow : fast);
    }
    usleep(killAfterUs(rng));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    auto loaded = ghost_file::Load(file(), 3);
    ASSERT_TRUE(loaded) << "after kill " << kill;
    size_t n = loaded->samples.size();
    EXPECT_TRUE(n == slow.samples.size() || n == fast.samples.size()) << n;
  }
}

}  // namespace
}  // namespace sc
