#pragma once
// The game's sounds: car sounds, the effect table, music.
#include <string_view>
#include <vector>

#include "platform/audio/synth/synth.h"

namespace sc::art {

// The thud of an obstacle the car runs into (a level's crates).
inline constexpr std::string_view kObstacleHit = "obstacle_hit";

// The sound-effect table of the game; the index is the order of the table.
enum class Effect {
  Checkpoint = 0,            // bright chime
  ButtonPress = 1,           // short soft click
  MissionCompleteSlide = 2,  // whoosh
  MissionComplete = 3,       // short fanfare
  Blast = 4,                 // explosion
  CountdownBeep = 5,         // the "3, 2, 1" beep
  Go = 6,                    // higher, longer "go" beep
  PlayButton = 7,            // punchy confirm
  PlayAndCar = 8,            // confirm + engine rev
  NextButton = 9,            // swipe/tick
  Applause = 10,             // crowd clapping, ~3 s
};
inline constexpr int kEffectCount = 11;

// Clip name of an effect index 0..kEffectCount-1 ("checkpoint", ...); empty when out of range.
std::string_view EffectClipName(int index);
inline std::string_view EffectClipName(Effect e) { return EffectClipName(int(e)); }

// Every clip: car sounds, then effects in table order, then the music tracks, stereo loops of
// 30 s or more ("music_menu", "music_mission_1".."music_mission_3").
std::vector<synth::ClipRecipe> ClipRecipes();

}  // namespace sc::art
