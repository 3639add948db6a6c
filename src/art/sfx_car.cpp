// Car sounds: engine hum, tyre skid and boost loops (built periodic, so their seams are exact),
// and the gear-change clunk; the thud of an obstacle hit.
#include "art/generators.h"
#include "art/sounds.h"
#include "platform/audio/synth/dsp.h"
#include "platform/audio/synth/engine.h"

namespace sc::synth::gen {
namespace {

using namespace sc::synth::dsp;

// Periodic noise through a filter, scaled to an RMS level.
template <typename F>
std::vector<float> FilteredNoise(size_t n, Rng& rng, float rms, F&& filter) {
  std::vector<float> v = Noise(n, rng);
  Circular(v, std::min<size_t>(n, 8192), filter);  // far longer than the filters' memory
  ScaleToRms(v, rms);
  return v;
}

}  // namespace

PcmClip EngineLoop() {
  // 1.5 s at 64 Hz firing (1920 rpm on four cylinders): 96 firings, 24 whole firing orders.
  size_t n = Frames(1.5f);
  PcmClip clip = MakeClip(kEngineLoop, 1, n, true);
  clip.samples = engine::Loop(n, kEngineLoopFiringHz, 0xE1161E);
  FinishLoop(clip, 0.9f);
  return clip;
}

PcmClip TyreSkid() {
  size_t n = Frames(1.2f);
  PcmClip clip = MakeClip(kTyreSkid, 1, n, true);
  Rng rng(0x5C1D);
  std::vector<float> pitchA = PeriodicWobble(n, 5.0f, rng);
  std::vector<float> pitchB = PeriodicWobble(n, 7.0f, rng);
  std::vector<float> ampA = PeriodicWobble(n, 9.0f, rng);
  std::vector<float> ampB = PeriodicWobble(n, 13.0f, rng);
  std::vector<float> ampN = PeriodicWobble(n, 4.0f, rng);
  // Two rubber squeals slightly apart (two tyres), each wandering in pitch.
  std::vector<float> fA(n), fB(n);
  const float* sine = SineTable();
  const uint32_t lfoInc = uint32_t(9.0 * 4294967296.0 / double(n));  // 9 cycles per loop
  for (size_t i = 0; i < n; ++i) {
    float lfo = SinPhase(sine, uint32_t(i) * lfoInc);
    fA[i] = 1040.0f * (1.0f + 0.030f * pitchA[i] + 0.006f * lfo);
    fB[i] = 1385.0f * (1.0f + 0.040f * pitchB[i]);
  }
  MakeWholeTurns(fA);
  MakeWholeTurns(fB);
  Svf bp;
  bp.Set(2400.0f, 0.8f);
  std::vector<float> hiss = FilteredNoise(n, rng, 0.16f, [&](float x) { return bp.Bp(x); });
  OnePole lp1, lp2;
  lp1.SetHz(260.0f);
  lp2.SetHz(260.0f);
  std::vector<float> rumble = FilteredNoise(n, rng, 0.12f, [&](float x) { return lp2.Lp(lp1.Lp(x)); });
  uint32_t pa = 0, pb = 0;
  for (size_t i = 0; i < n; ++i) {
    float a = SinPhase(sine, pa) + 0.32f * SinPhase(sine, pa * 2u) + 0.12f * SinPhase(sine, pa * 3u);
    float b = SinPhase(sine, pb) + 0.25f * SinPhase(sine, pb * 2u);
    pa += FastInc(fA[i]);
    pb += FastInc(fB[i]);
    float tone = 0.30f * a * (0.72f + 0.28f * ampA[i]) + 0.16f * b * (0.6f + 0.4f * ampB[i]);
    float x = tone + hiss[i] * (0.7f + 0.3f * ampN[i]) + rumble[i];
    clip.samples[i] = SoftClip(1.3f * x);
  }
  Svf tone;
  tone.Set(5200.0f, 0.6f);
  Circular(clip.samples, std::min<size_t>(n, 8192), [&](float x) { return tone.Lp(x); });
  FinishLoop(clip, 0.85f);
  return clip;
}

PcmClip Boost() {
  // Turbo whine over a hiss and a low roar; 1.6 s so the whine and its vibrato fit whole cycles.
  size_t n = Frames(1.6f);
  PcmClip clip = MakeClip(kBoost, 1, n, true);
  Rng rng(0xB0057);
  Svf hp;
  hp.Set(3800.0f, 0.7f);
  std::vector<float> hiss = FilteredNoise(n, rng, 0.20f, [&](float x) { return hp.Hp(x); });
  OnePole r1, r2;
  r1.SetHz(320.0f);
  r2.SetHz(320.0f);
  std::vector<float> roar = FilteredNoise(n, rng, 0.30f, [&](float x) { return r2.Lp(r1.Lp(x)); });
  Svf body;
  body.Set(900.0f, 1.3f);
  std::vector<float> mid = FilteredNoise(n, rng, 0.12f, [&](float x) { return body.Bp(x); });
  std::vector<float> flutter = PeriodicWobble(n, 11.0f, rng);
  std::vector<float> swell = PeriodicWobble(n, 2.5f, rng);
  const float* sine = SineTable();
  std::vector<float> whineHz(n);
  const uint32_t vibInc = uint32_t(8.0 * 4294967296.0 / double(n));  // 8 cycles per loop
  for (size_t i = 0; i < n; ++i) whineHz[i] = 2800.0f * (1.0f + 0.004f * SinPhase(sine, uint32_t(i) * vibInc));
  MakeWholeTurns(whineHz);
  uint32_t ph = 0;
  for (size_t i = 0; i < n; ++i) {
    float whine = 0.07f * SinPhase(sine, ph) + 0.025f * SinPhase(sine, ph * 2u);
    ph += FastInc(whineHz[i]);
    float x = hiss[i] * (0.85f + 0.15f * swell[i]) + roar[i] * (0.75f + 0.25f * flutter[i]) + mid[i] + whine;
    clip.samples[i] = SoftClip(1.4f * x);
  }
  FinishLoop(clip, 0.85f);
  return clip;
}

PcmClip GearChange() {
  size_t n = Frames(0.45f);
  PcmClip clip = MakeClip(kGearChange, 1, n, false);
  Rng rng(0x6EA2);
  std::vector<float>& s = clip.samples;
  // Two mechanical knocks (out of gear, into gear) as damped resonances plus a click.
  struct Knock {
    float at, gain;
  };
  for (Knock k : {Knock{0.0f, 1.0f}, Knock{0.085f, 0.75f}}) {
    size_t start = Frames(k.at);
    Svf click;
    click.Set(3000.0f, 0.7f);
    Decay e1(0.028f, 0.9f), e2(0.011f, 0.45f), e3(0.0025f, 0.6f);
    SineOsc low, mid;
    low.SetHz(105.0f);
    mid.SetHz(330.0f);
    mid.phase = PhaseOf(0.08f);
    for (size_t i = 0; start + i < n && i < Frames(0.25f); ++i) {
      float v = e1.Next() * low.Tick() + e2.Next() * mid.Tick() + e3.Next() * click.Lp(rng.Bipolar());
      s[start + i] += k.gain * v;
    }
  }
  // A short breath of air (the clutch / blow-off) sweeping down.
  Svf bp;
  float env = 0.0f;
  Decay sweep(0.25f), fall(0.09f);
  const size_t rise = Frames(0.03f);
  for (size_t i = 0; i < n; ++i) {
    float sw = sweep.Next();
    if ((i & 15) == 0) bp.Set(2600.0f * sw + 500.0f, 1.2f);
    float target = i < rise ? float(i) / float(rise) : fall.Next();
    env += 0.05f * (target - env);
    s[i] += 0.35f * env * bp.Bp(rng.Bipolar());
  }
  for (float& v : s) v = SoftClip(1.2f * v);
  FinishOneShot(clip, 0.9f);
  return clip;
}

// A hollow wooden thud: a low knock with a short woody ring and a scrape of noise.
PcmClip ObstacleHit() {
  size_t n = Frames(0.6f);
  PcmClip clip = MakeClip(art::kObstacleHit, 1, n, false);
  Rng rng(0x0B57);
  std::vector<float>& s = clip.samples;
  Svf knock, scrape;
  knock.Set(900.0f, 0.8f);
  scrape.Set(2200.0f, 1.1f);
  Decay thud(0.09f, 1.0f), ring(0.16f, 0.4f), grit(0.05f, 0.5f), bend(0.06f);
  SineOsc low, wood;
  wood.SetHz(410.0f);
  for (size_t i = 0; i < n; ++i) {
    if ((i & 15) == 0) low.SetHz(70.0f + 50.0f * bend.Next());
    float t = thud.Next();
    float v = t * (low.Tick() + 0.3f * knock.Lp(rng.Bipolar())) + ring.Next() * wood.Tick() +
              grit.Next() * scrape.Bp(rng.Bipolar());
    s[i] = v;
  }
  FinishOneShot(clip, 0.85f);
  return clip;
}

}  // namespace sc::synth::gen
