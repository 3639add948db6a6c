// The 128 px icons: white shapes on a 128 canvas, centred, kept inside a 14 px margin so they
// can be drawn at any size without clipping.
#include <cmath>
#include <numbers>
#include <vector>

#include "art/sprite_art.h"
#include "platform/raster/palette.h"

namespace sc::sprites::art {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr Vec2 kCentre{64, 64};

void Draw(Image& image, const Path& path) { Fill(image, path, palette::White); }

// The canvas's y runs downwards, so growing angles turn clockwise on screen: 0 is right, kPi / 2
// is down and -kPi / 2 is up.
Vec2 Polar(Vec2 c, float r, float angle) { return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)}; }

// Points mirrored across the canvas's vertical centre line.
std::vector<Vec2> MirrorX(std::vector<Vec2> points) {
  for (Vec2& p : points) p.x = 128 - p.x;
  return points;
}

void Line(Image& image, std::vector<Vec2> points, float width = kStroke) { Draw(image, Stroke(points, width)); }

std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner) {
  std::vector<Vec2> pts;
  // Ten points 36 degrees apart from the top, outer on even i and inner on odd, so the star stands
  // on two tips.
  for (int i = 0; i < 10; ++i) pts.push_back(Polar(c, i % 2 ? inner : outer, -kPi / 2 + static_cast<float>(i) * kPi / 5));
  return pts;
}

// A five-point star whose outline, corners rounded, fills most of the canvas.
Path StarShape() { return Rounded(Polygon(StarPoints({64, 69}, 52, 25)), 5); }

std::vector<Vec2> ChevronRightPoints() { return {{50, 26}, {82, 64}, {50, 102}}; }

// Block arrow pointing right.
Path ArrowRightShape() {
  // Rounded grows the outline by its 6 px radius, so x from 22 to 106 here becomes 16 to 112 on
  // the canvas.
  std::vector<Vec2> pts{{22, 50}, {62, 50}, {62, 24}, {106, 64}, {62, 104}, {62, 78}, {22, 78}};
  return Rounded(Polygon(pts), 6);
}

}  // namespace

void Play(Image& image) {
  // The triangle sits a little right of centre so its visual weight is centred.
  std::vector<Vec2> tri{{36, 26}, {100, 64}, {36, 102}};
  Draw(image, Rounded(Polygon(tri), 8));
}

void Pause(Image& image) {
  Draw(image, RoundRect({30, 22, 26, 84}, 8));
  Draw(image, RoundRect({72, 22, 26, 84}, 8));
}

void ChevronRight(Image& image) { Line(image, ChevronRightPoints()); }
void ChevronLeft(Image& image) { Line(image, MirrorX(ChevronRightPoints())); }

void Back(Image& image) {
  Line(image, {{26, 64}, {102, 64}});
  Line(image, {{58, 32}, {26, 64}, {58, 96}});
}

void Gear(Image& image) {
  constexpr int kTeeth = 8;
  std::vector<Vec2> pts;
  for (int i = 0; i < kTeeth; ++i) {
    // Teeth are 45 degrees (0.785 rad) apart. Each spans 0.54 rad at radius 38 and narrows to 0.32
    // at radius 50, which leaves about 0.245 rad of valley before the next.
    float a = 2 * kPi * static_cast<float>(i) / kTeeth;
    pts.push_back(Polar(kCentre, 38, a - 0.27f));
    pts.push_back(Polar(kCentre, 50, a - 0.16f));
    pts.push_back(Polar(kCentre, 50, a + 0.16f));
    pts.push_back(Polar(kCentre, 38, a + 0.27f));
  }
  Path gear = Rounded(Polygon(pts), 3);
  // Added after the rounding, which reshapes the outline, so the hole keeps its radius of exactly
  // 15.
  gear.AddHole(Circle(kCentre, 15));
  Draw(image, gear);
}

void Shield(Image& image) {
  Path shield;
  shield.MoveTo({64, 16}).LineTo({102, 28}).LineTo({102, 60});
  shield.CubicTo({102, 86}, {86, 102}, {64, 114}).CubicTo({42, 102}, {26, 86}, {26, 60}).LineTo({26, 28});
  Draw(image, Rounded(shield, 4));
  // The tick is cut from the shield's alpha, so the background shows through it whatever tint the
  // icon gets.
  Erase(image, Stroke(std::vector<Vec2>{{46, 64}, {59, 77}, {82, 52}}, kStroke));
}

void Cart(Image& image) {
  // One stroke runs from the handle down the back, along the bottom, up the front and back across
  // the top. It ends at x 33, where the back edge is at about 31, so the stroke's width closes the
  // basket.
  Line(image, {{14, 26}, {28, 26}, {40, 80}, {96, 80}, {108, 40}, {33, 40}});
  Draw(image, Circle({48, 100}, 9));
  Draw(image, Circle({90, 100}, 9));
}

void Coin(Image& image) {
  // Painted back to front: the face of radius 44 leaves an 8 px dark rim, and the glint at radius
  // 48 runs along the middle of that rim.
  Fill(image, Circle(kCentre, 52), palette::RewardDark);
  Fill(image, Circle(kCentre, 44), Paint::Linear({0, 20}, palette::RewardLight, {0, 108}, palette::Reward));
  Fill(image, Ring(kCentre, 37, 33), palette::RewardDark.WithAlpha(0.5f));
  Fill(image, Rounded(Polygon(StarPoints({64, 66}, 21, 10)), 2), palette::RewardDark);
  // A glint on the rim's upper left.
  Fill(image, Arc(kCentre, 48, kPi * 1.08f, kPi * 1.42f, 4), palette::RewardLight);
}

void Star(Image& image) { Fill(image, StarShape(), palette::Success); }
// For stars over a success-green surface, where green ones would vanish.
void StarLight(Image& image) { Fill(image, StarShape(), palette::White); }

void StarEmpty(Image& image) {
  Draw(image, Stroke(StarPoints({64, 69}, 49, 24), kStroke, true));
}

void Lock(Image& image) {
  std::vector<Vec2> shackle{{42, 60}, {42, 46}};
  // Half circle over the top from (42, 46) to (86, 46). Both ends are listed explicitly, so i
  // skips 0 and 24. The legs run on to y 60, below the body's top edge at 56, which hides the
  // joins.
  for (int i = 1; i < 24; ++i) shackle.push_back(Polar({64, 46}, 22, kPi + kPi * static_cast<float>(i) / 24));
  shackle.insert(shackle.end(), {{86, 46}, {86, 60}});
  Line(image, shackle);
  Draw(image, RoundRect({28, 56, 72, 56}, 12));
  Erase(image, Circle({64, 78}, 8));
  Erase(image, RoundRect({60, 80, 8, 18}, 4));
}

void Cross(Image& image) {
  Line(image, {{32, 32}, {96, 96}});
  Line(image, {{96, 32}, {32, 96}});
}

void Restart(Image& image) {
  // A clockwise sweep from the top right round to just left of the top, where the head
  // points on across the gap.
  float start = -kPi / 2 + 0.75f, end = 1.5f * kPi - 0.4f;
  // The arc leaves a gap of 1.15 rad, about 46 px at radius 40, and the 24 px arrowhead takes up
  // roughly half of it.
  Draw(image, Arc(kCentre, 40, start, end, kStroke));
  Vec2 base = Polar(kCentre, 40, end);
  // The tangent is the radial turned a quarter clockwise: at the top, (0, -1) gives (1, 0). The
  // head therefore points the way the arc sweeps.
  Vec2 radial{std::cos(end), std::sin(end)}, tangent{-radial.y, radial.x};
  std::vector<Vec2> head{base + radial * 15, base + tangent * 24, base - radial * 15};
  Draw(image, Rounded(Polygon(head), 3));
}

void Home(Image& image) {
  std::vector<Vec2> house{{64, 18}, {110, 60}, {96, 60}, {96, 108}, {32, 108}, {32, 60}, {18, 60}};
  Draw(image, Rounded(Polygon(house), 4));
  // The door reaches y 122, past the bottom of the house at about 112, so it opens through the
  // edge and its lower rounded corners never show.
  Erase(image, RoundRect({54, 78, 20, 44}, 4));
}

void Video(Image& image) {
  Draw(image, RoundRect({14, 26, 100, 76}, 16));
  Erase(image, Rounded(Polygon(std::vector<Vec2>{{56, 48}, {80, 64}, {56, 80}}), 3));
}

void Check(Image& image) { Line(image, {{30, 66}, {54, 90}, {100, 40}}); }

void SteeringWheel(Image& image) {
  Draw(image, Ring(kCentre, 52, 38));
  Draw(image, Circle(kCentre, 16));
  // With y downwards, the two side spokes dip slightly and the third points straight down. They
  // end at radius 44, inside the rim's 38 to 52, so their ends don't show.
  for (float a : {kPi - 0.15f, 0.15f, kPi / 2}) Line(image, {kCentre, Polar(kCentre, 44, a)});
}

// Pedals read as pedals by their mounting: the gas pedal hinges on the floor, the brake
// hangs from its arm.
void PedalGas(Image& image) {
  Draw(image, RoundRect({38, 10, 52, 94}, 14));
  Draw(image, RoundRect({32, 106, 64, 12}, 5));
  // Grooves at y 30, 44, 58, 72 and 86; these floats are exact, so the last one is included.
  for (float y = 30; y <= 86; y += 14) Erase(image, Stroke(std::vector<Vec2>{{54, y}, {74, y}}, 6));
}

void PedalBrake(Image& image) {
  Line(image, {{64, 18}, {64, 46}});
  Draw(image, RoundRect({16, 46, 96, 64}, 16));
  for (float y = 64; y <= 94; y += 15) Erase(image, Stroke(std::vector<Vec2>{{36, y}, {92, y}}, 6));
}

void ArrowRight(Image& image) { Draw(image, ArrowRightShape()); }

void ArrowLeft(Image& image) {
  Path right = ArrowRightShape(), left;
  // Mirrors the finished contours, already rounded, so the left arrow matches the right one point
  // for point.
  for (const auto& c : right.Contours()) left.Add(Polygon(MirrorX(c)));
  Draw(image, left);
}

void JoystickBase(Image& image) {
  Fill(image, Circle(kCentre, 58), palette::White.WithAlpha(0.18f));
  Draw(image, Ring(kCentre, 58, 52));
  for (int i = 0; i < 4; ++i) {
    float a = kPi / 2 * static_cast<float>(i);
    // Each triangle has its tip at radius 44 and a base about 15 px wide at radius 34, so it
    // points outwards.
    std::vector<Vec2> tri{Polar(kCentre, 44, a), Polar(kCentre, 34, a - 0.22f), Polar(kCentre, 34, a + 0.22f)};
    Draw(image, Rounded(Polygon(tri), 1.5f));
  }
}

void JoystickKnob(Image& image) {
  Draw(image, Circle(kCentre, 44));
  Erase(image, Ring(kCentre, 32, 28));
}

void Trophy(Image& image) {
  Path cup;
  cup.MoveTo({36, 18}).LineTo({92, 18}).LineTo({92, 44});
  cup.CubicTo({92, 64}, {80, 78}, {64, 78}).CubicTo({48, 78}, {36, 64}, {36, 44});
  Draw(image, Rounded(cup, 3));
  // Both handles are half circles centred on the cup's sides, x 36 and 92, so their ends meet the
  // cup. The left one passes through kPi, the right one through 0.
  Draw(image, Arc({36, 42}, 14, kPi / 2, 1.5f * kPi, kStroke - 2));
  Draw(image, Arc({92, 42}, 14, -kPi / 2, kPi / 2, kStroke - 2));
  Draw(image, RoundRect({58, 74, 12, 20}, 2));
  Draw(image, RoundRect({40, 92, 48, 16}, 5));
}

// A gamepad, for the way out to more of our games.
void Gamepad(Image& image) {
  Draw(image, RoundRect({14, 36, 100, 52}, 24));
  Draw(image, Circle({34, 84}, 20));
  Draw(image, Circle({94, 84}, 20));
  // The two bars share the centre (40, 62) and together cut a plus shape; the two circles after
  // them cut the buttons on the right.
  Erase(image, RoundRect({26, 57, 28, 10}, 2));
  Erase(image, RoundRect({35, 48, 10, 28}, 2));
  Erase(image, Circle({84, 54}, 7));
  Erase(image, Circle({98, 68}, 7));
}

}  // namespace sc::sprites::art
