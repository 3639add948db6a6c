/*
 * Builds the table that ties each sprite's name to its canvas size, slice border and drawing
 * function. Building it draws nothing: the table only holds the functions, which paint into an
 * Image passed to them. Small lambdas adapt Countdown and CarCard, which need an argument besides
 * the image, so one function serves several entries.
 */
#include "art/sprites.h"

#include "art/sprite_art.h"

namespace sc::art {

// Each entry reads name, width, height, slice, draw function. A slice of 0 means no stretchable
// border; panel's 40 leaves 128 - 2 * 40 = 48 px in the middle. The icon functions use fixed
// coordinates on a 128 px canvas, so a different size here would not scale them, while CarCard
// works from the image's own width and height.
std::vector<sprites::Recipe> SpriteRecipes() {
  using namespace sprites::art;
  // One entry per sprite; the header lists what each looks like.
  return {
      {"play", 128, 128, 0, Play},
      {"pause", 128, 128, 0, Pause},
      {"chevron_left", 128, 128, 0, ChevronLeft},
      {"chevron_right", 128, 128, 0, ChevronRight},
      {"back", 128, 128, 0, Back},
      {"gear", 128, 128, 0, Gear},
      {"shield", 128, 128, 0, Shield},
      {"cart", 128, 128, 0, Cart},
      {"coin", 128, 128, 0, Coin},
      {"star", 128, 128, 0, Star},
      {"star_light", 128, 128, 0, StarLight},
      {"star_empty", 128, 128, 0, StarEmpty},
      {"lock", 128, 128, 0, Lock},
      {"cross", 128, 128, 0, Cross},
      {"restart", 128, 128, 0, Restart},
      {"home", 128, 128, 0, Home},
      {"video", 128, 128, 0, Video},
      {"check", 128, 128, 0, Check},
      {"steering_wheel", 128, 128, 0, SteeringWheel},
      {"pedal_gas", 128, 128, 0, PedalGas},
      {"pedal_brake", 128, 128, 0, PedalBrake},
      {"arrow_left", 128, 128, 0, ArrowLeft},
      {"arrow_right", 128, 128, 0, ArrowRight},
      {"joystick_base", 128, 128, 0, JoystickBase},
      {"joystick_knob", 128, 128, 0, JoystickKnob},
      {"trophy", 128, 128, 0, Trophy},
      {"gamepad", 128, 128, 0, Gamepad},
      {"panel", 128, 128, 40, Panel},
      {"panel_shadow", 256, 256, 104, PanelShadow},
      {"button_pill", 256, 132, 64, ButtonPill},
      {"level_button", 192, 192, 0, LevelButton},
      {"level_button_cleared", 192, 192, 0, LevelButtonCleared},
      {"level_button_locked", 192, 192, 0, LevelButtonLocked},
      {"circle", 128, 128, 0, CircleFill},
      {"ring", 256, 256, 0, RingOutline},
      {"white", 4, 4, 0, WhiteSquare},
      {"vignette", 256, 256, 0, Vignette},
      {"speed_lines", 512, 512, 0, SpeedLines},
      {"countdown_0", 256, 256, 0, [](Image& im) { Countdown(im, 0); }},
      {"countdown_1", 256, 256, 0, [](Image& im) { Countdown(im, 1); }},
      {"countdown_2", 256, 256, 0, [](Image& im) { Countdown(im, 2); }},
      {"countdown_3", 256, 256, 0, [](Image& im) { Countdown(im, 3); }},
      {"car_card_0", 480, 300, 0, [](Image& im) { CarCard(im, "car_0"); }},
      {"car_card_1", 480, 300, 0, [](Image& im) { CarCard(im, "car_1"); }},
      {"car_card_2", 480, 300, 0, [](Image& im) { CarCard(im, "car_2"); }},
      {"car_card_3", 480, 300, 0, [](Image& im) { CarCard(im, "car_3"); }},
      {"car_card_4", 480, 300, 0, [](Image& im) { CarCard(im, "car_4"); }},
  };
}

}  // namespace sc::art
