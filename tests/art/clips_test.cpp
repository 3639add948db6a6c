// Every synthesised clip against its expectations: one table, one parameterised test suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "art/sounds.h"
#include "platform/audio/synth/synth.h"
#include "platform/log/log.h"

namespace sc::synth {
namespace {

// One row of expectations for a clip; both length limits are inclusive.
struct Expect {
  const char* name;
  float minSeconds, maxSeconds;
  int channels;
  bool loop;
};

// The catalogue as the game expects it: car sounds, the effect table in order, music.
const Expect kClips[] = {
    {"engine_loop", 1.0f, 2.0f, 1, true},
    {"tyre_skid", 0.8f, 2.5f, 1, true},
    {"gear_change", 0.15f, 0.8f, 1, false},
    {"boost", 0.8f, 2.5f, 1, true},
    {"obstacle_hit", 0.3f, 1.0f, 1, false},
    {"checkpoint", 0.3f, 1.5f, 1, false},
    {"button_press", 0.02f, 0.15f, 1, false},
    {"mission_complete_slide", 0.3f, 1.5f, 2, false},
    {"mission_complete", 1.0f, 3.5f, 2, false},
    {"blast", 1.0f, 3.5f, 1, false},
    {"countdown_beep", 0.1f, 0.4f, 1, false},
    {"go", 0.4f, 1.2f, 1, false},
    {"play_button", 0.15f, 0.8f, 1, false},
    {"play_and_car", 1.0f, 3.5f, 1, false},
    {"next_button", 0.05f, 0.4f, 1, false},
    {"applause", 2.5f, 4.0f, 2, false},
    {"music_menu", 30.0f, 60.0f, 2, true},
    {"music_mission_1", 30.0f, 60.0f, 2, true},
    {"music_mission_2", 30.0f, 60.0f, 2, true},
    {"music_mission_3", 30.0f, 60.0f, 2, true},
};

// Samples are interleaved by frame, so frame 3 of channel 1 in a stereo clip is samples[3 * 2 +
// 1], that is samples[7].
std::vector<float> Channel(const PcmClip& c, int ch) {
  std::vector<float> v(c.Frames());
  for (size_t i = 0; i < v.size(); ++i) v[i] = c.samples[i * size_t(c.channels) + size_t(ch)];
  return v;
}

// Seam jump |first - last| over the 99th percentile of neighbouring-sample jumps; the worst
// channel. At most 1 means the loop point looks like any other point of the clip.
float SeamRatio(const PcmClip& c) {
  // The channels are measured apart and the largest ratio wins, so a click in one channel can't
  // hide behind a smooth other one.
  float worst = 0.0f;
  for (int ch = 0; ch < c.channels; ++ch) {
    std::vector<float> x = Channel(c, ch);
    // A channel of n samples has n - 1 neighbouring jumps, so the clip must have at least two
    // frames.
    std::vector<float> d(x.size() - 1);
    for (size_t i = 0; i + 1 < x.size(); ++i) d[i] = std::fabs(x[i + 1] - x[i]);
    // Puts the 99th percentile at its sorted position without sorting the rest; with 1000 jumps
    // that is index 990. Taking a percentile instead of the maximum keeps one sharp transient
    // inside the clip from excusing a bad seam.
    std::nth_element(d.begin(), d.begin() + d.size() * 99 / 100, d.end());
    // The floor avoids a division by zero when nearly all neighbouring samples are equal.
    float p99 = std::max(d[d.size() * 99 / 100], 1e-6f);
    worst = std::max(worst, std::fabs(x.front() - x.back()) / p99);
  }
  return worst;
}

// Each clip made once for the whole binary: the music takes tens of ms a track.
const PcmClip& Cached(const std::string& name) {
  // A std::map leaves its elements in place when others are added, so a reference handed out
  // earlier stays valid while further clips are made.
  static std::map<std::string, PcmClip> made;
  auto it = made.find(name);
  if (it == made.end()) it = made.emplace(name, Generate(name)).first;
  return it->second;
}

// Holds no state of its own: each TEST_P below runs once for every row of kClips, and clips are
// shared through Cached.
class ClipTest : public ::testing::TestWithParam<Expect> {};

TEST_P(ClipTest, HasItsExpectedFormatAndLength) {
  const Expect& e = GetParam();
  const PcmClip& c = Cached(e.name);
  EXPECT_EQ(c.name, e.name);
  EXPECT_EQ(c.sampleRate, 44100);
  EXPECT_EQ(c.channels, e.channels);
  EXPECT_EQ(c.loop, e.loop);
  // A remainder would mean a last frame that lacks a sample for one of its channels.
  EXPECT_EQ(c.samples.size() % size_t(c.channels), 0u);
  EXPECT_GE(c.LengthSeconds(), e.minSeconds);
  EXPECT_LE(c.LengthSeconds(), e.maxSeconds);
}

TEST_P(ClipTest, IsLoudEnoughButNeverClips) {
  const PcmClip& c = Cached(GetParam().name);
  ASSERT_FALSE(c.samples.empty());
  float peak = 0.0f;
  double sum = 0.0;
  for (float s : c.samples) {
    // Checked before the peak because std::max(peak, NaN) returns peak, so a NaN would slip past
    // the peak limits unseen.
    ASSERT_TRUE(std::isfinite(s));
    peak = std::max(peak, std::fabs(s));
    // Summed in double: thirty seconds of stereo is over 2.6 million squares, and a float total
    // would lose the small ones.
    sum += double(s) * s;
  }
  double rms = std::sqrt(sum / double(c.samples.size()));
  EXPECT_LE(peak, 0.98f);
  EXPECT_GE(peak, 0.5f);
  // The peak alone would pass a clip with one spike in near silence; the RMS level asks for sound
  // over its whole length.
  EXPECT_GE(rms, 0.02);
}

TEST_P(ClipTest, HasNoDcOffset) {
  const PcmClip& c = Cached(GetParam().name);
  // The mean is taken for each channel, since opposite offsets of +0.05 and -0.05 would cancel in
  // a joint mean.
  for (int ch = 0; ch < c.channels; ++ch) {
    double sum = 0.0;
    for (float s : Channel(c, ch)) sum += s;
    EXPECT_LT(std::fabs(sum / double(c.Frames())), 0.01) << "channel " << ch;
  }
}

TEST_P(ClipTest, IsBitIdenticalEveryTime) {
  const PcmClip& c = Cached(GetParam().name);
  // Generated afresh, because a second call to Cached would return the same object and compare it
  // with itself.
  PcmClip again = Generate(GetParam().name);
  // The sizes must agree before memcmp, which reads the same number of bytes from both buffers.
  ASSERT_EQ(again.samples.size(), c.samples.size());
  EXPECT_EQ(std::memcmp(again.samples.data(), c.samples.data(), c.samples.size() * sizeof(float)), 0);
}

TEST_P(ClipTest, LoopsSeamlesslyOrStartsAndEndsInSilence) {
  const PcmClip& c = Cached(GetParam().name);
  ASSERT_GT(c.Frames(), 100u);
  // A looping clip runs from its last sample into its first, so only the join matters. A clip
  // played once meets silence at both ends, so its first and last samples must be close to zero.
  if (c.loop) {
    EXPECT_LE(SeamRatio(c), 1.0f);
  } else {
    for (int ch = 0; ch < c.channels; ++ch) {
      std::vector<float> x = Channel(c, ch);
      EXPECT_LT(std::fabs(x.front()), 0.02f) << "click at the start, channel " << ch;
      EXPECT_LT(std::fabs(x.back()), 0.02f) << "click at the end, channel " << ch;
    }
  }
}

// The clip name becomes part of the test name. GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique, which a new row in the table must respect.
INSTANTIATE_TEST_SUITE_P(Catalogue, ClipTest, ::testing::ValuesIn(kClips),
                         [](const ::testing::TestParamInfo<Expect>& info) { return std::string(info.param.name); });

// Order counts as well as content; the size is asserted first because the loop indexes kClips by
// the other list's length.
TEST(Catalogue, NamesMatchTheTableInOrder) {
  const std::vector<std::string>& names = ClipNames();
  ASSERT_EQ(names.size(), std::size(kClips));
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], kClips[i].name);
}

TEST(Catalogue, EffectIndicesFollowTheGameTable) {
  const char* expected[] = {"checkpoint", "button_press", "mission_complete_slide", "mission_complete",
                            "blast",      "countdown_beep", "go", "play_button", "play_and_car",
                            "next_button", "applause"};
  ASSERT_EQ(std::size(expected), size_t(art::kEffectCount));
  for (int i = 0; i < art::kEffectCount; ++i) EXPECT_EQ(art::EffectClipName(i), expected[i]) << i;
  // Looks the name up through the enum as well, so the enum and the table can't drift apart at
  // this entry, which is at index 6.
  EXPECT_EQ(art::EffectClipName(art::Effect::Go), "go");
  // One step beyond either end of the table must give an empty name.
  EXPECT_TRUE(art::EffectClipName(-1).empty());
  EXPECT_TRUE(art::EffectClipName(art::kEffectCount).empty());
}

TEST(Catalogue, MusicHasFourTracksOfThirtySecondsOrMore) {
  const std::vector<std::string> music = MusicClipNames();
  ASSERT_EQ(music, (std::vector<std::string>{"music_menu", "music_mission_1", "music_mission_2", "music_mission_3"}));
  for (const std::string& m : music) {
    const PcmClip& c = Cached(m);
    EXPECT_GE(c.LengthSeconds(), 30.0f) << m;
    EXPECT_TRUE(c.loop) << m;
    EXPECT_EQ(c.channels, 2) << m;
  }
}

TEST(Catalogue, MusicTracksDifferFromEachOther) {
  const std::vector<std::string> music = MusicClipNames();
  // Each pair is compared once, six pairs for four tracks. Frame counts stand in for content:
  // different counts prove different tracks, but two distinct tracks of equal length would fail
  // too.
  for (size_t a = 0; a < music.size(); ++a)
    for (size_t b = a + 1; b < music.size(); ++b)
      EXPECT_NE(Cached(music[a]).Frames(), Cached(music[b]).Frames()) << music[a] << " " << music[b];
}

TEST(Catalogue, MusicScoresAreWellFormed) {
  // Score mistakes (a bar that does not add up, a bad note) are logged as "synth: <track>: ...".
  Log::ClearHistory();
  // Calls Generate and not Cached, since a track already in the cache would not be made again and
  // so would log nothing after the history was cleared.
  for (const std::string& m : MusicClipNames()) (void)Generate(m);
  EXPECT_FALSE(Log::HistoryContains("synth:"));
}

TEST(Catalogue, UnknownNameGivesAnEmptyClipAndAnError) {
  // Cleared first so that the name found in the log at the end comes from the calls in this test.
  Log::ClearHistory();
  EXPECT_FALSE(HasClip("no_such_clip"));
  PcmClip c = Generate("no_such_clip");
  EXPECT_EQ(c.name, "no_such_clip");
  EXPECT_TRUE(c.samples.empty());
  EXPECT_EQ(c.LengthSeconds(), 0.0f);
  EXPECT_TRUE(Log::HistoryContains("no_such_clip"));
}

TEST(SeamCheck, CatchesALoopCutAtTheWrongPlace) {
  // The seam metric must notice a click: cut the engine loop where it is far from its start.
  PcmClip c = Cached("engine_loop");
  // Searches the middle third for the sample farthest in value from the first one and cuts just
  // before it, so the clip ends on that sample's neighbour. Frame numbers serve as sample indices
  // here because engine_loop has one channel.
  size_t n = c.Frames(), cut = n / 2;
  for (size_t i = n / 3; i < 2 * n / 3; ++i)
    if (std::fabs(c.samples[i] - c.samples[0]) > std::fabs(c.samples[cut] - c.samples[0])) cut = i;
  c.samples.resize(cut);
  EXPECT_GT(SeamRatio(c), 1.0f);
}

}  // namespace
}  // namespace sc::synth
