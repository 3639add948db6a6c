/*
 * Fills, shapes and finishes sample buffers for the sound recipes. Envelope, scaling and clip
 * passes work in place on the caller's samples, and clip data is interleaved by channel. Random
 * helpers draw from the caller's Rng, so their result depends on its current state. The two Finish
 * functions chain the clip passes and end with Normalise, because the passes before it change the
 * peak.
 */
#include "platform/audio/synth/dsp.h"

#include <array>

namespace sc::synth::dsp {

// Built on the first call and shared afterwards. The extra entry closes the turn, so SinPhase can
// read table[i + 1] at i = 2047.
const float* SineTable() {
  static const std::array<float, kSineSize + 1> table = [] {
    std::array<float, kSineSize + 1> t{};
    for (int i = 0; i <= kSineSize; ++i) t[size_t(i)] = float(std::sin(6.283185307179586 * i / kSineSize));
    return t;
  }();
  return table.data();
}

void ApplyAdsr(float* p, size_t n, size_t gate, float attack, float decay, float sustain, float release) {
  const size_t r = Frames(release);
  gate = std::min(gate, n);
  // At least one frame, so the ramp never divides by zero, and at most the gate. With a gate of
  // 100 and an attack of 441 frames, the ramp takes 100 frames and still reaches 1.
  size_t a = std::min(std::max<size_t>(Frames(attack), 1), std::max<size_t>(gate, 1));
  a = std::min(a, gate);
  for (size_t i = 0; i < a; ++i) p[i] *= float(i + 1) / float(a);
  float level = a > 0 ? 1.0f : 0.0f;
  const float dcoef = DecayCoef(std::max(decay, 1e-4f));
  float d = 1.0f;
  for (size_t i = a; i < gate; ++i) {
    d *= dcoef;
    level = sustain + (1.0f - sustain) * d;
    p[i] *= level;
  }
  const size_t rel = std::min(r, n - gate);
  for (size_t i = 0; i < rel; ++i) {
    // Shaped over the full release even if the buffer ends sooner. With r = 4, t runs 0.75, 0.5,
    // 0.25, 0, starting from the last level before the gate ended.
    float t = 1.0f - float(i + 1) / float(r);
    p[gate + i] *= level * t * t;
  }
  for (size_t i = gate + rel; i < n; ++i) p[i] = 0.0f;
}

std::vector<float> Noise(size_t n, Rng& rng) {
  std::vector<float> v(n);
  for (float& s : v) s = rng.Bipolar();
  return v;
}

std::vector<float> PeriodicWobble(size_t n, float hz, Rng& rng) {
  // Control-rate noise (one point per 32 frames), low-passed circularly, interpolated up.
  const size_t m = std::max<size_t>(n / 32, 8);
  std::vector<float> c = Noise(m, rng);
  const float controlRate = kRate * float(m) / float(n);
  OnePole a, b;
  a.a = b.a = 1.0f - std::exp(-kTwoPi * hz / controlRate);
  // The warm-up covers the whole buffer, so the state at point 0 already comes from the end.
  Circular(c, m, [&](float x) { return b.Lp(a.Lp(x)); });
  float mean = 0.0f;
  for (float s : c) mean += s;
  mean /= float(m);
  float peak = 1e-9f;
  for (float& s : c) {
    s -= mean;
    peak = std::max(peak, std::fabs(s));
  }
  std::vector<float> v(n);
  for (size_t k = 0; k < m; ++k) {  // one straight segment per control point
    // Integer bounds tile the output without gaps: n = 100 and m = 8 give 0, 12, 25, 37 and so on
    // up to 100. The last segment heads back to c[0], closing the loop.
    size_t from = k * n / m, to = (k + 1) * n / m;
    float x0 = c[k] / peak, x1 = c[k + 1 < m ? k + 1 : 0] / peak;
    float step = (x1 - x0) / float(to - from);
    for (size_t i = from; i < to; ++i) v[i] = x0 + step * float(i - from);
  }
  return v;
}

void MakeWholeTurns(std::vector<float>& hz) {
  double turns = 0.0;
  for (float f : hz) turns += double(f);
  turns /= double(kSampleRate);
  if (turns <= 0.0) return;
  // A sum of 100.4 turns is scaled to 100; anything positive below one turn becomes one.
  double target = std::max(1.0, std::round(turns));
  float scale = float(target / turns);
  for (float& f : hz) f *= scale;
}

float Rms(const std::vector<float>& x) {
  double sum = 0.0;
  for (float v : x) sum += double(v) * double(v);
  return x.empty() ? 0.0f : float(std::sqrt(sum / double(x.size())));
}

void ScaleToRms(std::vector<float>& x, float rms) {
  float r = Rms(x);
  if (r < 1e-12f) return;
  float g = rms / r;
  for (float& v : x) v *= g;
}

void RemoveMean(PcmClip& clip) {
  int ch = clip.channels;
  size_t frames = clip.Frames();
  if (frames == 0) return;
  for (int c = 0; c < ch; ++c) {
    double sum = 0.0;
    for (size_t i = 0; i < frames; ++i) sum += clip.samples[i * size_t(ch) + size_t(c)];
    float mean = float(sum / double(frames));
    for (size_t i = 0; i < frames; ++i) clip.samples[i * size_t(ch) + size_t(c)] -= mean;
  }
}

void DcBlock(PcmClip& clip, float hz) {
  int ch = clip.channels;
  size_t frames = clip.Frames();
  float r = 1.0f - kTwoPi * hz * kInvRate;
  for (int c = 0; c < ch; ++c) {
    float x1 = 0.0f, y1 = 0.0f;
    for (size_t i = 0; i < frames; ++i) {
      float& s = clip.samples[i * size_t(ch) + size_t(c)];
      float y = s - x1 + r * y1;
      // Saved before s is overwritten, since s refers to the sample itself.
      x1 = s;
      y1 = y;
      s = y;
    }
  }
}

void Normalise(PcmClip& clip, float peak) {
  float m = 0.0f;
  for (float s : clip.samples) m = std::max(m, std::fabs(s));
  if (m < 1e-9f) return;
  float g = peak / m;
  for (float& s : clip.samples) s *= g;
}

void FadeIn(PcmClip& clip, float seconds) {
  size_t n = std::min(Frames(seconds), clip.Frames());
  int ch = clip.channels;
  for (size_t i = 0; i < n; ++i) {
    float g = float(i) / float(n);
    for (int c = 0; c < ch; ++c) clip.samples[i * size_t(ch) + size_t(c)] *= g;
  }
}

void FadeOut(PcmClip& clip, float seconds) {
  size_t frames = clip.Frames();
  size_t n = std::min(Frames(seconds), frames);
  int ch = clip.channels;
  for (size_t i = 0; i < n; ++i) {
    float g = float(i) / float(n);  // 0 at the last frame
    size_t f = frames - 1 - i;
    for (int c = 0; c < ch; ++c) clip.samples[f * size_t(ch) + size_t(c)] *= g * g;
  }
}

// The fade-out follows the DC block because that filter can leave a non-zero tail.
void FinishOneShot(PcmClip& clip, float peak) {
  DcBlock(clip);
  FadeIn(clip, 0.0005f);
  FadeOut(clip, 0.012f);
  Normalise(clip, peak);
}

// Fades would dip at the seam, and DcBlock would start from zero state there, so a constant offset
// is removed instead.
void FinishLoop(PcmClip& clip, float peak) {
  RemoveMean(clip);
  Normalise(clip, peak);
}

PcmClip MakeClip(std::string_view name, int channels, size_t frames, bool loop) {
  PcmClip c;
  c.name = std::string(name);
  c.channels = channels;
  c.loop = loop;
  c.samples.assign(frames * size_t(channels), 0.0f);
  return c;
}

}  // namespace sc::synth::dsp
