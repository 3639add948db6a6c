// The mixer's tests play a car engine: registered here from the platform's engine model, as a
// game would register its own.
#include "platform/audio/synth/dsp.h"
#include "platform/audio/synth/engine.h"
#include "platform/audio/synth/synth.h"

namespace {

using namespace sc::synth;

PcmClip EngineLoop() {
  size_t n = dsp::Frames(1.5f);  // 24 whole firing orders at 64 Hz
  PcmClip clip = dsp::MakeClip(kEngineLoop, 1, n, true);
  clip.samples = engine::Loop(n, kEngineLoopFiringHz, 0xE1161E);
  dsp::FinishLoop(clip, 0.9f);
  return clip;
}

const sc::Registration kEngineClip = Register({{std::string(kEngineLoop), EngineLoop}});

}  // namespace
