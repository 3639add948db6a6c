// The mixer path, on SDL's hardware-free drivers: "dummy" (plays into nothing) and "disk"
// (writes the mix to a file). Skipped where even those can't open.
#include "platform/audio/source/audio_source.h"
#include "platform/audio/source/audio_system.h"
#include "platform/log/log.h"
#include "testkit/testkit.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace sc {
namespace {

// Builds a quiet mono sine, 0.3 of full scale, whose frame count is the length times the synthesis
// rate, so the tests can reckon when it ends.
std::shared_ptr<const AudioClip> Tone(float seconds) {
  synth::PcmClip pcm;
  pcm.name = "tone";
  for (size_t i = 0; i < size_t(seconds * synth::kSampleRate); ++i) pcm.samples.push_back(0.3f * std::sin(float(i) * 0.05f));
  return std::make_shared<const AudioClip>(pcm);
}

// Gives each test a World with an AudioSystem on a real SDL_mixer device; a skip in SetUp keeps
// the test body from running without one.
class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio = world.engine().AddSystem<AudioSystem>(true);
    if (!audio->hasDevice()) GTEST_SKIP() << "SDL's dummy audio driver could not open: " << SDL_GetError();
  }
  AudioSource* MakeSource(std::shared_ptr<const AudioClip> clip) {
    auto* s = GameObject::Create("speaker")->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  // Must stay above world: members are built in this order, so the driver is chosen before the
  // engine exists and is restored after the engine is gone.
  testkit::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  testkit::World world{1.0 / 60.0};
  AudioSystem* audio = nullptr;
};

TEST_F(AudioDeviceTest, ChannelsFollowSourceStates) {
  AudioSource* shortOne = MakeSource(Tone(0.5f));
  AudioSource* looping = MakeSource(Tone(0.5f));
  looping->loop = true;
  shortOne->Play();
  looping->Play();
  world.Frames(1);
  // Given -1, Mix_Playing returns the number of channels in use, so this counts both sources.
  EXPECT_EQ(Mix_Playing(-1), 2);

  looping->Pause();
  world.Frames(1);
  EXPECT_EQ(audio->pausedChannels(), 1);
  // SDL_mixer counts a paused channel as playing, which is why the pause is checked through
  // pausedChannels().
  EXPECT_EQ(Mix_Playing(-1), 2) << "a paused clip keeps its channel";
  looping->UnPause();
  world.Frames(1);
  EXPECT_EQ(audio->pausedChannels(), 0);

  // 0.6 s outlasts the 0.5 s tone, so the plain source ends while the looping one starts over.
  world.Seconds(0.6);
  EXPECT_FALSE(shortOne->isPlaying());
  EXPECT_TRUE(looping->isPlaying());
  EXPECT_EQ(Mix_Playing(-1), 1) << "the ended clip gave its channel back";

  shortOne->PlayOneShot(Tone(0.3f));
  shortOne->PlayOneShot(Tone(0.3f));
  world.Frames(1);
  // Two shots plus the channel that the looping source still holds make 3.
  EXPECT_EQ(Mix_Playing(-1), 3) << "overlapping shots take a channel each";
  world.Seconds(0.4);
  EXPECT_EQ(Mix_Playing(-1), 1);

  Destroy(looping->gameObject());
  world.Frames(1);
  EXPECT_EQ(Mix_Playing(-1), 0) << "a destroyed owner stops its sound";
}

TEST_F(AudioDeviceTest, VolumeMasterAndMuteReachTheChannelThisFrame) {
  AudioSource* s = MakeSource(Tone(1.0f));
  s->Play();
  world.Frames(1);
  int channel = -1;
  // One source is playing, so the channel found here is its own.
  for (int c = 0; c < AudioSystem::kChannels; ++c)
    if (Mix_Playing(c)) channel = c;
  ASSERT_GE(channel, 0);
  // A volume of -1 asks SDL_mixer for the current value without changing it.
  EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);

  s->volume = 0.5f;
  world.Frames(1);
  EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2);
  audio->SetMasterVolume(0.5f);
  world.Frames(1);
  // Source and master volume multiply: 0.5 * 0.5 leaves a quarter of MIX_MAX_VOLUME.
  EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 4);
  s->mute = true;
  world.Frames(1);
  EXPECT_EQ(Mix_Volume(channel, -1), 0);
}

TEST_F(AudioDeviceTest, RunningOutOfChannelsGoesSilentButKeepsState) {
  // Drops earlier messages, so the one found below comes from this test.
  Log::ClearHistory();
  AudioSource* s = MakeSource(Tone(1.0f));
  // Two shots more than there are channels; the extra ones find none free, yet must not keep
  // isPlaying() true once their 0.5 s is over.
  for (int i = 0; i < AudioSystem::kChannels + 2; ++i) s->PlayOneShot(Tone(0.5f));
  world.Frames(1);
  EXPECT_EQ(Mix_Playing(-1), AudioSystem::kChannels);
  EXPECT_TRUE(Log::HistoryContains("sound channels busy"));
  world.Seconds(0.6);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Mix_Playing(-1), 0);
}

}  // namespace
}  // namespace sc
