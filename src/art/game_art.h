#pragma once
// The game's pictures and sounds, registered with the platform for as long as this lives. Make
// one before anything draws a sprite or asks for a clip, and keep it until the run is over.
#include "platform/core/registration.h"

namespace sc::art {

class GameArt {
 public:
  GameArt();

 private:
  Registration sprites_;
  Registration clips_;
};

}  // namespace sc::art
