/*
 * Turns a Song's events into a looping stereo clip. Render converts steps to frames, renders or
 * reuses each sound, and adds scaled copies to a full-rate or half-rate bus and to quarter-rate
 * effect sends. The ducking curve has to exist before mixing, and the effects run after the last
 * send is in. The wet signal then joins the half-rate bus, that bus joins the full-rate one, and
 * the sum is levelled. Random generators are seeded from what identifies a sound, so the same
 * score renders the same samples.
 */
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "platform/audio/synth/dsp.h"
#include "platform/audio/synth/music.h"
#include "platform/log/log.h"

namespace sc::synth::music {
namespace {

using namespace sc::synth::dsp;

// Note buffers: every voice writes each frame, so growing one need not zero it first.
template <typename T>
struct UninitAlloc : std::allocator<T> {
  // A container may rebind its allocator to another type; this keeps the result an UninitAlloc, so
  // the construct overloads below stay in use.
  template <typename U>
  struct rebind {
    using other = UninitAlloc<U>;
  };
  UninitAlloc() = default;
  template <typename U>
  UninitAlloc(const UninitAlloc<U>&) noexcept {}
  // Used when a vector grows without a value. The missing parentheses leave a float uninitialised,
  // so code that resizes a Buffer must write each element before reading it.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;  // default-initialised: left as is
  }
  // Used when a value is given, so Buffer(len, 0.0f) and assign still produce real zeros.
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
using Buffer = std::vector<float, UninitAlloc<float>>;

// Vibrato factor at time t: fades in after `delay`, 5.2 Hz.
inline float Vibrato(float cents, float t, float delay) {
  // Returns exactly 1 before the delay, so the pitch starts steady. Full depth comes 0.35 s after
  // the delay: with a delay of 0.18 and 20 cents, the swing at t = 0.355 is limited to 10 cents.
  if (cents <= 0.0f || t < delay) return 1.0f;
  float depth = std::min(1.0f, (t - delay) / 0.35f) * cents;
  return Cents(depth * std::sin(kTwoPi * 5.2f * t));
}

// ---- pitched voices (mono, gate frames + release) -------------------------------------------

// `speed` is 2 when rendering at half rate (see RenderNote): it scales time for the vibrato.
Buffer RenderPitched(const Instrument& in, float hz, size_t gate, Rng& rng, float speed = 1.0f) {
  // The voice is rendered raw, then shaped by its envelope.
  const size_t n = NoteFrames(gate, in.release);
  // Starts uninitialised. Each case, including the default, has to fill all n frames, because
  // ApplyAdsr multiplies what is already there.
  Buffer out(n);
  Svf lp;
  lp.Set(in.cutoff, in.q);
  float fenv = 1.0f, fcoef = DecayCoef(std::max(in.filterDecay, 1e-3f));
  // The envelope advances every frame but the filter is retuned every 16th, which saves most of
  // the coefficient work. Callers must therefore tick it once per frame, in order.
  auto filterTick = [&](size_t i, float base) {
    if ((i & 15) == 0) lp.Set(std::min(base + in.envCutoff * fenv, 16000.0f), in.q);
    fenv *= fcoef;
  };
  switch (in.kind) {
    case Kind::Pad: {
      SawOsc a, b, c;
      a.SetHz(hz);
      b.SetHz(hz * Cents(in.detune));
      c.SetHz(hz * Cents(-in.detune));
      // Random start phases keep the three saws from jumping together at the note start. They come
      // from the note's own generator, so they repeat from render to render.
      a.phase = rng.Unit();
      b.phase = rng.Unit();
      c.phase = rng.Unit();
      for (size_t i = 0; i < n; ++i) {
        // Without a cutoff envelope the filter keeps the setting made before the switch, so no
        // retuning is needed.
        if (in.envCutoff > 0.0f) filterTick(i, in.cutoff);
        out[i] = lp.Lp((a.Tick() + b.Tick() + c.Tick()) * 0.33f);
      }
      break;
    }
    case Kind::Keys: {
      SineOsc car, mod, car2;
      car.SetHz(hz);
      mod.SetHz(hz);
      car2.SetHz(hz * 2.0f);
      float idx = 1.0f, icoef = DecayCoef(std::max(in.filterDecay, 1e-3f));
      // TickPm takes turns, so the radian index is divided by two pi. With drive 1 the modulation
      // starts at 1.25 radians and decays towards 0.25, making the attack brighter than the tail.
      const float base = in.drive * 0.25f / kTwoPi, hit = in.drive / kTwoPi;  // index in turns
      for (size_t i = 0; i < n; ++i) {
        float m = mod.Tick();
        float v = car.TickPm((base + hit * idx) * m) + 0.1f * car2.Tick();
        idx *= icoef;
        out[i] = v;
      }
      break;
    }
    case Kind::Bass: {
      SawOsc saw;
      SineOsc sub;
      saw.SetHz(hz);
      sub.SetHz(hz);
      for (size_t i = 0; i < n; ++i) {
        filterTick(i, in.cutoff);
        // The sub sine joins after the low-pass, so the filter envelope leaves the fundamental's
        // weight alone.
        float x = lp.Lp(0.7f * saw.Tick()) + 0.6f * sub.Tick();
        out[i] = SoftClip(in.drive * x);
      }
      break;
    }
    case Kind::SoftBass: {
      SineOsc s;
      TriOsc t;
      s.SetHz(hz);
      t.SetHz(hz);
      for (size_t i = 0; i < n; ++i) out[i] = SoftClip(in.drive * (s.Tick() + 0.3f * t.Tick()));
      break;
    }
    case Kind::Lead:
    case Kind::PulseLead: {
      // For PulseLead, a saw minus a copy shifted by 0.3 of a turn is a pulse wave: the ramps
      // cancel and two flat levels remain. Both saws of a pair must therefore get the same
      // frequency, or the pulse width would drift.
      SawOsc a, b, a2, b2;
      a.phase = 0.0f;
      b.phase = 0.5f;
      a2.phase = 0.3f;
      b2.phase = 0.8f;
      const bool pulse = in.kind == Kind::PulseLead;
      const float up = Cents(in.detune * 0.5f), down = Cents(-in.detune * 0.5f);
      for (size_t i = 0; i < n; ++i) {
        if ((i & 15) == 0) {
          float f = hz * Vibrato(in.vibrato, float(i) * kInvRate * speed, 0.18f);
          a.SetHz(f * up);
          b.SetHz(f * down);
          a2.SetHz(f * up);
          b2.SetHz(f * down);
        }
        filterTick(i, in.cutoff);
        float x = pulse ? (a.Tick() - a2.Tick() + b.Tick() - b2.Tick()) * 0.35f : (a.Tick() + b.Tick()) * 0.5f;
        out[i] = SoftClip(in.drive * lp.Lp(x));
      }
      break;
    }
    case Kind::Flute: {
      TriOsc t;
      SineOsc s;
      OnePole breathHp;
      // The breath noise is high-passed at twice the note's frequency, so it sits mostly above the
      // tone.
      breathHp.SetHz(hz * 2.0f);
      for (size_t i = 0; i < n; ++i) {
        if ((i & 15) == 0) {
          // At half rate, frame 5512 is about 0.25 s into the note, yet i * kInvRate gives 0.125;
          // speed = 2 corrects this, so vibrato rate and delay stay in real seconds.
          float f = hz * Vibrato(in.vibrato, float(i) * kInvRate * speed, 0.25f);
          t.SetHz(f);
          s.SetHz(f);
        }
        float x = 0.6f * t.Tick() + 0.7f * s.Tick() + 0.05f * breathHp.Hp(rng.Bipolar());
        out[i] = lp.Lp(x);
      }
      break;
    }
    case Kind::Pluck: {
      SawOsc a, b;
      a.SetHz(hz);
      b.SetHz(hz * Cents(in.detune));
      // The offset keeps the two saws from starting in step, where they would simply double each
      // other.
      b.phase = 0.4f;
      for (size_t i = 0; i < n; ++i) {
        filterTick(i, in.cutoff);
        out[i] = lp.Lp((a.Tick() + b.Tick()) * 0.5f);
      }
      break;
    }
    default:
      std::fill(out.begin(), out.end(), 0.0f);
      break;
  }
  // Applied after the voice, so filters and saturation see a steady level and the envelope does
  // not change the tone.
  ApplyAdsr(out.data(), out.size(), gate, in.attack, in.decay, in.sustain, in.release);
  return out;
}

// ---- drums (mono, one hit) ------------------------------------------------------------------

Buffer RenderDrum(const Instrument& in, Rng& rng) {
  const float tune = in.tune;
  const float* sine = SineTable();
  Buffer out;
  switch (in.kind) {
    case Kind::Kick: {
      out.resize(Frames(0.5f));
      uint32_t ph = 0;
      OnePole click;
      click.SetHz(3500.0f);
      // The sweep starts the pitch at 46 + 115 = 161 Hz for tune 1 and lets it fall towards 46 Hz
      // with a 32 ms time constant. The instrument's decay sets the body, while the click has its
      // own short one.
      Decay sweep(0.032f), body(in.decay), clickEnv(0.003f, 0.3f);
      for (size_t i = 0; i < out.size(); ++i) {
        float att = std::min(1.0f, float(i) / 40.0f);
        float v = body.Next() * SinPhase(sine, ph) + clickEnv.Next() * click.Lp(rng.Bipolar());
        // Advanced after the sample is read, so each hit begins at phase 0 and the sine starts
        // from zero.
        ph += FastInc(tune * (46.0f + 115.0f * sweep.Next()));
        out[i] = att * SoftClip(in.drive * v);
      }
      break;
    }
    case Kind::Snare: {
      out.resize(Frames(0.35f));
      SineOsc t1, t2;
      t1.SetHz(190.0f * tune);
      t2.SetHz(330.0f * tune);
      Svf hp, bp;
      hp.Set(1400.0f, 0.6f);
      bp.Set(4500.0f, 0.9f);
      // The instrument's decay shapes the noise alone; the two tones keep fixed, shorter decays.
      // Likewise tune moves the tones and leaves the noise filters where they are.
      Decay e1(0.05f, 0.55f), e2(0.035f, 0.3f), en(in.decay);
      for (size_t i = 0; i < out.size(); ++i) {
        float att = std::min(1.0f, float(i) / 30.0f);
        float tone = e1.Next() * t1.Tick() + e2.Next() * t2.Tick();
        float w = rng.Bipolar();
        float noise = en.Next() * (0.7f * hp.Hp(w) + 0.3f * bp.Bp(w));
        out[i] = att * SoftClip(in.drive * (tone + noise));
      }
      break;
    }
    case Kind::Clap: {
      out.resize(Frames(0.32f));
      Svf bp;
      bp.Set(1250.0f * tune, 1.3f);
      const size_t bursts[] = {0, Frames(0.009f), Frames(0.018f)}, tailAt = Frames(0.026f);
      const float bc = DecayCoef(0.0035f);
      float burst = 0.0f;
      Decay tail(in.decay, 0.7f);
      for (size_t i = 0; i < out.size(); ++i) {
        // Three bursts at 0, 9 and 18 ms imitate several hands. Each adds to what is left of the
        // one before: about 0.06 remains after 9 ms, so the second peaks near 0.86.
        for (size_t b : bursts)
          if (i == b) burst += 0.8f;
        // tail.Next() is called from tailAt onwards and not earlier, otherwise the tail would
        // already have decayed before it is heard.
        float e = burst + (i >= tailAt ? tail.Next() : 0.0f);
        burst *= bc;
        float att = std::min(1.0f, float(i) / 20.0f);
        out[i] = att * e * bp.Bp(rng.Bipolar()) * 1.6f;
      }
      break;
    }
    case Kind::Hat:
    // Hat and OpenHat run identical code, so any difference between them comes from the
    // instrument's settings, mainly decay. The shaker gets a lower high-pass and an 8 ms attack in
    // place of 20 frames.
    case Kind::OpenHat:
    case Kind::Shaker: {
      const bool shaker = in.kind == Kind::Shaker;
      out.resize(Frames(std::min(in.decay * 7.0f, 1.2f)));
      Svf hp, bp;
      hp.Set((shaker ? 5500.0f : 7500.0f) * tune, 0.7f);
      bp.Set(10500.0f * tune, 1.2f);
      OnePole soft;
      soft.SetHz(11000.0f);
      const size_t att = shaker ? Frames(0.008f) : 20;
      Decay e(in.decay);
      for (size_t i = 0; i < out.size(); ++i) {
        float a = std::min(1.0f, float(i) / float(att));
        float w = rng.Bipolar();
        out[i] = a * e.Next() * soft.Lp(0.8f * hp.Hp(w) + 0.4f * bp.Bp(w));
      }
      break;
    }
    case Kind::Rim: {
      out.resize(Frames(0.08f));
      SineOsc a, b;
      a.SetHz(1650.0f * tune);
      b.SetHz(520.0f * tune);
      Svf bp;
      bp.Set(3000.0f * tune, 1.0f);
      Decay ea(0.007f, 0.5f), eb(0.012f, 0.5f), en(0.004f, 0.5f);
      for (size_t i = 0; i < out.size(); ++i) {
        float att = std::min(1.0f, float(i) / 12.0f);
        out[i] = att * (ea.Next() * a.Tick() + eb.Next() * b.Tick() + en.Next() * bp.Bp(rng.Bipolar()));
      }
      break;
    }
    case Kind::Crash: {
      // Four time constants leave nearly 2% of the level, and the 4 s cap can leave more, so this
      // case relies on the final fade to avoid a click.
      out.resize(Frames(std::min(in.decay * 4.0f, 4.0f)));  // then faded out (below)
      Svf hp, bp;
      hp.Set(3800.0f * tune, 0.7f);
      bp.Set(7200.0f * tune, 2.0f);
      OnePole soft;
      soft.SetHz(9000.0f);
      Decay e(in.decay);
      for (size_t i = 0; i < out.size(); ++i) {
        float att = std::min(1.0f, float(i) / 90.0f);
        float w = rng.Bipolar();
        out[i] = att * e.Next() * soft.Lp(0.6f * hp.Hp(w) + 0.5f * bp.Bp(w));
      }
      break;
    }
    case Kind::Tom: {
      out.resize(Frames(0.5f));
      uint32_t ph = 0;
      OnePole lp;
      lp.SetHz(2000.0f);
      Decay sweep(0.05f), body(in.decay), noise(0.01f, 0.15f);
      for (size_t i = 0; i < out.size(); ++i) {
        float att = std::min(1.0f, float(i) / 30.0f);
        out[i] = att * (body.Next() * SinPhase(sine, ph) + noise.Next() * lp.Lp(rng.Bipolar()));
        // The pitch starts 45% above its resting value, at 159.5 Hz for tune 1, and settles to 110
        // Hz.
        ph += FastInc(tune * 110.0f * (1.0f + 0.45f * sweep.Next()));
      }
      break;
    }
    default:
      break;
  }
  // The buffers stop where the decay is quiet but not silent: fade the last bit out.
  size_t fade = std::min(out.size() / 4, Frames(0.05f));
  // Counts back from the end, so i = 0 silences the last frame. The fade is 50 ms or a quarter of
  // the sound, whichever is shorter: an 80 ms rim has 3528 frames and fades over 882. An empty
  // buffer gives a fade of 0 and skips the loop.
  for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= float(i) / float(fade);
  return out;
}

// Depends on the order of the enum: drums must stay together after the pitched kinds, starting
// with Kick.
bool IsDrum(Kind k) { return k >= Kind::Kick; }

// Voices dark enough (low-passed at a few kHz at most) to synthesise and mix at 22050 Hz.
bool HalfRate(Kind k) {
  // Decides the render rate, the bus and how often the send is halved. Render asks it each time,
  // so those choices cannot disagree.
  return k == Kind::Pad || k == Kind::Bass || k == Kind::SoftBass || k == Kind::Keys || k == Kind::Flute;
}

// A note at its mixing rate: half-rate voices run the same code with frequencies doubled and
// times halved, which is the voice at 22050 Hz.
Buffer RenderNote(const Instrument& in, int midi, size_t gate, Rng& rng) {
  if (!HalfRate(in.kind)) return RenderPitched(in, MidiHz(float(midi)), gate, rng);
  // A4 is rendered as 880 Hz in 44100 Hz terms, which is 440 Hz when played at 22050. The copy
  // changes times and frequencies alone; q, detune and vibrato are ratios and hold at either rate.
  // Rounding the gate up keeps a one-frame gate from becoming zero.
  Instrument h = in;
  h.attack *= 0.5f, h.decay *= 0.5f, h.release *= 0.5f, h.filterDecay *= 0.5f;
  h.cutoff *= 2.0f, h.envCutoff *= 2.0f;
  return RenderPitched(h, 2.0f * MidiHz(float(midi)), (gate + 1) / 2, rng, 2.0f);
}

// Mixing into loop buses, wrapping around the end. `curve` (optional, one gain per half-rate
// frame) is the sidechain ducking; `shift` is 1 when the bus runs at full rate, 0 at half rate.
inline int64_t Wrap(int64_t j, int64_t n) {
  // The remainder keeps the sign of j, so a negative position needs n added: -3 with n = 100
  // becomes 97. n must not be zero.
  j %= n;
  return j < 0 ? j + n : j;
}

// Mono source into an interleaved stereo bus with gains gl, gr.
void MixMono(std::vector<float>& bus, const float* src, size_t len, int64_t start, float gl, float gr,
             const float* curve, int shift) {
  const int64_t n = int64_t(bus.size() / 2);
  int64_t j = Wrap(start, n);
  size_t i = 0;
  // Each pass copies up to the end of the bus and then restarts at frame 0. A sound longer than
  // the loop goes round several times and overlaps itself.
  while (i < len) {
    size_t run = std::min<size_t>(len - i, size_t(n - j));
    float* __restrict d = bus.data() + 2 * j;
    const float* __restrict s = src + i;
    if (curve) {
      for (size_t k = 0; k < run; ++k) {
        // The curve has one gain per half-rate frame, so a full-rate position is shifted: frames
        // 1000 and 1001 both read entry 500.
        float c = curve[size_t(j + int64_t(k)) >> shift];
        d[2 * k] += gl * c * s[k];
        d[2 * k + 1] += gr * c * s[k];
      }
    } else {
      for (size_t k = 0; k < run; ++k) {
        d[2 * k] += gl * s[k];
        d[2 * k + 1] += gr * s[k];
      }
    }
    i += run;
    j = 0;
  }
}

// Interleaved stereo source (len frames) into an interleaved stereo bus.
void MixStereo(std::vector<float>& bus, const float* src, size_t len, int64_t start, float g, const float* curve,
               int shift) {
  const int64_t n = int64_t(bus.size() / 2);
  int64_t j = Wrap(start, n);
  size_t i = 0;
  while (i < len) {
    size_t run = std::min<size_t>(len - i, size_t(n - j));
    float* __restrict d = bus.data() + 2 * j;
    const float* __restrict s = src + 2 * i;
    if (curve) {
      for (size_t k = 0; k < run; ++k) {
        // Panning is already part of a chord's samples, so one gain serves both channels.
        float c = g * curve[size_t(j + int64_t(k)) >> shift];
        d[2 * k] += c * s[2 * k];
        d[2 * k + 1] += c * s[2 * k + 1];
      }
    } else {
      for (size_t k = 0; k < 2 * run; ++k) d[k] += g * s[k];
    }
    i += run;
    j = 0;
  }
}

// Mono source into a mono bus.
void MixSend(std::vector<float>& bus, const float* src, size_t len, int64_t start, float g) {
  const int64_t n = int64_t(bus.size());
  int64_t j = Wrap(start, n);
  size_t i = 0;
  while (i < len) {
    size_t run = std::min<size_t>(len - i, size_t(n - j));
    float* __restrict d = bus.data() + j;
    const float* __restrict s = src + i;
    for (size_t k = 0; k < run; ++k) d[k] += g * s[k];
    i += run;
    j = 0;
  }
}

// Effects run over the loop "circularly": first over the last `warm` frames with the output
// discarded, then over every frame, so their state at frame 0 is what the end of the loop
// left behind and the wet signal wraps around the seam too. Both run at a quarter rate
// (11025 Hz: their returns are dark anyway) and add into an interleaved stereo bus.
constexpr float kFxRate = kRate / 4.0f;

// Stereo ping-pong delay of a mono send with a darkening feedback path.
class PingPong {
 public:
  PingPong(size_t delay, float feedback) : lineL_(delay, 0.0f), lineR_(delay, 0.0f), fb_(feedback) {
    // SetHz assumes the full sample rate. Multiplying by kRate / kFxRate = 4 asks for 14000 Hz,
    // which acts as 3500 Hz at the quarter rate.
    damp_.SetHz(3500.0f * kRate / kFxRate);
  }
  template <bool kWrite>
  void Run(const float* send, size_t from, size_t to, float* out, float level) {
    const size_t d = lineL_.size();
    for (size_t i = from; i < to; ++i) {
      // Both lines are read before being overwritten, so the values are exactly d frames old. The
      // send enters on the left and crosses over on each trip: a click is heard left after d
      // frames, right after 2d at fb_, and left again after 3d at fb_ squared, slightly darker.
      float dl = lineL_[pos_], dr = lineR_[pos_];
      lineL_[pos_] = send[i] + fb_ * damp_.Lp(dr);
      lineR_[pos_] = fb_ * dl;
      if (++pos_ == d) pos_ = 0;
      if (kWrite) {
        out[2 * i] += level * dl;
        out[2 * i + 1] += level * dr;
      }
    }
  }

 private:
  std::vector<float> lineL_, lineR_;
  float fb_;
  OnePole damp_;
  size_t pos_ = 0;
};

// A small feedback-delay-network reverb: four lines, Hadamard mixing, damped, diffused input.
class Fdn {
 public:
  explicit Fdn(float rt60) {
    for (int k = 0; k < 4; ++k) {
      line_[k].assign(kLens[k], 0.0f);
      // Gives each line the loss per trip that adds up to 60 dB over rt60, so long and short lines
      // fade at the same pace. For 359 frames and 1.6 s the gain is about 0.87.
      g_[k] = std::pow(10.0f, -3.0f * float(kLens[k]) / (rt60 * kFxRate));
      damp_[k].SetHz(4200.0f * kRate / kFxRate);
    }
    for (int k = 0; k < 2; ++k) ap_[k].assign(kAp[k], 0.0f);
    inHp_.SetHz(180.0f * kRate / kFxRate);
  }
  template <bool kWrite>
  void Run(const float* send, size_t from, size_t to, float* out, float level) {
    for (size_t i = from; i < to; ++i) {
      float x = inHp_.Hp(send[i]);
      for (int k = 0; k < 2; ++k) {
        // An all-pass stage: it smears a click into a dense series of echoes while leaving the
        // level of each frequency unchanged. The two stages run in sequence, the output x of one
        // feeding the next.
        float d = ap_[k][apos_[k]];
        float v = x + 0.6f * d;
        ap_[k][apos_[k]] = v;
        x = d - 0.6f * v;
        if (++apos_[k] == kAp[k]) apos_[k] = 0;
      }
      float a = line_[0][pos_[0]], b = line_[1][pos_[1]], c = line_[2][pos_[2]], d = line_[3][pos_[3]];
      // Sums and differences apply the 4x4 Hadamard matrix with few operations. The factor 0.5
      // makes the mixing preserve energy, so the decay is set by g_ and the damping; a larger
      // factor could make the tail grow.
      float s1 = a + b, d1 = a - b, s2 = c + d, d2 = c - d;
      float h[4] = {(s1 + s2) * 0.5f, (d1 + d2) * 0.5f, (s1 - s2) * 0.5f, (d1 - d2) * 0.5f};
      for (int k = 0; k < 4; ++k) {
        // The input enters odd lines inverted, which makes the left and right tails differ. Every
        // line is read above before any is written here.
        line_[k][pos_[k]] = ((k & 1) ? -x : x) + g_[k] * damp_[k].Lp(h[k]);
        if (++pos_[k] == kLens[k]) pos_[k] = 0;
      }
      if (kWrite) {
        out[2 * i] += level * (a + 0.6f * c);
        out[2 * i + 1] += level * (b + 0.6f * d);
      }
    }
  }

 private:
  // All four lengths are prime, so their echoes rarely coincide and the tail avoids an obvious
  // pitch.
  static constexpr size_t kLens[4] = {359, 401, 467, 509};  // 33..46 ms
  static constexpr size_t kAp[2] = {37, 97};
  std::vector<float> line_[4], ap_[2];
  size_t pos_[4] = {0, 0, 0, 0}, apos_[2] = {0, 0};
  float g_[4];
  OnePole damp_[4], inHp_;
};

// Needs a freshly built effect, whose delay lines start at zero. The first pass gets a null output
// because Run<false> never touches it; the second continues from the state that pass left. The
// output must hold two floats per send frame.
template <typename Effect>
void RunCircular(Effect& fx, const std::vector<float>& send, size_t warm, std::vector<float>& out, float level) {
  const size_t n = send.size();
  warm = std::min(warm, n);
  fx.template Run<false>(send.data(), n - warm, n, nullptr, level);
  fx.template Run<true>(send.data(), 0, n, out.data(), level);
}

// full (interleaved stereo, 2m frames) += half (interleaved stereo, m frames) interpolated up,
// wrapping at the end.
void AddUpsampled(std::vector<float>& full, const std::vector<float>& half) {
  // (Written with the wrap test inside: GCC's vectorised form of this loop is slower.)
  const size_t m = half.size() / 2;
  float* __restrict f = full.data();
  const float* __restrict h = half.data();
  // Even output frames take the half-rate value and odd ones the average of two neighbours: 0.2
  // followed by 0.6 adds 0.2, 0.4, 0.6. The last odd frame averages with frame 0, so the seam is
  // interpolated like any other point.
  for (size_t i = 0; i < m; ++i) {
    size_t nx = i + 1 < m ? i + 1 : 0;
    f[4 * i] += h[2 * i];
    f[4 * i + 1] += h[2 * i + 1];
    f[4 * i + 2] += 0.5f * (h[2 * i] + h[2 * nx]);
    f[4 * i + 3] += 0.5f * (h[2 * i + 1] + h[2 * nx + 1]);
  }
}

// Master-bus passes, written in blocks of eight lanes so they vectorise.
constexpr size_t kBlock = 4096;

double SumSquares(const std::vector<float>& x) {
  const float* __restrict p = x.data();
  const size_t n = x.size();
  double total = 0.0;
  for (size_t b = 0; b < n; b += kBlock) {
    const size_t len = std::min(kBlock, n - b);
    const float* __restrict q = p + b;
    // Sums stay in float within a block for speed and move to double after it, so a small square
    // is not lost against the total of a long song.
    float lanes[8] = {};
    for (size_t g = 0; g < len / 8; ++g)
      for (size_t k = 0; k < 8; ++k) lanes[k] += q[g * 8 + k] * q[g * 8 + k];
    for (size_t i = len / 8 * 8; i < len; ++i) lanes[0] += q[i] * q[i];
    for (float l : lanes) total += double(l);
  }
  return total;
}

// Interleaved stereo x = soft-saturated pre * x; reports each channel's mean and the peak.
// The curve x(27 + x^2)/(27 + 9x^2) is tanh-like up to |x| = 3 and keeps rising (slowly,
// monotonically) beyond, so it needs no clamp.
void Saturate(std::vector<float>& x, float pre, double& meanL, double& meanR, float& peak) {
  float* __restrict p = x.data();
  const size_t n = x.size();
  for (size_t i = 0; i < n; ++i) {
    float v = pre * p[i];
    float v2 = v * v;
    // Reaches exactly 1 at v = 3 and about 1.08 at v = 6, so the result can exceed 1 and Render
    // still has to scale it.
    p[i] = v * (27.0f + v2) / (27.0f + 9.0f * v2);
  }
  double totals[2] = {0.0, 0.0};
  float hi[8] = {};
  for (size_t b = 0; b < n; b += kBlock) {
    const size_t len = std::min(kBlock, n - b);  // kBlock is even: lanes 0, 2, .. are left
    const float* __restrict q = p + b;
    float lanes[8] = {};
    for (size_t g = 0; g < len / 8; ++g)
      for (size_t k = 0; k < 8; ++k) {
        float y = q[g * 8 + k];
        lanes[k] += y;
        float a = std::fabs(y);
        hi[k] = hi[k] > a ? hi[k] : a;
      }
    for (size_t i = len / 8 * 8; i < len; ++i) {
      // Both the block start and i's starting value are multiples of 8, so the parity of i still
      // tells left from right.
      lanes[i & 1] += q[i];
      hi[0] = std::max(hi[0], std::fabs(q[i]));
    }
    for (size_t k = 0; k < 8; ++k) totals[k & 1] += double(lanes[k]);
  }
  // At least 1, so an empty buffer gives means of zero rather than a division by zero.
  const double frames = double(std::max<size_t>(n / 2, 1));
  meanL = totals[0] / frames;
  meanR = totals[1] / frames;
  peak = *std::max_element(hi, hi + 8);
}

}  // namespace

Song::Song(std::string_view name, float bpm, int bars) : name_(name), bpm_(bpm), bars_(bars) {}

// Returns the index that Note, Hit and Chord take. Render uses it directly to look up the
// instrument, so events must carry a value obtained here.
int Song::Add(const Instrument& instrument) {
  instruments_.push_back(instrument);
  return int(instruments_.size()) - 1;
}

void Song::Note(int instrument, int midi, float step, float steps, float velocity, float pan) {
  events_.push_back({instrument, midi, step, steps, velocity, pan});
}

void Song::Hit(int instrument, float step, float velocity, float pan) {
  // Pitch -1 and zero length match the key Render uses for drums.
  events_.push_back({instrument, -1, step, 0.0f, velocity, pan});
}

void Song::Chord(int instrument, const std::vector<int>& midis, float step, float steps, float velocity,
                 float spread) {
  int id = -1;
  for (size_t k = 0; k < chords_.size(); ++k)
    if (chords_[k] == midis) id = int(k);
  if (id < 0) {
    chords_.push_back(midis);
    id = int(chords_.size()) - 1;
  }
  // The pan field carries the spread for chords, and midi is unused.
  events_.push_back({instrument, 0, step, steps, velocity, spread, id});
}

int64_t Song::FrameOf(float step) const {
  double framesPerStep = 60.0 / double(bpm_) / 4.0 * kSampleRate;
  double s = double(step);
  double whole = std::floor(s + 1e-4);
  // Swing delays whole odd steps; in-between positions such as 2.5 stay put, and the tolerance
  // absorbs float rounding. At 120 bpm a step is 5512.5 frames, so step 3 with swing 0.1 lands on
  // 3.1 * 5512.5, frame 17089.
  if (std::fabs(s - whole) < 1e-4 && (int64_t(whole) & 1)) s += double(swing_);  // late off-beats
  return int64_t(std::llround(s * framesPerStep));
}

PcmClip Song::Render() const {
  for (const std::string& p : problems_) Log::Error("synth: {}: {}", name_, p);
  // Two stereo buses: full rate (drums, leads, plucks) and half rate (pads, keys, bass, flute
  // and the effect returns), added together at the end; the effects run at a quarter rate.
  // The loop length is a multiple of 4 so every rate loops exactly.
  const size_t n = size_t(FrameOf(float(Steps()))) & ~size_t(3);
  const size_t h = n / 2, q = n / 4;
  bool anyDucked = false, anyDelay = false, anyReverb = false;
  for (const Instrument& in : instruments_) {
    // An effect runs if some instrument sends to it and its level is above zero; otherwise its
    // buffers are never allocated.
    anyDucked |= in.ducked;
    anyDelay |= in.delaySend > 0.0f && delayLevel_ > 0.0f;
    anyReverb |= in.reverbSend > 0.0f && reverbLevel_ > 0.0f;
  }

  // Sidechain pumping: a half-rate gain curve that dips at each trigger hit and recovers.
  std::vector<float> duck;
  if (anyDucked && duckDepth_ > 0.0f) {
    std::vector<uint8_t> triggers(h, 0);
    // Hits are marked at half rate to match the curve, and those past the end wrap round just as
    // their sound does.
    for (const Event& e : events_)
      if (instruments_[size_t(e.instrument)].ducks) triggers[size_t(Wrap(FrameOf(e.step) / 2, int64_t(h)))] = 1;
    duck.resize(h);
    const float rate = 0.5f * kRate;
    float env = 0.0f, smooth = 0.0f, rc = std::exp(-1.0f / (duckRelease_ * rate));
    float sc = 1.0f - std::exp(-1.0f / (0.004f * rate));
    auto tick = [&](size_t i) {
      if (triggers[i]) env = 1.0f;
      // env jumps to 1 on a hit and then decays, while smooth follows it with a 4 ms time
      // constant, so the gain slides down instead of clicking. Because env is already falling, the
      // dip stays a little short of the full depth.
      smooth += sc * (env - smooth);
      env *= rc;
      return 1.0f - duckDepth_ * smooth;
    };
    // Runs the last second, or the whole loop if shorter, without storing anything, so a kick near
    // the end still holds the gain down at frame 0.
    for (size_t i = h - std::min(h, size_t(rate)); i < h; ++i) tick(i);
    for (size_t i = 0; i < h; ++i) duck[i] = tick(i);
  }

  // Sounds: each distinct note (instrument, pitch, gate) and chord is synthesised once, at its
  // bus's rate, with a quarter-rate mono copy for the effect sends.
  struct Sound {
    Buffer data;  // mono, or interleaved stereo for chords
    Buffer send;  // quarter rate, mono
  };
  auto halve = [](const Buffer& v) {
    Buffer out(v.size() / 2);
    // Averaging each pair acts as a gentle low-pass before dropping to half the rate. An odd last
    // sample is discarded.
    for (size_t i = 0; i < out.size(); ++i) out[i] = 0.5f * (v[2 * i] + v[2 * i + 1]);
    return out;
  };
  std::map<std::tuple<int, int, int64_t>, Sound> notes;
  auto note = [&](int inst, int midi, int64_t gate) -> const Sound& {
    auto key = std::make_tuple(inst, midi, gate);
    auto it = notes.find(key);
    if (it != notes.end()) return it->second;
    const Instrument& in = instruments_[size_t(inst)];
    // Seeded from the cache key, so a sound does not depend on the order in which events ask for
    // it. Adding 1 to midi keeps the drum value -1 from going negative before the conversion.
    Rng rng(uint64_t(inst) * 7919u + uint64_t(midi + 1) * 104729u + uint64_t(gate));
    // References into a std::map survive later insertions, so a caller may keep one while more
    // notes are added.
    Sound& snd = notes[key];
    snd.data = IsDrum(in.kind) ? RenderDrum(in, rng) : RenderNote(in, midi, size_t(gate), rng);
    if (in.delaySend > 0.0f || in.reverbSend > 0.0f)
      snd.send = HalfRate(in.kind) ? halve(snd.data) : halve(halve(snd.data));
    return snd;
  };
  std::map<std::tuple<int, int, int64_t, float>, Sound> chords;
  auto chord = [&](const Event& e, int64_t gate) -> const Sound& {
    // The spread is part of the key because panning is mixed into the stored samples. Velocity is
    // left out, being applied at mixing time, so louder and softer repeats share one sound.
    auto key = std::make_tuple(e.instrument, e.chord, gate, e.pan);
    auto it = chords.find(key);
    if (it != chords.end()) return it->second;
    const Instrument& in = instruments_[size_t(e.instrument)];
    const std::vector<int>& midis = chords_[size_t(e.chord)];
    Sound& st = chords[key];
    size_t len = 0;
    for (int m : midis) len = std::max(len, note(e.instrument, m, gate).data.size());
    st.data.assign(2 * len, 0.0f);
    Buffer mono(len, 0.0f);
    for (size_t k = 0; k < midis.size(); ++k) {
      const Buffer& v = note(e.instrument, midis[k], gate).data;
      float spread = midis.size() > 1 ? e.pan * (float(k) / float(midis.size() - 1) * 2.0f - 1.0f) : 0.0f;
      // Alternate notes go to opposite sides so low and high pitches do not split left and right.
      // Four notes with spread 0.6 start at -0.6, -0.2, 0.2, 0.6 and end at 0.48, -0.2, -0.16,
      // 0.6.
      float pan = std::clamp(in.pan + ((k & 1) ? spread : -0.8f * spread), -1.0f, 1.0f);
      float th = (pan + 1.0f) * 0.25f * kPi;
      // Constant-power panning: the centre gives a gain of 1 on both sides, a hard left 1.414 and
      // 0, and the squares add up to 2 throughout.
      float gl = std::cos(th) * 1.41421f, gr = std::sin(th) * 1.41421f;
      for (size_t i = 0; i < v.size(); ++i) {
        st.data[2 * i] += gl * v[i];
        st.data[2 * i + 1] += gr * v[i];
        mono[i] += v[i];
      }
    }
    // The effects receive the unpanned sum of the chord. One halving is enough for sounds already
    // at half rate; others need two.
    if (in.delaySend > 0.0f || in.reverbSend > 0.0f) st.send = HalfRate(in.kind) ? halve(mono) : halve(halve(mono));
    return st;
  };

  std::vector<float> full(2 * n, 0.0f), half(2 * h, 0.0f), delaySend, reverbSend;
  if (anyDelay) delaySend.assign(q, 0.0f);
  if (anyReverb) reverbSend.assign(q, 0.0f);
  for (const Event& e : events_) {
    const Instrument& in = instruments_[size_t(e.instrument)];
    const int64_t start = FrameOf(e.step);
    // Subtracting two converted positions includes swing, so a note ending on the next note's step
    // meets it exactly. At least one frame keeps very short notes valid, and 0 for drums gives all
    // hits of an instrument one cache key.
    const int64_t gate = IsDrum(in.kind) ? 0 : std::max<int64_t>(FrameOf(e.step + e.steps) - start, 1);
    const float g = in.gain * e.velocity;
    const bool lo = HalfRate(in.kind);
    const Sound& snd = e.chord >= 0 ? chord(e, gate) : note(e.instrument, IsDrum(in.kind) ? -1 : e.midi, gate);
    std::vector<float>& bus = lo ? half : full;
    const int64_t at = lo ? start / 2 : start;
    const float* curve = in.ducked && !duck.empty() ? duck.data() : nullptr;
    if (e.chord >= 0) {
      MixStereo(bus, snd.data.data(), snd.data.size() / 2, at, g, curve, lo ? 0 : 1);
    } else {
      float pan = std::clamp(in.pan + e.pan, -1.0f, 1.0f);
      float th = (pan + 1.0f) * 0.25f * kPi;
      MixMono(bus, snd.data.data(), snd.data.size(), at, g * std::cos(th) * 1.41421f, g * std::sin(th) * 1.41421f,
              curve, lo ? 0 : 1);
    }
    // Sends take no ducking curve, so echoes and reverb keep their level while the dry sound is
    // pumped down.
    if (anyDelay && in.delaySend > 0.0f) MixSend(delaySend, snd.send.data(), snd.send.size(), start / 4, g * in.delaySend);
    if (anyReverb && in.reverbSend > 0.0f)
      MixSend(reverbSend, snd.send.data(), snd.send.size(), start / 4, g * in.reverbSend);
  }
  // Mixing is done with the cached sounds, so their memory is released before the effect buffers
  // are allocated.
  notes.clear();
  chords.clear();

  if (anyDelay || anyReverb) {
    std::vector<float> wet(2 * q, 0.0f);
    if (anyDelay) {
      // Three steps at 120 bpm last 0.375 s, or 4134 quarter-rate frames. The minimum of 1 below
      // keeps the delay lines from being empty, since Run reads them before checking the position.
      size_t d = size_t(std::llround(double(delaySteps_) * 60.0 / double(bpm_) / 4.0 * double(kFxRate)));
      PingPong fx(std::max<size_t>(d, 1), delayFeedback_);
      RunCircular(fx, delaySend, size_t(kFxRate), wet, delayLevel_);
    }
    if (anyReverb) {
      Fdn fx(reverbSeconds_);
      // After 0.8 of the reverb time a tail has dropped by about 48 dB, so warming up for longer
      // would add little.
      RunCircular(fx, reverbSend, size_t(reverbSeconds_ * 0.8f * kFxRate), wet, reverbLevel_);
    }
    // The wet signal must join the half-rate bus before that bus is upsampled, which carries it to
    // full rate in a second doubling.
    AddUpsampled(half, wet);
  }
  AddUpsampled(full, half);

  // Master: level to a common loudness, soft saturation for glue, then DC and peak.
  float rms = float(std::sqrt(SumSquares(full) / double(std::max<size_t>(full.size(), 1))));
  // A mix at RMS 0.11 is doubled to reach 0.22, so quiet and loud scores enter the saturation at
  // the same level. Near-silence is left unscaled.
  float pre = rms > 1e-9f ? 0.22f / rms : 1.0f;
  double meanL = 0.0, meanR = 0.0;
  float peak = 0.0f;
  Saturate(full, pre, meanL, meanR, peak);
  const float mL = float(meanL), mR = float(meanR);
  // Removing a mean can raise the peak by no more than the mean's size, so this bound saves
  // measuring again. A peak of 0.95 with a mean of 0.05 gives 1.0 and a scale of 0.9, and the
  // result never goes above 0.9 beyond rounding.
  const float bound = peak + std::max(std::fabs(mL), std::fabs(mR));
  const float scale = bound > 1e-9f ? 0.9f / bound : 0.0f;
  for (size_t i = 0; i < n; ++i) {
    full[2 * i] = (full[2 * i] - mL) * scale;
    full[2 * i + 1] = (full[2 * i + 1] - mR) * scale;
  }
  PcmClip clip;
  clip.name = name_;
  clip.channels = 2;
  clip.loop = true;
  clip.samples = std::move(full);
  return clip;
}

}  // namespace sc::synth::music
