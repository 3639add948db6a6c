#pragma once
// The game's sprites, all drawn by code from one palette.
//
// Sizes and looks:
// - icons, 128×128, white on transparent for tinting, line work in one 12 px stroke: play, pause,
//   chevron_left, chevron_right, back, gear, shield, cart, coin, star, star_empty, lock, cross,
//   restart, home, video, check, steering_wheel, pedal_gas, pedal_brake, arrow_left,
//   arrow_right, joystick_base, joystick_knob, trophy, gamepad. Two keep their own colours: coin is
//   gold with a rim, star is the success green (star_empty is a white outline).
// - UI pieces, baked at 2 image pixels per 1280×720 reference pixel:
//   panel 128×128 (slice 40), panel_shadow 256×256 (slice 104; drawn over the panel's rect
//   grown by 32 image px on each side), button_pill 256×132 (slice 64, white),
//   level_button / level_button_cleared / level_button_locked 192×192 (orange, green, grey
//   with a lock), circle 128×128 and ring 256×256 (white), white 4×4.
// - screen effects, white for tinting and stretched over the screen with a transparent
//   centre: vignette 256×256, speed_lines 512×512.
// - countdown_0 .. countdown_3, 256×256: "GO!", "1", "2", "3", white with an orange outline.
// - car_card_0 .. car_card_4, 480×300: the car of template car_0 .. car_4 drawn from its 3D
//   model on a light rounded card.
#include <string>
#include <vector>

#include "platform/raster/sprites.h"

namespace sc::art {

// Every sprite of the game, in the order the contact sheet shows them.
std::vector<sprites::Recipe> SpriteRecipes();

}  // namespace sc::art
