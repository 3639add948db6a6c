/*
 * Registers both recipe sets on construction and keeps the registrations as members.
 */
#include "art/game_art.h"

#include "art/sounds.h"
#include "art/sprites.h"

namespace sc::art {

GameArt::GameArt() : sprites_(sprites::Register(SpriteRecipes())), clips_(synth::Register(ClipRecipes())) {}

}  // namespace sc::art
