/*
 * Builds engine sound by adding short pre-rendered pulses into a zeroed buffer, then filtering and
 * saturating the sum. Loop spaces a fixed number of pulses with slight jitter and wraps their
 * tails, while Ramp integrates a changing rate and drops tails at the end. Both fire through
 * Pulses and must call Colour last, since its saturation acts on overlapping pulses together. The
 * seed determines all random variation.
 */
#include "platform/audio/synth/engine.h"

#include "platform/audio/synth/dsp.h"

namespace sc::synth::engine {
namespace {

using namespace sc::synth::dsp;

struct Mode {
  float hz, tau, gain;
};
// Exhaust resonances: a body thump, the pipe, and a little bite.
constexpr Mode kModes[] = {{92.0f, 0.010f, 1.0f}, {245.0f, 0.0055f, 0.55f}, {690.0f, 0.0024f, 0.28f},
                           {1550.0f, 0.0010f, 0.10f}};
// Cylinder-to-cylinder loudness differences give the engine its lumpy half-order burble.
constexpr float kCylinder[4] = {1.0f, 0.84f, 0.95f, 0.78f};

// Adds into the caller's buffer by reference, so that buffer must outlive this object. The
// constructor renders the waveforms once and Fire only scales and places them.
class Pulses {
 public:
  Pulses(std::vector<float>& out, bool wrap, uint64_t seed) : out_(out), wrap_(wrap), rng_(seed) {
    Rng nrng(seed ^ 0x5bd1e995u);
    noise_ = Noise(kNoiseLen, nrng);
    Svf bp;
    bp.Set(1300.0f, 0.9f);
    Circular(noise_, kNoiseLen, [&](float x) { return bp.Bp(x); });
    // The pulse shape is the same for every firing: render it once.
    pulse_.assign(size_t(kModes[0].tau * 7.0f * kRate), 0.0f);
    for (const Mode& m : kModes) {
      SineOsc osc;
      osc.SetHz(m.hz);
      Decay e(m.tau, m.gain);
      // The buffer is sized by the first mode, about 3087 frames, so that mode must keep the
      // longest tau or others get cut. Seven time constants leave about 0.1% of the level.
      size_t len = std::min(pulse_.size(), size_t(m.tau * 7.0f * kRate));
      for (size_t k = 0; k < len; ++k) pulse_[k] += e.Next() * osc.Tick();
    }
    burst_.resize(size_t(0.02f * kRate));
    Decay e(0.004f, 0.9f);
    for (size_t k = 0; k < burst_.size(); ++k) burst_[k] = std::min(1.0f, float(k) / 24.0f) * e.Next();
  }

  // One combustion at frame t0 (rounded to the nearest frame).
  void Fire(double t0, int cylinder) {
    float amp = kCylinder[cylinder & 3] * (1.0f + 0.10f * rng_.Bipolar());
    int64_t at = int64_t(std::llround(t0));
    // The offset stays below the noise length minus the burst length, so noise_[noff + k] remains
    // in range without wrapping.
    size_t noff = size_t(rng_.Int(int(kNoiseLen - burst_.size())));
    Add(at, pulse_.size(), [&](size_t k) { return amp * pulse_[k]; });
    Add(at, burst_.size(), [&](size_t k) { return amp * burst_[k] * noise_[noff + k]; });
  }

 private:
  static constexpr size_t kNoiseLen = 8192;

  // out[at + k] += value(k) for k < len, wrapped around the loop or clipped to the buffer.
  template <typename F>
  void Add(int64_t at, size_t len, F&& value) {
    const int64_t n = int64_t(out_.size());
    float* o = out_.data();
    for (size_t k = 0; k < len;) {
      int64_t i = at + int64_t(k);
      if (wrap_) {
        // The remainder keeps the sign of i, hence the second step: -5 in a buffer of 100 becomes
        // 95.
        i = ((i % n) + n) % n;
      } else if (i < 0) {
        // Skips the part before frame 0: a pulse at -5 resumes at k = 5.
        k += size_t(-i);
        continue;
      } else if (i >= n) {
        return;
      }
      size_t run = std::min<size_t>(len - k, size_t(n - i));
      for (size_t r = 0; r < run; ++r) o[size_t(i) + r] += value(k + r);
      k += run;
    }
  }

  std::vector<float>& out_;
  bool wrap_;
  Rng rng_;
  std::vector<float> noise_, pulse_, burst_;
};

void Colour(std::vector<float>& x, bool circular) {
  Svf lp;
  lp.Set(3200.0f, 0.6f);
  OnePole hp;
  hp.SetHz(28.0f);
  auto f = [&](float v) { return SoftClip(1.7f * hp.Hp(lp.Lp(v))); };
  if (circular) {
    // Up to half a second of warm-up lets the 28 Hz high-pass settle before the real pass.
    Circular(x, std::min<size_t>(x.size(), 22050), f);
  } else {
    for (float& v : x) v = f(v);
  }
}

}  // namespace

std::vector<float> Loop(size_t frames, float firingHz, uint64_t seed) {
  std::vector<float> out(frames, 0.0f);
  Pulses p(out, true, seed);
  Rng jitter(seed * 31 + 7);
  double period = double(kRate) / double(firingHz);
  int events = int(std::lround(double(frames) / period));
  // At 100 Hz the period is 441 frames and the jitter at most about 13. The first pulse may land
  // before frame 0 and wraps to the end.
  for (int k = 0; k < events; ++k) p.Fire(k * period + 0.03 * period * jitter.Bipolar(), k);
  Colour(out, true);
  return out;
}

std::vector<float> Ramp(const std::vector<float>& firingHz, uint64_t seed) {
  std::vector<float> out(firingHz.size(), 0.0f);
  Pulses p(out, false, seed);
  double phase = 0.0;
  int k = 0;
  p.Fire(0.0, k++);
  for (size_t i = 0; i < firingHz.size(); ++i) {
    double inc = double(firingHz[i]) / double(kRate);
    double next = phase + inc;
    if (next >= 1.0) {
      // With phase 0.9 and inc 0.25 the crossing is 0.4 frames after i. At most one pulse fires
      // per frame, so rates must stay below the sample rate.
      p.Fire(double(i) + (1.0 - phase) / inc, k++);  // the crossing falls between frames i, i+1
      next -= 1.0;
    }
    phase = next;
  }
  Colour(out, false);
  return out;
}

}  // namespace sc::synth::engine
