#pragma once
// Drawing functions behind the game's sprite table (art/sprites.cpp); each draws into a
// transparent canvas of the size its table entry gives.
#include <string_view>

#include "platform/raster/image.h"
#include "platform/raster/shapes.h"

namespace sc::sprites::art {

constexpr float kStroke = 12;  // the one stroke weight of every 128 px icon

// The shape with its corners rounded by radius, grown by radius all round.
Path Rounded(const Path& path, float radius);
// The image recoloured, every pixel keeping its alpha.
Image Tinted(Image image, Colour colour);
// White 128 px icons.
void Play(Image&);
void Pause(Image&);
void ChevronLeft(Image&);
void ChevronRight(Image&);
void Back(Image&);
void Gear(Image&);
void Shield(Image&);
void Cart(Image&);
void Coin(Image&);
void Star(Image&);
void StarLight(Image&);
void StarEmpty(Image&);
void Lock(Image&);
void Cross(Image&);
void Restart(Image&);
void Home(Image&);
void Video(Image&);
void Check(Image&);
void SteeringWheel(Image&);
void PedalGas(Image&);
void PedalBrake(Image&);
void ArrowLeft(Image&);
void ArrowRight(Image&);
void JoystickBase(Image&);
void JoystickKnob(Image&);
void Trophy(Image&);
void Gamepad(Image&);

void Panel(Image&);
void PanelShadow(Image&);
void ButtonPill(Image&);
void LevelButton(Image&);
void LevelButtonCleared(Image&);
void LevelButtonLocked(Image&);
void CircleFill(Image&);
void RingOutline(Image&);
void WhiteSquare(Image&);
void Vignette(Image&);
void SpeedLines(Image&);

// value 0 shows "GO!".
void Countdown(Image&, int value);
// The car of template `templateName` (content/cars/<name>.json) drawn from its model with its
// shadow, on a transparent canvas; nothing but a log line when the template can't be read.
void CarPicture(Image&, std::string_view templateName);
// The same car on a light rounded card tinted with its paint.
void CarCard(Image&, std::string_view templateName);

}  // namespace sc::sprites::art
