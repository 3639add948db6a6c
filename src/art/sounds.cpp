// Names of every clip and the generator behind each.
#include "art/sounds.h"

#include <array>

#include "art/generators.h"

namespace sc::art {
namespace {

using namespace synth::gen;

// Car and prop sounds, effects in table order, music.
const std::array<synth::ClipRecipe, 20>& Recipes() {
  // Built on the first call and kept until the program ends, so names handed out as views stay
  // valid. Row order matters: EffectClipName finds an effect by its offset, so a new effect
  // belongs after Applause and before music_menu.
  static const std::array<synth::ClipRecipe, 20> recipes = {{
      {std::string(synth::kEngineLoop), EngineLoop},
      {std::string(synth::kTyreSkid), TyreSkid},
      {std::string(synth::kGearChange), GearChange},
      {std::string(synth::kBoost), Boost},
      {std::string(kObstacleHit), ObstacleHit},
      {"checkpoint", Checkpoint},
      {"button_press", ButtonPress},
      {"mission_complete_slide", MissionCompleteSlide},
      {"mission_complete", MissionComplete},
      {"blast", Blast},
      {"countdown_beep", CountdownBeep},
      {"go", Go},
      {"play_button", PlayButton},
      {"play_and_car", PlayAndCar},
      {"next_button", NextButton},
      {"applause", Applause},
      {"music_menu", MusicMenu, true},
      {"music_mission_1", MusicMission1, true},
      {"music_mission_2", MusicMission2, true},
      {"music_mission_3", MusicMission3, true},
  }};
  return recipes;
}
constexpr size_t kFirstEffect = 5;
// Five rows before the effects, 11 effects and 4 music tracks make 20. This checks the counts
// only; swapped rows would still compile.
static_assert(kFirstEffect + size_t(kEffectCount) + 4 == 20);

}  // namespace

std::string_view EffectClipName(int index) {
  if (index < 0 || index >= kEffectCount) return {};
  // Index 4 reads row 5 + 4 = 9, which is "blast".
  return Recipes()[kFirstEffect + size_t(index)].name;
}

std::vector<synth::ClipRecipe> ClipRecipes() { return {Recipes().begin(), Recipes().end()}; }

}  // namespace sc::art
