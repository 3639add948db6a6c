// Panels, buttons, tiles and screen effects. Sliced pieces keep their middle bands uniform so
// stretching them never smears a corner.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "art/sprite_art.h"
#include "platform/raster/palette.h"

namespace sc::sprites::art {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Eases from 0 at e0 to 1 at e1 and stays flat outside. The two edges must differ, or the division
// is by zero.
float Smoothstep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A square tile with a darker lip along its bottom so it reads as pressable.
void Tile(Image& image, Colour face, Colour lip) {
  float s = static_cast<float>(image.width);
  // Painted from back to front: shadow, lip, face, highlight. The face is 12 px shorter than the
  // lip, so on a 192 px tile it ends at 174 and the lip shows down to 186.
  Shadow(image, RoundRect({8, 10, s - 16, s - 16}, 32), palette::Ink.WithAlpha(0.35f), 4, {0, 2});
  Fill(image, RoundRect({6, 6, s - 12, s - 12}, 32), lip);
  Fill(image, RoundRect({6, 6, s - 12, s - 24}, 32),
       Paint::Linear({0, 6}, Mix(face, palette::White, 0.18f), {0, s - 18}, face));
  // A soft highlight along the top edge.
  Fill(image, RoundRectBorder({6, 6, s - 12, s - 24}, 32, 3),
       Paint::Linear({0, 6}, palette::White.WithAlpha(0.35f), {0, 40}, palette::White.WithAlpha(0.0f)));
}

}  // namespace

void Panel(Image& image) {
  Rect r{0, 0, 128, 128};
  Fill(image, RoundRect(r, 36), palette::Panel);
  Fill(image, RoundRectBorder(r, 36, 4), palette::PanelBorder);
}

void PanelShadow(Image& image) {
  // The 32 px margin gives the blur room to fade out, and the radius matches the corners of Panel.
  Shadow(image, RoundRect({32, 32, 192, 192}, 36), palette::Ink.WithAlpha(0.55f), 10);
}

void ButtonPill(Image& image) { Fill(image, RoundRect({0, 0, 256, 132}, 64), palette::White); }

void LevelButton(Image& image) { Tile(image, palette::Primary, palette::PrimaryPressed); }

void LevelButtonCleared(Image& image) { Tile(image, palette::Success, palette::SuccessDark); }

void LevelButtonLocked(Image& image) {
  Tile(image, palette::Secondary, palette::Panel);
  Image lock(128, 128);
  Lock(lock);
  // An x of 32 centres the 128 px lock on the 192 px tile. A y of 22 lifts it 10 px above the
  // middle, because the lip takes up the bottom of the tile.
  Composite(image, Tinted(std::move(lock), palette::Disabled), 32, 22);
}

void CircleFill(Image& image) { Fill(image, Circle({64, 64}, 62), palette::White); }

void RingOutline(Image& image) { Fill(image, Ring({128, 128}, 124, 100), palette::White); }

void WhiteSquare(Image& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.Set(x, y, palette::White);
}

void Vignette(Image& image) {
  float c = static_cast<float>(image.width) / 2;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      float dx = (static_cast<float>(x) + 0.5f - c) / c, dy = (static_cast<float>(y) + 0.5f - c) / c;
      float d = std::sqrt(dx * dx + dy * dy);
      image.Set(x, y, palette::White.WithAlpha(0.9f * Smoothstep(0.55f, 1.3f, d)));
    }
  }
}

void SpeedLines(Image& image) {
  constexpr int kStreaks = 56;
  Vec2 c{static_cast<float>(image.width) / 2, static_cast<float>(image.height) / 2};
  float reach = c.x * 1.5f;  // past the corners
  // The fixed seed gives the same streaks on every run. Each unit() call advances the generator,
  // so adding or reordering calls changes the whole picture.
  std::minstd_rand rng(7);
  auto unit = [&] { return static_cast<float>(rng() - rng.min()) / static_cast<float>(rng.max() - rng.min()); };
  for (int i = 0; i < kStreaks; ++i) {
    // Each streak has its own slot of the circle and moves by at most 0.8 of it, so the directions
    // stay in order and spread all round.
    float a = 2 * kPi * (static_cast<float>(i) + unit() * 0.8f) / kStreaks;
    float inner = c.x * (0.45f + 0.3f * unit());
    // Dividing by reach turns a half-width of 1.5 to 4 px at the outer end into an angle.
    float halfAngle = (1.5f + 2.5f * unit()) / reach;
    Vec2 dir{std::cos(a), std::sin(a)};
    Vec2 start = c + dir * inner;
    Vec2 left{c.x + reach * std::cos(a - halfAngle), c.y + reach * std::sin(a - halfAngle)};
    Vec2 right{c.x + reach * std::cos(a + halfAngle), c.y + reach * std::sin(a + halfAngle)};
    float alpha = 0.45f + 0.45f * unit();
    // A thin triangle with its tip towards the centre. It reaches full alpha at c.x from the
    // centre, before its outer end at 1.5 * c.x.
    Fill(image, Polygon(std::vector<Vec2>{start, left, right}),
         Paint::Linear(start, palette::White.WithAlpha(0.0f), c + dir * c.x, palette::White.WithAlpha(alpha)));
  }
}

}  // namespace sc::sprites::art
