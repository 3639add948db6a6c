/*
 * Checks how PcmClip float samples become the interleaved stereo 16-bit samples of an AudioClip,
 * and how AudioClips hands out shared clips by name. The conversion tests build a clip directly
 * from hand-made samples. The cache tests first add an AudioSystem to a World, since the clips
 * last as long as that run.
 */
#include "platform/audio/source/audio_clip.h"

#include "platform/audio/source/audio_system.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace sc {
namespace {

TEST(AudioClip, MonoBecomesStereo16BitWithClamping) {
  synth::PcmClip pcm;
  pcm.name = "steps";
  pcm.samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.7f, -3.0f};
  AudioClip clip(pcm);
  EXPECT_EQ(clip.name(), "steps");
  ASSERT_EQ(clip.frames(), 7u);
  // Full scale is 32767 on both sides: 0.5 gives 16383.5, which rounds to 16384, and -1.0 gives
  // -32767, not -32768. 1.7 and -3.0 are clamped to the same two ends.
  const std::vector<int16_t> left = {0, 16384, -16384, 32767, -32767, 32767, -32767};
  for (size_t i = 0; i < left.size(); ++i) {
    EXPECT_EQ(clip.samples()[2 * i], left[i]) << "frame " << i;
    EXPECT_EQ(clip.samples()[2 * i + 1], left[i]) << "frame " << i;
  }
}

TEST(AudioClip, StereoKeepsItsSidesAndOtherRatesAreResampled) {
  synth::PcmClip pcm;
  pcm.channels = 2;
  pcm.sampleRate = 22050;
  for (int i = 0; i < 22050; ++i) pcm.samples.insert(pcm.samples.end(), {0.5f, float(i % 2)});  // 1 s
  AudioClip clip(pcm);
  EXPECT_NEAR(clip.length(), 1.0f, 1e-4);
  EXPECT_EQ(clip.samples()[0], 16384);
  EXPECT_EQ(clip.samples()[1], 0);
  // Index 3 is the right side of output frame 1, halfway between source values 0 and 1. Index 5 is
  // frame 2, which falls on source frame 1 and so keeps the full 32767.
  EXPECT_EQ(clip.samples()[3], 16384) << "the in-between frame is interpolated";
  EXPECT_EQ(clip.samples()[5], 32767);
}

TEST(AudioClips, MadeOnceInARunWithTheSynthesisedLength) {
  // Declared outside the first run so that the old clip stays allocated; otherwise the second
  // run's clip could land on the same address and the EXPECT_NE below would prove nothing.
  std::shared_ptr<const AudioClip> a;
  {
    testkit::World world;
    world.engine().AddSystem<AudioSystem>(false);
    a = AudioClips::Get(synth::kEngineLoop);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, AudioClips::Get(synth::kEngineLoop));
    EXPECT_EQ(a->name(), synth::kEngineLoop);
    EXPECT_NEAR(a->length(), synth::Generate(synth::kEngineLoop).LengthSeconds(), 1e-6);
    EXPECT_EQ(AudioClips::Get("no_such_sound"), nullptr);
  }
  // The clips went with their run: the next one makes its own.
  testkit::World world;
  world.engine().AddSystem<AudioSystem>(false);
  auto b = AudioClips::Get(synth::kEngineLoop);
  ASSERT_TRUE(b);
  EXPECT_NE(a, b);
  EXPECT_EQ(b, AudioClips::Get(synth::kEngineLoop));
}

TEST(AudioClips, PreloadMakesEveryClip) {
  testkit::World world;
  world.engine().AddSystem<AudioSystem>(false);
  AudioClips::Preload();
  AudioClips::Preload();  // a second call starts nothing new
  // The clips may still be in the making when Preload returns, so the test polls, with a limit
  // that turns a stuck preload into a failure.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!AudioClips::ready() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(AudioClips::ready());
  for (const std::string& name : synth::ClipNames()) {
    auto clip = AudioClips::Get(name);
    ASSERT_TRUE(clip) << name;
    EXPECT_GT(clip->length(), 0.0f) << name;
  }
}

}  // namespace
}  // namespace sc
