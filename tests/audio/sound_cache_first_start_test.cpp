// The first start after a build makes the whole sound set, even when the player quits at once:
// the real binary, headless, one frame, into an empty sound cache.
#include "platform/audio/synth/synth.h"
#include "testkit/process.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

namespace sc {
namespace {

using namespace std::chrono_literals;

TEST(SoundCache, AQuickQuitOnAFirstStartLeavesEveryClipMade) {
  testkit::TempDir tmp;
  pid_t game = testkit::Spawn({SC_STUNTCAR_BIN, "--headless", "--frames", "1", "--log-level", "error", "--data-dir",
                               (tmp / "data").string()},
                              {"XDG_CACHE_HOME=" + (tmp / "cache").string()});
  ASSERT_GT(game, 0);
  ASSERT_EQ(testkit::WaitFor(game, 120s), 0);
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(tmp / "cache" / "stuntcar" / "sounds"))
    files.insert(entry.path().filename().string());
  ASSERT_FALSE(synth::ClipNames().empty());
  for (const std::string& name : synth::ClipNames()) {
    bool found = false;
    for (const std::string& file : files)
      found = found || (file.starts_with("stuntcar." + name + "-") && file.ends_with(".pcm"));
    EXPECT_TRUE(found) << name << " was left for the next start";
  }
}

}  // namespace
}  // namespace sc
