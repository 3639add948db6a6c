#include "art/game_art.h"

#include "art/sounds.h"
#include "art/sprites.h"

namespace sc::art {

GameArt::GameArt() : sprites_(SpriteRecipes()), clips_(ClipRecipes()) {}

}  // namespace sc::art
