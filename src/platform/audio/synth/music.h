#pragma once
// A tiny sequencer for music tracks. A Song holds instruments and timed notes on a 16th-step grid.
// Render() synthesises each distinct note or chord once (cached by instrument, pitches and length)
// and mixes copies of it into stereo buses, wrapping around the loop point. Bright voices (drums,
// leads, plucks) mix at 44100 Hz; dark ones (pads, keys, bass, flute) are synthesised and mixed at
// 22050 Hz; the kick-driven ducker runs at 22050 Hz and the ping-pong delay and reverb at 11025 Hz,
// all "circularly" (warmed up on the end of the song) so the track loops with no seam; the buses
// are interpolated up and summed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/synth/synth.h"

namespace sc::synth::music {

enum class Kind {
  // Pitched.
  Pad,        // three detuned saws, low-passed, slow envelope
  Keys,       // FM electric piano
  Bass,       // saw + sub sine through an enveloped low-pass, saturated
  SoftBass,   // sine + triangle, round
  Lead,       // two detuned saws, enveloped low-pass, delayed vibrato
  PulseLead,  // two detuned pulse waves (saw differences), enveloped low-pass, vibrato
  Flute,      // triangle + sine + breath, vibrato
  Pluck,      // saw through a fast-closing low-pass, decaying
  // Drums (the pitch of a Hit is ignored; `tune` scales the drum's pitch).
  Kick,
  Snare,
  Clap,
  Hat,
  OpenHat,
  Shaker,
  Rim,
  Crash,
  Tom,
};

struct Instrument {
  Kind kind = Kind::Pad;
  float gain = 1.0f;
  float pan = 0.0f;          // -1 left .. 1 right
  float delaySend = 0.0f;    // into the ping-pong delay
  float reverbSend = 0.0f;   // into the reverb
  bool ducked = false;       // pumped down by the kick
  bool ducks = false;        // its hits drive the pumping
  // Envelope (seconds, sustain level) and tone; each kind uses what it needs.
  float attack = 0.005f, decay = 0.3f, sustain = 0.8f, release = 0.1f;
  float cutoff = 2000.0f;      // low-pass Hz
  float envCutoff = 0.0f;      // Hz added to the cutoff at the note start, decaying away
  float filterDecay = 0.2f;    // seconds
  float q = 0.7f;
  float detune = 7.0f;         // cents
  float vibrato = 0.0f;        // cents
  float drive = 1.0f;
  float tune = 1.0f;           // drum pitch factor
};

class Song {
 public:
  Song(std::string_view name, float bpm, int bars);

  int Add(const Instrument& instrument);
  // A note of `steps` 16ths at 16th step `step` (from the song start; may wrap past the end).
  void Note(int instrument, int midi, float step, float steps, float velocity = 1.0f, float pan = 0.0f);
  void Hit(int instrument, float step, float velocity = 1.0f, float pan = 0.0f);
  // Notes sharing start and length, spread over the stereo field (-spread .. spread); rendered
  // and cached as one stereo sound, so a repeated chord costs a single copy.
  void Chord(int instrument, const std::vector<int>& midis, float step, float steps, float velocity, float spread);

  void SetSwing(float fractionOfStep) { swing_ = fractionOfStep; }
  void SetDelay(float steps, float feedback, float level) {
    delaySteps_ = steps;
    delayFeedback_ = feedback;
    delayLevel_ = level;
  }
  void SetReverb(float seconds, float level) {
    reverbSeconds_ = seconds;
    reverbLevel_ = level;
  }
  void SetDucking(float depth, float release) {
    duckDepth_ = depth;
    duckRelease_ = release;
  }

  int Bars() const { return bars_; }
  int Steps() const { return bars_ * 16; }
  const std::string& Name() const { return name_; }
  // Reports a score mistake (logged once per render as "synth: <song>: <what>").
  void Problem(std::string what) { problems_.push_back(std::move(what)); }

  PcmClip Render() const;

 private:
  struct Event {
    int instrument, midi;
    float step, steps, velocity, pan;
    int chord = -1;  // index into chords_, or -1 for a single note / hit
  };
  int64_t FrameOf(float step) const;

  std::string name_;
  float bpm_;
  int bars_;
  float swing_ = 0.0f;
  float delaySteps_ = 3.0f, delayFeedback_ = 0.3f, delayLevel_ = 0.0f;
  float reverbSeconds_ = 1.6f, reverbLevel_ = 0.0f;
  float duckDepth_ = 0.0f, duckRelease_ = 0.15f;
  std::vector<Instrument> instruments_;
  std::vector<Event> events_;
  std::vector<std::vector<int>> chords_;
  std::vector<std::string> problems_;
};

}  // namespace sc::synth::music
