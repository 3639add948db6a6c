// The test binary runs with the game's pictures and sounds registered, as the game itself does.
#include "art/game_art.h"

namespace {

const sc::art::GameArt kGameArt;

}  // namespace
