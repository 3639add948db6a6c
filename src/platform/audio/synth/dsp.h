#pragma once
// Building blocks of the synthesiser, for the sound recipes: a seeded PRNG, cheap
// oscillators (phase accumulators, a sine table, PolyBLEP saw), filters, envelopes and helpers
// that finish a clip (DC, normalising, fades, periodic "circular" processing for loops).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/synth/synth.h"

namespace sc::synth::dsp {

inline constexpr float kRate = float(kSampleRate);
inline constexpr float kInvRate = 1.0f / kRate;
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 6.28318530717959f;

inline size_t Frames(float seconds) { return size_t(std::lround(double(seconds) * kSampleRate)); }
inline float MidiHz(float midi) { return 440.0f * std::exp2((midi - 69.0f) / 12.0f); }
inline float Cents(float cents) { return std::exp2(cents / 1200.0f); }
// Per-sample multiplier of an exponential decay with time constant tau seconds.
inline float DecayCoef(float tau) { return std::exp(-kInvRate / tau); }

// PCG32: small, fast and fully specified (unlike the std:: distributions), so the random
// sequences, and with them the sounds, do not depend on the standard library.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(0), inc_((seed << 1u) | 1u) {
    Next();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    Next();
  }
  uint32_t Next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
  float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
  float Bipolar() { return Unit() * 2.0f - 1.0f; }                     // [-1, 1)
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
  int Int(int n) { return int(uint64_t(Next()) * uint64_t(n) >> 32); }  // [0, n)

 private:
  uint64_t state_, inc_;
};

// ---- oscillators ---------------------------------------------------------------------------

inline constexpr int kSineBits = 11;
inline constexpr int kSineSize = 1 << kSineBits;
const float* SineTable();  // kSineSize + 1 entries, one full turn

// Sine of a 32-bit phase (2^32 = one turn), linear interpolation in a 2048-entry table.
inline float SinPhase(const float* table, uint32_t phase) {
  uint32_t i = phase >> (32 - kSineBits);
  float f = float(phase & ((1u << (32 - kSineBits)) - 1u)) * (1.0f / float(1u << (32 - kSineBits)));
  return table[i] + (table[i + 1] - table[i]) * f;
}
inline uint32_t PhaseInc(float hz) {
  double turns = double(hz) / double(kSampleRate);
  turns -= std::floor(turns);
  return uint32_t(int64_t(turns * 4294967296.0));
}
inline uint32_t PhaseOf(float turns) {
  double t = double(turns) - std::floor(double(turns));
  return uint32_t(int64_t(t * 4294967296.0));
}

// Phase increment for 0 <= hz < 44100, cheap enough to call every sample.
inline uint32_t FastInc(float hz) { return uint32_t(int64_t(hz * (4294967296.0f / kRate))); }

// An exponential decay evaluated by repeated multiplication: Next() returns start, then
// start * e^(-1/(tau*rate)), ...
struct Decay {
  float v, c;
  explicit Decay(float tau, float start = 1.0f) : v(start), c(DecayCoef(tau)) {}
  float Next() {
    float r = v;
    v *= c;
    return r;
  }
};

struct SineOsc {
  const float* table = SineTable();
  uint32_t phase = 0, inc = 0;
  void SetHz(float hz) { inc = PhaseInc(hz); }
  float Tick() {
    float v = SinPhase(table, phase);
    phase += inc;
    return v;
  }
  // Phase-modulated tick: pm in turns.
  float TickPm(float pm) {
    float v = SinPhase(table, phase + uint32_t(int64_t(pm * 4294967296.0f)));
    phase += inc;
    return v;
  }
};

inline float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

// Band-limited (PolyBLEP) sawtooth, -1..1.
struct SawOsc {
  float phase = 0.0f, inc = 0.0f;
  void SetHz(float hz) { inc = hz * kInvRate; }
  float Tick() {
    float v = 2.0f * phase - 1.0f - PolyBlep(phase, inc);
    phase += inc;
    if (phase >= 1.0f) phase -= 1.0f;
    return v;
  }
};

// Triangle from a phase accumulator (its harmonics fall as 1/n^2, aliasing is negligible).
struct TriOsc {
  float phase = 0.0f, inc = 0.0f;
  void SetHz(float hz) { inc = hz * kInvRate; }
  float Tick() {
    float v = 4.0f * std::fabs(phase - 0.5f) - 1.0f;
    phase += inc;
    if (phase >= 1.0f) phase -= 1.0f;
    return v;
  }
};

// ---- filters -------------------------------------------------------------------------------

struct OnePole {
  float a = 1.0f, z = 0.0f;
  void SetHz(float hz) { a = 1.0f - std::exp(-kTwoPi * std::min(hz, 0.45f * kRate) * kInvRate); }
  float Lp(float x) { return z += a * (x - z); }
  float Hp(float x) { return x - Lp(x); }
};

// State-variable filter (trapezoidal, stable under modulation). q: 0.5 (soft) .. 10 (sharp).
struct Svf {
  float ic1 = 0.0f, ic2 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;
  float lp = 0.0f, bp = 0.0f, hp = 0.0f;
  void Set(float hz, float q) {
    // tan(x) by a Pade approximant: within 0.1% up to 10 kHz, 10% near Nyquist; cheap enough
    // to retune the filter every few samples.
    float x = kPi * std::clamp(hz, 10.0f, 0.47f * kRate) * kInvRate, x2 = x * x;
    float g = x * (15.0f - x2) / (15.0f - 6.0f * x2);
    k = 1.0f / q;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  void Tick(float v0) {
    float v3 = v0 - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    lp = v2;
    bp = v1;
    hp = v0 - k * v1 - v2;
  }
  float Lp(float x) { Tick(x); return lp; }
  float Bp(float x) { Tick(x); return bp; }
  float Hp(float x) { Tick(x); return hp; }
};

// Smooth saturation, ~tanh for |x| < 3, exactly +-1 beyond.
inline float SoftClip(float x) {
  x = std::clamp(x, -3.0f, 3.0f);
  float x2 = x * x;
  return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Frames a note occupies: gate plus release tail.
inline size_t NoteFrames(size_t gate, float release) { return gate + Frames(release) + 1; }

// Multiplies x[0..NoteFrames) by an ADSR shape: linear attack, exponential decay towards the
// sustain level (time constant `decay`), then from wherever the gate ended a release falling
// as (1 - t/release)^2. Frames past NoteFrames are zeroed.
void ApplyAdsr(float* x, size_t n, size_t gate, float attack, float decay, float sustain, float release);
inline void ApplyAdsr(std::vector<float>& x, size_t gate, float attack, float decay, float sustain, float release) {
  ApplyAdsr(x.data(), x.size(), gate, attack, decay, sustain, release);
}

// ---- buffers and clip finishing ------------------------------------------------------------

// White noise that repeats every n samples (index it modulo n).
std::vector<float> Noise(size_t n, Rng& rng);

// Runs a filter over x as if x repeated forever: one warm-up pass over the last `warm`
// samples, then the real pass, so the output is periodic too (for seamless loops).
template <typename F>
void Circular(std::vector<float>& x, size_t warm, F&& filter) {
  size_t n = x.size();
  if (n == 0) return;
  warm = std::min(warm, n);
  for (size_t i = n - warm; i < n; ++i) (void)filter(x[i]);
  for (size_t i = 0; i < n; ++i) x[i] = filter(x[i]);
}

// Slow random modulation that repeats every n samples: periodic noise low-passed at `hz`,
// scaled to about -1..1.
std::vector<float> PeriodicWobble(size_t n, float hz, Rng& rng);

// An oscillator's per-sample frequency (Hz) nudged so that it completes a whole number of
// turns over the array: the phase then lines up when the array repeats.
void MakeWholeTurns(std::vector<float>& hz);

float Rms(const std::vector<float>& x);
// Scales x to the given RMS (silent buffers stay silent).
void ScaleToRms(std::vector<float>& x, float rms);

// Subtracts each channel's mean (keeps loops seamless).
void RemoveMean(PcmClip& clip);
// High-pass at a few Hz from silence (for one-shots, keeps the start at zero).
void DcBlock(PcmClip& clip, float hz = 12.0f);
// Scales so the peak is exactly `peak` (silent clips stay silent).
void Normalise(PcmClip& clip, float peak);
void FadeIn(PcmClip& clip, float seconds);
void FadeOut(PcmClip& clip, float seconds);
// Finishing for a one-shot: DC block, short fades, normalise to `peak`.
void FinishOneShot(PcmClip& clip, float peak);
// Finishing for a loop: mean removed, normalised to `peak` (the loop stays seamless).
void FinishLoop(PcmClip& clip, float peak);

PcmClip MakeClip(std::string_view name, int channels, size_t frames, bool loop);

}  // namespace sc::synth::dsp
