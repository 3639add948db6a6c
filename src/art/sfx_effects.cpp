// The game's effect table: chimes, clicks, whooshes, fanfare, explosion, beeps, applause.
#include <array>

#include "art/generators.h"
#include "art/sounds.h"
#include "platform/audio/synth/dsp.h"
#include "platform/audio/synth/engine.h"

namespace sc::synth::gen {
namespace {

using namespace sc::synth::dsp;
using art::Effect;
using art::EffectClipName;

// AddStruck multiplies ratio and gain by the tone's own hz and gain, so one table serves several
// pitches. In the tables below a higher ratio has a shorter tau, which makes a tone grow duller as
// it rings.
struct Partial {
  float ratio, gain, tau;  // frequency ratio, level, decay time constant (s)
};

// Adds a struck tone (sum of decaying sine partials, soft attack) into mono s at `at` seconds.
void AddStruck(std::vector<float>& s, float at, float hz, float gain, const Partial* partials, int count,
               float attack = 0.0015f) {
  size_t start = Frames(at);
  // At least one frame, so the ramp below never divides by zero.
  size_t att = std::max<size_t>(Frames(attack), 1);
  for (int p = 0; p < count; ++p) {
    SineOsc osc;
    osc.SetHz(hz * partials[p].ratio);
    float e = gain * partials[p].gain, c = DecayCoef(partials[p].tau);
    // Seven time constants leave about 0.1% of the level, so stopping there drops nothing audible.
    // The inner min stops the unsigned subtraction from wrapping when start lies past the end: the
    // length becomes 0. In Checkpoint a strike at 0.09 s with tau 0.32 asks for 2.24 s and gets
    // the 0.91 s left.
    size_t len = std::min(s.size() - std::min(s.size(), start), Frames(partials[p].tau * 7.0f));
    for (size_t i = 0; i < len; ++i) {
      float a = i < att ? float(i) / float(att) : 1.0f;
      s[start + i] += a * e * osc.Tick();
      e *= c;
    }
  }
}

// A sustained beep: a sine with a few soft odd harmonics, gated with quick attack and release.
void AddBeep(std::vector<float>& s, float hz, float gate, float release, float sag) {
  std::vector<float> tone(NoteFrames(Frames(gate), release));
  SineOsc f1, f3, f5;
  f1.SetHz(hz);
  f3.SetHz(hz * 3.0f);
  f5.SetHz(hz * 5.0f);
  for (float& v : tone) v = f1.Tick() + 0.16f * f3.Tick() + 0.05f * f5.Tick();
  // The sustain level is 1 - sag: 0.9 for the countdown beep, 0.7 for the longer Go tone. The gate
  // and release must match those that sized the buffer.
  ApplyAdsr(tone, Frames(gate), 0.003f, 0.25f, 1.0f - sag, release);
  for (size_t i = 0; i < tone.size() && i < s.size(); ++i) s[i] += tone[i];
}

// Adds mono src into stereo dst at frame `start`, constant-power pan -1 (left) .. 1 (right).
void AddPanned(std::vector<float>& dst, const std::vector<float>& src, size_t start, float gain, float pan) {
  // Maps pan to an angle of 0 to a quarter turn. The squares of cosine and sine sum to 1, so power
  // stays level across the field; the centre gives about 0.707 on each side.
  float th = (pan + 1.0f) * 0.25f * kPi;
  float gl = gain * std::cos(th), gr = gain * std::sin(th);
  size_t frames = dst.size() / 2;
  // start counts stereo frames, not samples. A source that runs past the end is cut, and one that
  // starts past it adds nothing.
  for (size_t i = 0; i < src.size() && start + i < frames; ++i) {
    dst[2 * (start + i)] += gl * src[i];
    dst[2 * (start + i) + 1] += gr * src[i];
  }
}

// A brass-like note: three detuned saws through a low-pass that opens on the attack ("blat").
std::vector<float> BrassNote(float hz, float gate, bool vibrato) {
  SawOsc a, b, c;
  Svf lp;
  std::vector<float> out(NoteFrames(Frames(gate), 0.22f));
  const float up = Cents(8.0f), down = Cents(-8.0f);
  for (size_t i = 0; i < out.size(); ++i) {
    // Pitch and cutoff change slowly enough to be set once in 32 samples. Frame 0 is included, so
    // the oscillators and filter are set before their first use.
    if ((i & 31) == 0) {  // control rate
      float t = float(i) * kInvRate;
      // Vibrato waits 0.25 s, then deepens to its full 0.4% over the next third of a second, so
      // the start of the note stays steady.
      float vib = vibrato ? 1.0f + 0.004f * std::min(1.0f, std::max(0.0f, t - 0.25f) * 3.0f) *
                                       std::sin(kTwoPi * 5.5f * t)
                          : 1.0f;
      a.SetHz(hz * vib);
      b.SetHz(hz * vib * up);
      c.SetHz(hz * vib * down);
      // Rises from 0 to 1 in 30 ms, then relaxes towards 0.55; both branches give 1 where they
      // meet, so the cutoff doesn't jump. For G5 (784 Hz) the cutoff goes from about 940 Hz up to
      // 4860 and settles near 3100.
      float open = t < 0.03f ? t / 0.03f : 0.55f + 0.45f * std::exp(-(t - 0.03f) / 0.25f);
      lp.Set(std::min(hz * (1.2f + 5.0f * open), 9000.0f), 0.8f);
    }
    out[i] = SoftClip(1.4f * lp.Lp((a.Tick() + b.Tick() + c.Tick()) * 0.33f));
  }
  ApplyAdsr(out, Frames(gate), 0.012f, 0.18f, 0.8f, 0.22f);
  return out;
}

}  // namespace

PcmClip Checkpoint() {
  PcmClip clip = MakeClip(EffectClipName(Effect::Checkpoint), 1, Frames(1.0f), false);
  static constexpr Partial kBell[] = {
      {1.0f, 1.0f, 0.32f}, {2.01f, 0.42f, 0.18f}, {3.0f, 0.2f, 0.10f}, {4.17f, 0.12f, 0.06f}, {5.43f, 0.05f, 0.04f}};
  AddStruck(clip.samples, 0.0f, MidiHz(88), 0.8f, kBell, 5);   // E6
  AddStruck(clip.samples, 0.09f, MidiHz(95), 0.9f, kBell, 5);  // B6
  // Four cents above B6 is about 4.6 Hz, so this copy beats slowly against the strike before it.
  // The count of 2 takes just the first two partials of the table.
  AddStruck(clip.samples, 0.09f, MidiHz(95) * Cents(4.0f), 0.25f, kBell, 2);  // a little shimmer
  FinishOneShot(clip, 0.85f);
  return clip;
}

PcmClip ButtonPress() {
  PcmClip clip = MakeClip(EffectClipName(Effect::ButtonPress), 1, Frames(0.07f), false);
  // The second partial lies below the first, at 705 Hz, and is both louder and longer: it gives
  // the click its body.
  static constexpr Partial kTock[] = {{1.0f, 0.7f, 0.006f}, {0.47f, 1.0f, 0.011f}};
  AddStruck(clip.samples, 0.0f, 1500.0f, 1.0f, kTock, 2, 0.0008f);
  Rng rng(0xB7);
  Svf lp;
  lp.Set(4000.0f, 0.7f);
  float e = 0.5f, c = DecayCoef(0.0015f);
  // Eight time constants of the burst. The loop has no check against the clip's size, so the clip
  // must stay longer than 12 ms.
  for (size_t i = 0; i < Frames(0.012f); ++i) {
    clip.samples[i] += e * lp.Lp(rng.Bipolar());
    e *= c;
  }
  FinishOneShot(clip, 0.7f);
  return clip;
}

PcmClip MissionCompleteSlide() {
  const float len = 0.75f;
  size_t n = Frames(len);
  PcmClip clip = MakeClip(EffectClipName(Effect::MissionCompleteSlide), 2, n, false);
  Rng rng(0x511DE);
  Svf bp, air;
  std::vector<float> mono(n);
  for (size_t i = 0; i < n; ++i) {
    float x = float(i) / float(n);  // 0..1
    if ((i & 15) == 0) {
      // Powers of a ratio make the sweep even in pitch rather than in Hz: three octaves up from
      // 350 to 2800 Hz over the first 55%, then down to 1300.
      float sweep = x < 0.55f ? 350.0f * std::pow(2800.0f / 350.0f, x / 0.55f)
                              : 2800.0f * std::pow(1300.0f / 2800.0f, (x - 0.55f) / 0.45f);
      bp.Set(sweep, 1.4f);
      air.Set(sweep * 2.2f, 0.7f);
    }
    // Zero at both ends, with the peak moved forward to about 42% of the length by the 0.8 power.
    // Squaring it below flattens the ends, so the sound enters and leaves without a click.
    float shape = std::sin(kPi * std::pow(x, 0.8f));
    float w = rng.Bipolar();
    mono[i] = shape * shape * (bp.Bp(w) + 0.25f * air.Hp(w));
  }
  // Pan from left to right as it slides past.
  for (size_t i = 0; i < n; ++i) {
    // The angle runs from 15% to 85% of a quarter turn, so the quieter side keeps a gain of about
    // 0.23 and neither channel falls silent from panning.
    float th = (0.15f + 0.7f * float(i) / float(n)) * 0.5f * kPi;
    clip.samples[2 * i] = mono[i] * std::cos(th);
    clip.samples[2 * i + 1] = mono[i] * std::sin(th);
  }
  FinishOneShot(clip, 0.8f);
  return clip;
}

PcmClip MissionComplete() {
  size_t n = Frames(2.2f);
  PcmClip clip = MakeClip(EffectClipName(Effect::MissionComplete), 2, n, false);
  // "ta-ta-ta-taaa": G4 C5 E5 then G5 held over a C major chord.
  const float step = 0.13f, hold = 1.25f, top = 3 * step;
  AddPanned(clip.samples, BrassNote(MidiHz(67), 0.1f, false), Frames(0 * step), 0.9f, -0.1f);
  AddPanned(clip.samples, BrassNote(MidiHz(72), 0.1f, false), Frames(1 * step), 0.9f, 0.0f);
  AddPanned(clip.samples, BrassNote(MidiHz(76), 0.1f, false), Frames(2 * step), 0.9f, 0.1f);
  // Starts at 0.39 s; with its 1.25 s gate and 0.22 s release it ends near 1.86 s, inside the 2.2
  // s clip. A longer hold needs a longer clip, or AddPanned cuts the tail.
  AddPanned(clip.samples, BrassNote(MidiHz(79), hold, true), Frames(top), 1.0f, 0.0f);
  // C4, E4 and G4 spread across the field, with C3 in the centre as the bass. Each entry pairs
  // with the pan at the same index.
  const int chord[] = {60, 64, 67, 48};
  const float pans[] = {-0.5f, 0.45f, -0.2f, 0.0f};
  for (int k = 0; k < 4; ++k)
    AddPanned(clip.samples, BrassNote(MidiHz(float(chord[k])), hold, false), Frames(top), 0.45f, pans[k]);
  // Timpani and a soft cymbal on the held chord.
  Rng rng(0xFA2E);
  std::vector<float> hit(Frames(1.6f));
  Svf cym;
  cym.Set(6000.0f, 0.7f);
  Decay body(0.35f, 0.5f), shimmer(0.55f, 0.12f), bend(0.03f);
  const float* sine = SineTable();
  uint32_t ph = 0;
  for (size_t i = 0; i < hit.size(); ++i) {
    hit[i] = body.Next() * SinPhase(sine, ph) + shimmer.Next() * cym.Hp(rng.Bipolar());
    // The drum's pitch drops from about 127 Hz to 98. Adding to a running phase keeps the wave
    // continuous while the frequency moves.
    ph += FastInc(98.0f * (1.0f + 0.3f * bend.Next()));
  }
  AddPanned(clip.samples, hit, Frames(top), 1.0f, 0.0f);
  FinishOneShot(clip, 0.9f);
  return clip;
}

PcmClip Blast() {
  size_t n = Frames(2.2f);
  PcmClip clip = MakeClip(EffectClipName(Effect::Blast), 1, n, false);
  Rng rng(0xB1A57);
  std::vector<float>& s = clip.samples;
  Svf body, rumble, crackleBp;
  crackleBp.Set(3200.0f, 0.9f);
  rumble.Set(110.0f, 0.7f);
  const float* sine = SineTable();
  uint32_t ph = 0;
  float crackle = 0.0f, crackleEnv = 0.0f, crackleTarget = 0.0f, crackleCoef = DecayCoef(0.004f);
  Decay bend(0.12f), boomEnv(0.38f, 1.1f), close(0.18f), bodyEnv(0.45f, 0.9f), rumbleEnv(0.8f, 1.4f);
  // A chance per sample: 60 pops a second at the start, spread over the sample rate. With the
  // decay and the 50 ms wait, that makes about 27 pops on average.
  Decay popRate(0.5f, 60.0f * kInvRate);
  const size_t attack = Frames(0.002f), popsFrom = Frames(0.05f);
  for (size_t i = 0; i < n; ++i) {
    float att = std::min(1.0f, float(i) / float(attack));
    // The boom: a sine falling from 90 to 28 Hz.
    float boom = boomEnv.Next() * SinPhase(sine, ph);
    ph += FastInc(28.0f + 62.0f * bend.Next());
    // The body: noise through a low-pass that closes from 6 kHz down to ~200 Hz.
    float cl = close.Next();
    // The envelope advances on every sample, outside this test, so the sweep keeps its timing
    // whatever the update interval.
    if ((i & 15) == 0) body.Set(200.0f + 5800.0f * cl, 0.8f);
    float w = rng.Bipolar();
    float bodyv = bodyEnv.Next() * body.Lp(w);
    float rumblev = rumbleEnv.Next() * rumble.Lp(rng.Bipolar());
    // Debris crackle: sparse random pops, thinning out.
    float chance = popRate.Next();
    if (i > popsFrom && rng.Unit() < chance) crackleTarget = rng.Range(0.2f, 0.6f);
    // A pop sets only the target; the envelope glides towards it while the target itself decays
    // with a 4 ms constant, so pops don't start with a hard step.
    crackleEnv += 0.12f * (crackleTarget - crackleEnv);  // a fraction of a ms of attack
    crackle = crackleEnv * crackleBp.Bp(rng.Bipolar());
    crackleTarget *= crackleCoef;
    // The crackle is added after the clipper, so the loud boom can't squash it.
    s[i] = att * SoftClip(1.5f * (boom + bodyv + rumblev)) + crackle;
  }
  FinishOneShot(clip, 0.95f);
  return clip;
}

PcmClip CountdownBeep() {
  PcmClip clip = MakeClip(EffectClipName(Effect::CountdownBeep), 1, Frames(0.22f), false);
  AddBeep(clip.samples, MidiHz(81), 0.17f, 0.045f, 0.1f);  // A5
  FinishOneShot(clip, 0.55f);  // a steady tone: lower peak for a loudness like the others
  return clip;
}

PcmClip Go() {
  PcmClip clip = MakeClip(EffectClipName(Effect::Go), 1, Frames(0.72f), false);
  AddBeep(clip.samples, MidiHz(93), 0.56f, 0.14f, 0.3f);  // A6, an octave above the countdown
  FinishOneShot(clip, 0.6f);
  return clip;
}

namespace {

// The punchy confirm shared by play_button and play_and_car: a thump, two rising tones, a click.
void AddConfirm(std::vector<float>& s) {
  const float* sine = SineTable();
  uint32_t ph = 0;
  Decay bend(0.02f), env(0.07f, 0.9f);
  // The thump falls from 150 to 55 Hz. The min lets a clip shorter than 0.3 s pass here, but the
  // click loop further down still needs at least 10 ms.
  for (size_t i = 0; i < std::min(s.size(), Frames(0.3f)); ++i) {
    s[i] += env.Next() * SinPhase(sine, ph);
    ph += FastInc(55.0f + 95.0f * bend.Next());
  }
  static constexpr Partial kTone[] = {{1.0f, 1.0f, 0.09f}, {2.0f, 0.3f, 0.05f}, {3.0f, 0.1f, 0.03f}};
  AddStruck(s, 0.0f, MidiHz(84), 0.45f, kTone, 3);   // C6
  AddStruck(s, 0.065f, MidiHz(91), 0.6f, kTone, 3);  // G6
  Rng rng(0xC11C);
  float e = 0.6f, c = DecayCoef(0.0012f);
  for (size_t i = 0; i < Frames(0.01f); ++i) {
    s[i] += e * rng.Bipolar();
    e *= c;
  }
  // Shapes everything in the buffer so far, so PlayAndCar adds its engine after this call to keep
  // it out of the clipper.
  for (float& v : s) v = SoftClip(1.3f * v);
}

}  // namespace

PcmClip PlayButton() {
  PcmClip clip = MakeClip(EffectClipName(Effect::PlayButton), 1, Frames(0.4f), false);
  AddConfirm(clip.samples);
  FinishOneShot(clip, 0.9f);
  return clip;
}

PcmClip PlayAndCar() {
  size_t n = Frames(2.3f);
  PcmClip clip = MakeClip(EffectClipName(Effect::PlayAndCar), 1, n, false);
  AddConfirm(clip.samples);
  // Then the engine catches and revs: idle, up to ~4600 rpm, and back down.
  const float startAt = 0.12f;
  size_t m = n - Frames(startAt);
  std::vector<float> hz(m), throttle(m);
  Decay rise(0.12f), fall(0.35f);
  const size_t press = Frames(0.08f), lift = Frames(0.6f);
  for (size_t i = 0; i < m; ++i) {
    // Each decay is advanced only once its branch is reached, so the rise starts at the press and
    // the fall at the lift, not at frame 0.
    float up = i < press ? 0.0f : 1.0f - rise.Next();
    float down = i < lift ? 1.0f : fall.Next();
    throttle[i] = up * down;
    // The firing rate runs from 34 to nearly 154 Hz; at 30 rpm per Hz that is about 1020 to 4600
    // rpm.
    hz[i] = 34.0f + 120.0f * throttle[i];
  }
  std::vector<float> eng = engine::Ramp(hz, 0xE1162);
  size_t s0 = Frames(startAt);
  for (size_t i = 0; i < m; ++i) {
    float t = float(i) * kInvRate;
    // Fades in over 30 ms and out over the last 0.35 s, so the engine neither starts nor stops
    // abruptly.
    float fade = std::min(1.0f, t / 0.03f) * std::min(1.0f, float(m - i) / float(Frames(0.35f)));
    clip.samples[s0 + i] += 0.55f * fade * (0.45f + 0.55f * throttle[i]) * eng[i];
  }
  FinishOneShot(clip, 0.9f);
  return clip;
}

PcmClip NextButton() {
  size_t n = Frames(0.16f);
  PcmClip clip = MakeClip(EffectClipName(Effect::NextButton), 1, n, false);
  Rng rng(0x4E47);
  Svf bp;
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) * kInvRate;
    if ((i & 7) == 0) bp.Set(1800.0f * std::pow(6500.0f / 1800.0f, std::min(1.0f, t / 0.09f)), 1.8f);
    // Peaks at 40 ms and reaches zero at 110 ms; max holds it there, since squaring a negative
    // value would bring the noise back.
    float env = t < 0.04f ? t / 0.04f : std::max(0.0f, 1.0f - (t - 0.04f) / 0.07f);
    clip.samples[i] = 0.8f * env * env * bp.Bp(rng.Bipolar());
  }
  static constexpr Partial kTick[] = {{1.0f, 1.0f, 0.004f}, {2.3f, 0.4f, 0.002f}};
  // The tick lands at 90 ms, just as the sweep reaches its top.
  AddStruck(clip.samples, 0.09f, 3200.0f, 0.45f, kTick, 2, 0.0005f);
  FinishOneShot(clip, 0.7f);
  return clip;
}

PcmClip Applause() {
  const float len = 3.0f;
  size_t n = Frames(len);
  PcmClip clip = MakeClip(EffectClipName(Effect::Applause), 2, n, false);
  // One generator feeds every draw, so adding, removing or reordering one changes all the claps
  // after it.
  Rng rng(0xA991A05E);
  const int people = 30;
  std::vector<float> clap(Frames(0.04f));
  for (int p = 0; p < people; ++p) {
    // Each person: own pace, hand timbre, distance and seat.
    float rate = rng.Range(3.2f, 5.2f);
    float center = rng.Range(800.0f, 2400.0f), q = rng.Range(1.0f, 2.2f);
    float tau = rng.Range(0.005f, 0.011f), gain = rng.Range(0.45f, 1.0f), pan = rng.Range(-0.85f, 0.85f);
    // Every fifth person comes in late, up to 0.65 s after the start instead of 0.25.
    float t = rng.Range(0.0f, 0.25f) + (p % 5 == 0 ? rng.Range(0.1f, 0.4f) : 0.0f);
    float stop = rng.Range(1.7f, 2.9f);  // people stop one by one, clapping softer at the end
    while (t < stop) {
      Svf bp;
      bp.Set(center * rng.Range(0.9f, 1.1f), q);
      float e = 1.0f, c = DecayCoef(tau * rng.Range(0.8f, 1.2f));
      for (size_t i = 0; i < clap.size(); ++i) {
        float a = std::min(1.0f, float(i) / 12.0f);
        clap[i] = a * e * bp.Bp(rng.Bipolar());
        e *= c;
      }
      // Full level until about 0.39 s before the person stops, then down towards 0.35.
      float taper = std::min(1.0f, 0.35f + (stop - t) / 0.6f);
      AddPanned(clip.samples, clap, Frames(t), gain * taper * rng.Range(0.8f, 1.2f), pan);
      // The pace wavers by up to 8%: at 4 claps a second the gap is 0.23 to 0.27 s. Without it
      // each person would sound like a machine.
      t += (1.0f / rate) * rng.Range(0.92f, 1.08f);
    }
  }
  // A little room: cross-fed early reflections.
  std::vector<float> dry = clip.samples;
  size_t dl = Frames(0.011f), dr = Frames(0.017f), d3 = Frames(0.029f);
  for (size_t i = 0; i < n; ++i) {
    // Reads from the dry copy, so reflections don't feed further reflections. The first two swap
    // sides at different delays, which widens the sound; the third stays on its own side.
    if (i >= dl) clip.samples[2 * i] += 0.28f * dry[2 * (i - dl) + 1];
    if (i >= dr) clip.samples[2 * i + 1] += 0.28f * dry[2 * (i - dr)];
    if (i >= d3) {
      clip.samples[2 * i] += 0.15f * dry[2 * (i - d3)];
      clip.samples[2 * i + 1] += 0.15f * dry[2 * (i - d3) + 1];
    }
  }
  FadeOut(clip, 0.3f);
  FinishOneShot(clip, 0.9f);
  return clip;
}

}  // namespace sc::synth::gen
