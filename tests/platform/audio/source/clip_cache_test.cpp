/*
 * Tests the on-disk store of finished clip samples, in which a file is found by folder, clip name
 * and a numeric key. The first tests call clipcache::Write and clipcache::Read directly and then
 * put damaged files, a FIFO or a link where a clip belongs. The last one goes through
 * AudioClips::Get to show that a bad file leads to a newly made clip, which is stored again. A
 * failed read is an empty result, so the caller can fall back to synthesis.
 */
#include "platform/audio/source/audio_clip.h"
#include "platform/audio/source/clip_cache.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace sc {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder path that does not exist yet and removes whatever is there afterwards.
// The process id in the name keeps test processes running side by side apart.
class ClipCache : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) / ("clip_cache_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // 5000 stereo frames with neighbouring samples 7 apart, so shifted or swapped data does not
  // compare equal. Values start at -20000 and wrap in 16 bits: sample 7539 would be 32773 and
  // becomes -32763.
  std::vector<int16_t> Ramp() const {
    std::vector<int16_t> s(2 * 5000);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i * 7 - 20000);
    return s;
  }
  // Counts the entries directly inside the folder, which must exist by then, since
  // directory_iterator throws on a missing one.
  size_t Files() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_)) ++n;
    return n;
  }
  fs::path folder_;
};

TEST_F(ClipCache, ReadsBackWhatWasWrittenForThatKeyOnly) {
  const std::vector<int16_t> ramp = Ramp();
  ASSERT_TRUE(clipcache::Write(folder_, "whoosh", 1, ramp));
  auto back = clipcache::Read(folder_, "whoosh", 1);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::vector<int16_t>(back->samples.begin(), back->samples.end()), ramp);
  EXPECT_FALSE(clipcache::Read(folder_, "whoosh", 2)) << "a new recipe is made again";
  EXPECT_FALSE(clipcache::Read(folder_, "thud", 1));

  // A new key replaces the old file; other clips stay.
  ASSERT_TRUE(clipcache::Write(folder_, "thud", 1, ramp));
  // Writing key 2 removes the file of key 1 for the same name, which leaves whoosh 2 and thud 1,
  // the two files counted below.
  ASSERT_TRUE(clipcache::Write(folder_, "whoosh", 2, ramp));
  EXPECT_FALSE(clipcache::Read(folder_, "whoosh", 1));
  EXPECT_TRUE(clipcache::Read(folder_, "whoosh", 2));
  EXPECT_TRUE(clipcache::Read(folder_, "thud", 1));
  EXPECT_EQ(Files(), 2u);

  EXPECT_FALSE(clipcache::Write({}, "whoosh", 1, ramp)) << "no cache folder: nothing stored";
  EXPECT_FALSE(clipcache::Read({}, "whoosh", 1));
  // Names stay inside the folder.
  ASSERT_TRUE(clipcache::Write(folder_, "../escape", 1, ramp));
  // The name holds a path separator and a parent step, yet the resulting file has to lie directly
  // in the cache folder.
  EXPECT_EQ(clipcache::Path(folder_, "../escape", 1).parent_path(), folder_);
}

TEST_F(ClipCache, DamagedFilesReadAsAbsent) {
  const std::vector<int16_t> ramp = Ramp();
  const fs::path path = clipcache::Path(folder_, "whoosh", 9);
  // Reads the stored file whole, lets the given function alter its bytes and writes them back
  // under the same path. The input is closed before the file is truncated.
  auto rewrite = [&](const std::function<void(std::vector<char>&)>& damage) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    damage(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  // The altered sample leaves the file size as it was, so a length check alone would miss it. In
  // the last case the file name still fits key 9, so the reader has to look at the contents to
  // refuse it.
  const std::vector<std::pair<const char*, std::function<void(std::vector<char>&)>>> damages = {
      {"cut short", [](std::vector<char>& b) { b.resize(b.size() - 2); }},
      {"empty", [](std::vector<char>& b) { b.clear(); }},
      {"a sample changed", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x40; }},
      {"bytes added", [](std::vector<char>& b) { b.insert(b.end(), 4, '\0'); }},
      {"not a cache file", [](std::vector<char>& b) { b[0] = 'X'; }},
      {"another key inside", [](std::vector<char>& b) { b[8] ^= 1; }},
  };
  for (const auto& [what, damage] : damages) {
    // A new write before each case keeps the damages from piling up, and shows that a damaged file
    // does not stand in the way of storing again.
    ASSERT_TRUE(clipcache::Write(folder_, "whoosh", 9, ramp));
    rewrite(damage);
    EXPECT_FALSE(clipcache::Read(folder_, "whoosh", 9)) << what;
  }
  ASSERT_TRUE(clipcache::Write(folder_, "whoosh", 9, ramp));
  EXPECT_TRUE(clipcache::Read(folder_, "whoosh", 9)) << "written again, it reads";
}

// A FIFO in a clip's place would block its read forever; a link there is replaced, never
// written through.
TEST_F(ClipCache, AFifoOrALinkInAClipsPlaceIsReplaced) {
  const std::vector<int16_t> ramp = Ramp();
  fs::create_directories(folder_);
  std::ofstream(folder_ / "victim") << "theirs";
  const fs::path fifo = clipcache::Path(folder_, "whoosh", 3), link = clipcache::Path(folder_, "thud", 3);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(folder_ / "victim", link);
  // No process has the FIFO open for writing, so a plain blocking open would hang here; the read
  // has to come back empty instead.
  EXPECT_FALSE(clipcache::Read(folder_, "whoosh", 3));
  for (const char* name : {"whoosh", "thud"}) {
    ASSERT_TRUE(clipcache::Write(folder_, name, 3, ramp)) << name;
    EXPECT_TRUE(clipcache::Read(folder_, name, 3)) << name;
  }
  std::ifstream victim(folder_ / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "theirs");
}

// The clips in use go through the cache of $XDG_CACHE_HOME: a damaged file is made again.
TEST_F(ClipCache, AClipWithADamagedFileIsMadeAgainAndStored) {
  // Set before Folder() is called, so that the test works in its own folder and not in the user's
  // cache.
  testkit::ScopedEnv cache("XDG_CACHE_HOME", folder_.c_str());
  const fs::path sounds = clipcache::Folder();
  ASSERT_EQ(sounds, folder_ / "stuntcar" / "sounds");
  // The same key that the clip lookup uses for its recipe; with another one the planted file would
  // be passed over and the test would show nothing.
  const uint64_t key = clipcache::RecipeKey(synth::kEngineLoop);
  fs::create_directories(sounds);
  std::ofstream(clipcache::Path(sounds, synth::kEngineLoop, key)) << "not sound";

  auto clip = AudioClips::Get(synth::kEngineLoop);
  ASSERT_TRUE(clip);
  const synth::PcmClip made = synth::Generate(synth::kEngineLoop);
  EXPECT_EQ(clip->frames(), made.Frames());
  auto stored = clipcache::Read(sounds, synth::kEngineLoop, key);
  ASSERT_TRUE(stored);
  // Both ranges are given with their ends, so a difference in length also counts as unequal.
  EXPECT_TRUE(std::equal(stored->samples.begin(), stored->samples.end(), clip->samples().begin(), clip->samples().end()));
  EXPECT_EQ(AudioClip(made).samples().size(), stored->samples.size());
}

}  // namespace
}  // namespace sc
