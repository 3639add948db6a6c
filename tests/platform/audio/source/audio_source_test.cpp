// Source state on the real-time clock, with no sound device (as in every headless run).
#include "platform/audio/source/audio_source.h"
#include "platform/audio/source/audio_system.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace sc {
namespace {

// Every sample is the same 0.25, so nothing but a clip's length matters to these tests. Tone(0.5f)
// holds half of kSampleRate samples, and the cast drops a fraction of a sample.
std::shared_ptr<const AudioClip> Tone(float seconds, std::string name = "tone") {
  synth::PcmClip pcm;
  pcm.name = std::move(name);
  pcm.samples.assign(size_t(seconds * synth::kSampleRate), 0.25f);
  return std::make_shared<const AudioClip>(pcm);
}

// Each test gets its own world, audio system and source. The default clip lasts one second, so at
// pitch 1 a position in the clip reads directly as seconds since Play.
class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() {
    world.engine().AddSystem<AudioSystem>(false);
    source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    source->clip = Tone(1.0f);
  }
  testkit::World world{1.0 / 60.0};
  AudioSource* source = nullptr;
};

// One source through a run of operations; each row acts, lets real time pass, then checks.
TEST_F(AudioSourceTest, StateMachine) {
  // act runs first, then seconds of real time pass, and playing and time are compared after that.
  struct Row {
    const char* what;
    std::function<void(AudioSource&)> act;
    double seconds;
    bool playing;
    float time;
  };
  // The rows share one source, so each starts from the state the row before left, and their order
  // matters. Looping for 2.25 s over a 1 s clip is two laps plus 0.25. With loop off, 0.7 s more
  // reaches 0.95, and the next 0.1 s crosses the end. At pitch 2, 0.45 s covers 0.9 of the clip.
  const std::vector<Row> rows = {
      {"play", [](AudioSource& s) { s.Play(); }, 0.25, true, 0.25f},
      {"pause freezes", [](AudioSource& s) { s.Pause(); }, 0.5, false, 0.25f},
      {"unpause continues", [](AudioSource& s) { s.UnPause(); }, 0.25, true, 0.5f},
      {"play while playing restarts", [](AudioSource& s) { s.Play(); }, 0.1, true, 0.1f},
      {"pause again", [](AudioSource& s) { s.Pause(); }, 0.2, false, 0.1f},
      {"play on paused continues the same clip", [](AudioSource& s) { s.Play(); }, 0.1, true, 0.2f},
      {"stop", [](AudioSource& s) { s.Stop(); }, 0.1, false, 0.0f},
      {"unpause after stop does nothing", [](AudioSource& s) { s.UnPause(); }, 0.1, false, 0.0f},
      {"play to just before the end", [](AudioSource& s) { s.Play(); }, 0.95, true, 0.95f},
      {"a non-looping clip ends after its length", [](AudioSource&) {}, 0.1, false, 0.0f},
      {"looping keeps going", [](AudioSource& s) { s.loop = true; s.Play(); }, 2.25, true, 0.25f},
      {"loop off runs the lap out", [](AudioSource& s) { s.loop = false; }, 0.7, true, 0.95f},
      {"then ends", [](AudioSource&) {}, 0.1, false, 0.0f},
      {"pitch 2 runs twice as fast", [](AudioSource& s) { s.pitch = 2.0f; s.Play(); }, 0.45, true, 0.9f},
      {"and ends in half the time", [](AudioSource&) {}, 0.1, false, 0.0f},
      {"pitch 0.5 runs half as fast", [](AudioSource& s) { s.pitch = 0.5f; s.Play(); }, 1.9, true, 0.95f},
      {"and ends in twice the time", [](AudioSource&) {}, 0.2, false, 0.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    r.act(*source);
    world.Seconds(r.seconds);
    EXPECT_EQ(source->isPlaying(), r.playing);
    // The tolerance takes up rounding only. One frame is about 0.017 s, so a source that is a
    // single frame off fails.
    EXPECT_NEAR(source->time(), r.time, 1e-3);
  }
}

TEST_F(AudioSourceTest, PitchChangesApplyFromTheFrameTheyAreMade) {
  source->Play();
  world.Seconds(0.5);
  source->pitch = 2.0f;
  world.Seconds(0.2);
  // 0.5 s at pitch 1 plus 0.2 s at pitch 2 makes 0.9. Applying the new pitch to the whole 0.7 s
  // would give 1.4, past the end of the clip.
  EXPECT_NEAR(source->time(), 0.9f, 1e-3);
}

TEST_F(AudioSourceTest, RunsOnRealTimeWhileGameTimeIsFrozen) {
  Time::SetTimeScale(0.0f);
  source->Play();
  world.Seconds(0.5);
  EXPECT_NEAR(source->time(), 0.5f, 1e-3);
  world.Seconds(0.6);
  EXPECT_FALSE(source->isPlaying());
  // The scale is set on Time itself and not on this test's world, so it is put back.
  Time::SetTimeScale(1.0f);
}

TEST_F(AudioSourceTest, PlayOnAPausedSourceWithAnotherClipStartsThatClip) {
  source->Play();
  world.Seconds(0.5);
  source->Pause();
  source->clip = Tone(2.0f, "long");
  source->Play();
  // 1.5 s is past the end of the first clip, so still playing proves the new one runs. Carrying on
  // from the paused position would read 2.0 instead of 1.5.
  world.Seconds(1.5);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 1.5f, 1e-3);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndStopWithTheSource) {
  source->PlayOneShot(Tone(0.5f));
  source->PlayOneShot(Tone(1.5f));
  EXPECT_EQ(source->time(), 0.0f) << "one-shots have no clip position";
  // At 1.0 s the 0.5 s shot is over and the 1.5 s one is not. At 1.6 s both are.
  world.Seconds(1.0);
  EXPECT_TRUE(source->isPlaying()) << "the longer shot still sounds";
  world.Seconds(0.6);
  EXPECT_FALSE(source->isPlaying());

  source->Play();
  source->PlayOneShot(Tone(3.0f));
  world.Seconds(1.2);
  EXPECT_TRUE(source->isPlaying()) << "the main clip ended, the shot has not";
  EXPECT_EQ(source->time(), 0.0f);
  // Pausing silences the remaining shot too. Stop then discards it, which leaves UnPause nothing
  // to bring back.
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  source->Stop();
  source->UnPause();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, InactiveObjectStopsAndRefusesToPlay) {
  source->loop = true;
  source->playOnAwake = false;
  source->Play();
  world.Seconds(0.3);
  source->gameObject()->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  // Calls made while the object is inactive are dropped and not queued, which is why the source is
  // still quiet after it becomes active again.
  source->Play();
  source->PlayOneShot(Tone(1.0f));
  EXPECT_FALSE(source->isPlaying());
  source->gameObject()->SetActive(true);
  world.Frames(1);
  EXPECT_FALSE(source->isPlaying()) << "without playOnAwake it stays quiet";

  source->playOnAwake = true;
  // Switching the component off and on is enough to trigger play on awake, with the object active
  // throughout.
  source->SetEnabled(false);
  source->SetEnabled(true);
  world.Seconds(0.2);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.2f, 1e-3) << "play on awake starts from the top";
}

TEST_F(AudioSourceTest, VolumeAndMuteDoNotChangeState) {
  source->Play();
  source->volume = 0.0f;
  world.Seconds(0.2);
  source->mute = true;
  // Neither silence nor a volume far above 1 may touch the clock: the two 0.2 s stretches still
  // add up to 0.4.
  source->volume = 7.0f;
  world.Seconds(0.2);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.4f, 1e-3);
}

TEST(AudioSystemSilent, SaysSoInOneLine) {
  Log::ClearHistory();
  testkit::World world;
  world.engine().AddSystem<AudioSystem>(false);
  // Several frames run so that a message repeated per frame would push the count above one.
  world.Frames(3);
  const auto history = Log::History();
  EXPECT_EQ(std::count_if(history.begin(), history.end(),
                          [](const std::string& l) { return l.find("No sound device: running silent") != std::string::npos; }),
            1);
}

// The source must end its clip by its own clock here, as no audio system is added: 0.4 s is inside
// the 0.5 s clip and 0.6 s is past it.
TEST(AudioSystemSilent, SourcesKeepTimeWithNoSystemAtAll) {
  testkit::World world;
  auto* s = GameObject::Create("speaker")->AddComponent<AudioSource>();
  s->clip = Tone(0.5f);
  s->Play();
  world.Seconds(0.4);
  EXPECT_TRUE(s->isPlaying());
  world.Seconds(0.2);
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace sc
