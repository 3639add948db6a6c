#pragma once
// The game's pictures and sounds, registered with the platform for as long as this lives. Make
// one before anything draws a sprite or asks for a clip, and keep it until the run is over.
#include "platform/audio/synth/synth.h"
#include "platform/raster/sprites.h"

namespace sc::art {

class GameArt {
 public:
  GameArt();

 private:
  sprites::SpriteSet sprites_;
  synth::ClipSet clips_;
};

}  // namespace sc::art
