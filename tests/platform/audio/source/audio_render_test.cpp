// Renders a real mix through SDL's "disk" driver (the mixer output written to a file) and
// checks what came out: the engine loop at three pitches, then a tone at pitch 2.
// The mix is also left as engine_pitches.wav in the working folder, for listening or `sox -n stat`.
#include "platform/audio/source/audio_source.h"
#include "platform/audio/source/audio_system.h"
#include "testkit/testkit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace sc {
namespace {

namespace fs = std::filesystem;

constexpr double kSegment = 0.6;  // seconds of mix per setting
constexpr size_t kFrameBytes = sizeof(int16_t) * AudioClip::kChannels;

struct Window {
  int peak = 0;
  double rms = 0;
  double crossingsPerSecond = 0;
};

// The left side of frames [from, to).
Window Measure(const std::vector<int16_t>& mix, size_t from, size_t to) {
  Window w;
  double sum = 0;
  int crossings = 0;
  for (size_t i = from; i < to; ++i) {
    const int x = mix[2 * i];
    w.peak = std::max(w.peak, std::abs(x));
    sum += double(x) * x;
    if (i > from && (x >= 0) != (mix[2 * (i - 1)] >= 0)) ++crossings;
  }
  const double seconds = double(to - from) / AudioClip::kSampleRate;
  w.rms = std::sqrt(sum / double(to - from));
  w.crossingsPerSecond = crossings / seconds;
  return w;
}

TEST(AudioRender, EngineLoopAtThreePitchesThenATone) {
  testkit::TempDir tmp;
  const fs::path raw = tmp / "engine_pitches.raw";
  testkit::ScopedEnv driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", raw.c_str());
  const float pitches[] = {0.5f, 1.0f, 2.0f};
  std::vector<uintmax_t> marks;  // file size at each change; the mix behind them is ~2 buffers late
  {
    testkit::World world(0.0025);
    auto* audio = world.engine().AddSystem<AudioSystem>(true);
    if (!audio->hasDevice()) GTEST_SKIP() << "SDL's disk audio driver could not open: " << SDL_GetError();
    auto bytes = [&] { return fs::exists(raw) ? fs::file_size(raw) : uintmax_t(0); };
    // The model keeps to half the pace of the mix the device has written, however slowly this
    // machine runs (a sanitizer build, a loaded box), so it never ends a sound before the
    // device has played it out.
    double modelSeconds = 0;
    auto runUntil = [&](uintmax_t size) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (bytes() < size && std::chrono::steady_clock::now() < deadline) {
        const double written = double(bytes() / kFrameBytes) / AudioClip::kSampleRate;
        if (modelSeconds + world.frameTime > written / 2) {
          SDL_Delay(1);
          continue;
        }
        world.Frames(1);
        modelSeconds += world.frameTime;
      }
    };
    const uintmax_t segmentBytes = uintmax_t(kSegment * AudioClip::kSampleRate) * kFrameBytes;
    runUntil(8 * kFrameBytes * 1024);  // past the driver's start-up

    auto* engine = GameObject::Create("car")->AddComponent<AudioSource>();
    engine->clip = AudioClips::Get(synth::kEngineLoop);
    engine->loop = true;
    for (float p : pitches) {
      engine->pitch = p;
      if (!engine->isPlaying()) engine->Play();
      marks.push_back(bytes());
      world.Frames(1);
      modelSeconds += world.frameTime;
      runUntil(marks.back() + segmentBytes);
    }
    engine->Stop();

    synth::PcmClip tone;
    tone.name = "tone";
    for (int i = 0; i < AudioClip::kSampleRate * 2 / 5; ++i) tone.samples.push_back(0.3f * std::sin(float(i) * 0.05f));
    auto* beeper = GameObject::Create("beeper")->AddComponent<AudioSource>();
    beeper->clip = std::make_shared<const AudioClip>(tone);
    beeper->pitch = 2.0f;
    beeper->Play();
    marks.push_back(bytes());
    runUntil(marks.back() + segmentBytes);
    EXPECT_FALSE(beeper->isPlaying());
    marks.push_back(bytes());
  }  // closing the device flushes the file

  std::vector<int16_t> mix(fs::file_size(raw) / sizeof(int16_t));
  std::ifstream(raw, std::ios::binary).read(reinterpret_cast<char*>(mix.data()), std::streamsize(mix.size() * sizeof(int16_t)));
  fs::remove(raw);
  ASSERT_GE(mix.size() * sizeof(int16_t), marks.back());
  auto frameAt = [](uintmax_t byte) { return size_t(byte / kFrameBytes); };
  const size_t rate = AudioClip::kSampleRate;

  std::vector<Window> engine;
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(::testing::Message() << "engine at pitch " << pitches[k]);
    Window w = Measure(mix, frameAt(marks[k]) + rate / 5, frameAt(marks[k]) + rate * 11 / 20);
    EXPECT_LT(w.peak, 32767) << "clipped";
    EXPECT_GT(w.rms, 1000) << "silent";
    engine.push_back(w);
  }
  EXPECT_NEAR(engine[1].crossingsPerSecond / engine[0].crossingsPerSecond, 2.0, 0.3);
  EXPECT_NEAR(engine[2].crossingsPerSecond / engine[1].crossingsPerSecond, 2.0, 0.3);

  // The 0.4 s tone at pitch 2 sounds for 0.2 s.
  size_t first = SIZE_MAX, last = 0;
  for (size_t i = frameAt(marks[3]); i < frameAt(marks[4]); ++i)
    if (mix[2 * i] != 0) first = std::min(first, i), last = i;
  ASSERT_NE(first, SIZE_MAX) << "the tone never sounded";
  EXPECT_NEAR(double(last - first) / rate, 0.2, 0.002);

  synth::PcmClip wav;
  wav.name = "engine_pitches";
  wav.channels = 2;
  for (size_t i = 2 * frameAt(marks[0]); i < 2 * frameAt(marks[3]); ++i) wav.samples.push_back(mix[i] / 32768.0f);
  EXPECT_TRUE(synth::WriteWav(wav, "engine_pitches.wav"));
}

}  // namespace
}  // namespace sc
