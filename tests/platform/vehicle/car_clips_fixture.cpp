// The vehicle package plays its cars' sounds from clips a game registers under these names:
// plain tones of the tests' own here.
#include "platform/audio/synth/dsp.h"
#include "platform/audio/synth/synth.h"

#include <cmath>

namespace {

using namespace sc::synth;

// One second of a sine: whole turns at a whole number of hertz, so it loops without a click.
PcmClip Tone(std::string_view name, int hz, bool loop) {
  size_t n = dsp::Frames(1.f);
  PcmClip clip = dsp::MakeClip(name, 1, n, loop);
  for (size_t i = 0; i < n; ++i)
    clip.samples[i] = 0.5f * std::sin(6.2831853f * static_cast<float>(hz) * static_cast<float>(i) / dsp::kRate);
  return clip;
}

PcmClip EngineLoop() { return Tone(kEngineLoop, static_cast<int>(kEngineLoopFiringHz), true); }
PcmClip TyreSkid() { return Tone(kTyreSkid, 900, true); }
PcmClip Boost() { return Tone(kBoost, 300, true); }
PcmClip GearChange() { return Tone(kGearChange, 200, false); }

const sc::Registration kCarClips = Register({{std::string(kEngineLoop), EngineLoop},
                                             {std::string(kTyreSkid), TyreSkid},
                                             {std::string(kBoost), Boost},
                                             {std::string(kGearChange), GearChange}});

}  // namespace
