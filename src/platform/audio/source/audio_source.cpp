/*
 * Keeps a list of voices whose positions come from the real-time clock alone; the mixer is told
 * what to do but never asked how far it has got. Play, PlayOneShot, Pause and UnPause first call
 * Advance, which brings positions up to now, and then change the list. AudioSystem calls Sync at
 * the end of the frame, which advances again and passes gain, rate and looping to the channels. A
 * released voice has no clip, so it must be dropped before Ended reads its length.
 */
#include "platform/audio/source/audio_source.h"

#include "platform/audio/source/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

namespace sc {
namespace {

// A clip ends within a sample of its length, so frame sums that land a hair short still end it.
constexpr double kEndTolerance = 1e-6;

AudioSystem* System() { return Engine::Exists() ? Engine::Current().GetSystem<AudioSystem>() : nullptr; }

}  // namespace

void AudioSource::OnEnable() {
  if (AudioSystem* s = System()) s->Add(this);
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (AudioSystem* s = System()) s->Remove(this);
}

void AudioSource::Play() {
  if (!clip || !isActiveAndEnabled()) return;
  Advance();
  const bool wasPaused = std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.paused; });
  // UnPause resumes paused one-shots too. If the main voice holds the same clip it carries on from
  // its place; a different one is replaced below.
  if (wasPaused) {
    UnPause();
    if (Voice* m = Main(); m && m->clip == clip) return;
  }
  if (Voice* m = Main()) {
    Release(*m);
    DropReleased();
  }
  Start(clip, false, 1.0f);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> shot, float volumeScale) {
  if (!shot || !isActiveAndEnabled()) return;
  // Otherwise the next Advance would charge the new voice, which starts at 0, with time from
  // before it existed.
  Advance();
  Start(std::move(shot), true, volumeScale);
}

void AudioSource::Pause() {
  Advance();
  AudioSystem* s = System();
  for (Voice& v : voices_) {
    if (v.paused) continue;
    v.paused = true;
    if (s && v.channel >= 0) s->Pause(v.channel);
  }
}

void AudioSource::UnPause() {
  // Runs while the flags are still set, so the time spent paused is not added to the positions.
  Advance();
  AudioSystem* s = System();
  for (Voice& v : voices_) {
    if (!v.paused) continue;
    v.paused = false;
    if (s && v.channel >= 0) s->Resume(v.channel);
  }
}

void AudioSource::Stop() {
  for (Voice& v : voices_) Release(v);
  voices_.clear();
}

bool AudioSource::isPlaying() const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return !v.paused && !Ended(v, PositionNow(v)); });
}

float AudioSource::time() const {
  auto m = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.oneShot; });
  if (m == voices_.end()) return 0.0f;
  const double position = PositionNow(*m);
  if (Ended(*m, position)) return 0.0f;
  // PositionNow does not wrap: in a looping 2 s clip, 1.5 s plus 0.25 s elapsed at pitch 3 gives
  // 2.25, reported as 0.25.
  return float(Loops(*m) ? std::fmod(position, double(m->clip->length())) : position);
}

void AudioSource::Start(std::shared_ptr<const AudioClip> c, bool oneShot, float volumeScale) {
  Voice v{std::move(c), 0.0, volumeScale, oneShot};
  // A voice left at channel -1 is still listed and timed, so it ends when an audible one would.
  if (AudioSystem* s = System()) v.channel = s->Start(v.clip, Gain(v), Rate(), Loops(v));
  voices_.push_back(std::move(v));
}

void AudioSource::Advance() {
  const double now = Time::unscaledTime();
  const double elapsed = now - lastAdvance_;
  lastAdvance_ = now;
  for (Voice& v : voices_) {
    if (!v.paused) v.position += elapsed * Rate();
    // Release only marks the voice; erasing it here would invalidate the loop.
    if (Ended(v, v.position)) Release(v);
    else if (Loops(v)) v.position = std::fmod(v.position, double(v.clip->length()));
  }
  DropReleased();
}

void AudioSource::Sync() {
  Advance();
  AudioSystem* s = System();
  for (const Voice& v : voices_)
    if (v.channel >= 0) s->Set(v.channel, Gain(v), Rate(), Loops(v));
}

double AudioSource::PositionNow(const Voice& v) const {
  if (v.paused) return v.position;
  return v.position + (Time::unscaledTime() - lastAdvance_) * Rate();
}

bool AudioSource::Ended(const Voice& v, double position) const {
  const double length = v.clip->length();
  // A zero-length clip counts as ended even when looping, which keeps fmod from dividing by zero.
  return length <= 0.0 || (!Loops(v) && position + kEndTolerance >= length);
}

float AudioSource::Rate() const { return std::max(pitch, 0.0f); }

float AudioSource::Gain(const Voice& v) const {
  return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * std::max(v.volumeScale, 0.0f);
}

// Leaves the voice without a clip, which marks it for removal.
void AudioSource::Release(Voice& v) {
  if (v.channel >= 0)
    if (AudioSystem* s = System()) s->Halt(v.channel);
  v.channel = -1;
  v.clip.reset();
}

void AudioSource::DropReleased() {
  std::erase_if(voices_, [](const Voice& v) { return !v.clip; });
}

AudioSource::Voice* AudioSource::Main() {
  auto m = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.oneShot; });
  return m == voices_.end() ? nullptr : &*m;
}

}  // namespace sc
