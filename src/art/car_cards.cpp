// Store cards: each car's side view, facing right, on a light card. Every car is drawn on its
// own layer so shading, glass and wheel wells can be clipped to its body.
#include <cmath>
#include <numbers>
#include <vector>

#include "art/car_colours.h"
#include "art/sprite_art.h"
#include "platform/raster/palette.h"

namespace sc::sprites::art {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kGround = 168;
constexpr Colour kGlassTop = Hex("#475467");
constexpr Colour kGlassBottom = Hex("#101828");
constexpr Colour kHeadlight = Hex("#FFFAEB");
constexpr Colour kTyre = Hex("#1D2939");

struct Wheel {
  float x, radius;
  Vec2 Centre() const { return {x, kGround - radius}; }
};

struct Trim {
  Path shape;
  Colour colour;
};

// What a car is made of: the body silhouette, its side glass, its wheels and the trims that
// set it apart; decals are clipped to the body, parts stand out of it.
struct CarShape {
  Path body;
  Path glass;
  std::vector<Vec2> pillars;  // top and bottom of each window pillar, in pairs
  Wheel rear, front;
  float roof = 0, sill = 0;  // body top and bottom, for the shading
  Rect headlight, taillight;
  std::vector<Trim> decals, parts;
  bool offroad = false;
};

// Multiplies the layer's alpha by the mask's so the layer only shows where the mask does.
void MaskBy(Image& layer, const Image& mask) {
  for (size_t i = 3; i < layer.rgba.size(); i += 4) layer.rgba[i] = static_cast<uint8_t>(layer.rgba[i] * mask.rgba[i] / 255);
}

Colour Shade(Colour c, float t) { return Mix(c, palette::Ink, t).WithAlpha(c.a); }
Colour Tint(Colour c, float t) { return Mix(c, palette::White, t).WithAlpha(c.a); }

Path Segment(Vec2 a, Vec2 b, float width) { return Stroke(std::vector<Vec2>{a, b}, width); }

void DrawWheel(Image& image, const Wheel& w, bool offroad) {
  Vec2 c = w.Centre();
  float r = w.radius;
  if (offroad) {
    // Square tread blocks standing out of the tyre.
    constexpr int kBlocks = 14;
    for (int i = 0; i < kBlocks; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / kBlocks;
      Vec2 d{std::cos(a), std::sin(a)}, t{-d.y * 4, d.x * 4};
      Vec2 in = c + d * (r - 4), out = c + d * (r + 2.5f);
      Fill(image, Rounded(Polygon(std::vector<Vec2>{in - t, out - t, out + t, in + t}), 1.5f), kTyre);
    }
  }
  Fill(image, Circle(c, r), kTyre);
  Fill(image, Ring(c, r - 3, r - 5), palette::Grey600.WithAlpha(0.6f));
  float rim = r * 0.58f;
  Fill(image, Circle(c, rim), Paint::Linear({0, c.y - rim}, palette::Grey200, {0, c.y + rim}, palette::TextSecondary));
  for (int i = 0; i < 5; ++i) {
    float a = -kPi / 2 + 2 * kPi * static_cast<float>(i) / 5 + kPi / 5;
    Fill(image, Circle({c.x + rim * 0.58f * std::cos(a), c.y + rim * 0.58f * std::sin(a)}, rim * 0.22f), palette::Grey600);
  }
  Fill(image, Circle(c, rim * 0.24f), palette::Grey600);
  Fill(image, Ring(c, rim, rim - 1.5f), palette::Ink.WithAlpha(0.35f));
}

void DrawCar(Image& card, const CarShape& car, Colour colour) {
  const int w = card.width, h = card.height;
  Image body(w, h);
  Fill(body, car.body, Paint::Linear({0, car.roof}, Tint(colour, 0.25f), {0, car.sill}, Shade(colour, 0.12f)));

  Image detail(w, h);
  // Lower body in shadow under the shoulder.
  Fill(detail, RoundRect({0, car.sill - 14, static_cast<float>(w), 14}, 0), Shade(colour, 0.3f).WithAlpha(0.6f));
  for (const Trim& t : car.decals) Fill(detail, t.shape, t.colour);
  for (const Wheel& wheel : {car.rear, car.front}) Fill(detail, Circle(wheel.Centre(), wheel.radius + 5), palette::Ink);
  Fill(detail, car.glass, Paint::Linear({0, car.roof}, kGlassTop, {0, car.roof + 40}, kGlassBottom));
  for (size_t i = 0; i + 1 < car.pillars.size(); i += 2) {
    Vec2 top = car.pillars[i], bottom = car.pillars[i + 1];
    // The door seam runs on from the pillar down to the sill, the handle just behind it.
    Fill(detail, Segment(bottom, {bottom.x + (bottom.x - top.x) * 0.2f, car.sill - 8}, 2), Shade(colour, 0.5f).WithAlpha(0.7f));
    Fill(detail, RoundRect({bottom.x - 22, bottom.y + 8, 12, 4}, 2), Shade(colour, 0.45f));
  }
  Fill(detail, RoundRect(car.headlight, 4), kHeadlight);
  Fill(detail, RoundRect(car.taillight, 3), palette::Danger);
  for (const auto& contour : car.body.Contours()) Fill(detail, Stroke(contour, 5, true), Shade(colour, 0.55f));
  MaskBy(detail, body);
  Composite(body, detail, 0, 0);

  // Pillars and light streaks across the glass, clipped to it.
  Image glassMask(w, h);
  Fill(glassMask, car.glass, palette::White);
  Image glint(w, h);
  for (size_t i = 0; i + 1 < car.pillars.size(); i += 2) Fill(glint, Segment(car.pillars[i], car.pillars[i + 1], 8), Tint(colour, 0.1f));
  float x = car.rear.x;
  Fill(glint, Polygon(std::vector<Vec2>{{x + 30, car.sill}, {x + 70, car.roof}, {x + 86, car.roof}, {x + 46, car.sill}}),
       palette::White.WithAlpha(0.22f));
  Fill(glint, Polygon(std::vector<Vec2>{{x + 54, car.sill}, {x + 94, car.roof}, {x + 100, car.roof}, {x + 60, car.sill}}),
       palette::White.WithAlpha(0.16f));
  MaskBy(glint, glassMask);
  Composite(body, glint, 0, 0);

  for (const Trim& t : car.parts) Fill(body, t.shape, t.colour);
  for (const Wheel& wheel : {car.rear, car.front}) DrawWheel(body, wheel, car.offroad);
  Composite(card, body, 0, 0);
}

CarShape Hatchback() {
  CarShape car;
  car.body.MoveTo({50, 150}).LineTo({44, 142}).LineTo({42, 112}).QuadTo({42, 96}, {50, 88}).LineTo({62, 64});
  car.body.QuadTo({66, 55}, {80, 55}).LineTo({164, 54}).QuadTo({176, 54}, {184, 61}).LineTo({212, 88});
  car.body.QuadTo({217, 92}, {226, 93}).LineTo({262, 98}).QuadTo({282, 101}, {285, 118}).LineTo({286, 138});
  car.body.QuadTo({286, 150}, {274, 150});
  car.glass.MoveTo({62, 92}).LineTo({73, 66}).QuadTo({75, 62}, {80, 62}).LineTo({162, 61}).QuadTo({168, 61}, {172, 65});
  car.glass.LineTo({198, 92});
  car.pillars = {{128, 58}, {127, 92}};
  car.rear = {96, 24};
  car.front = {230, 24};
  car.roof = 54;
  car.sill = 150;
  car.headlight = {266, 104, 18, 9};
  car.taillight = {40, 96, 8, 16};
  Colour bumper = Shade(palette::CarBody[0], 0.45f);
  car.decals = {{RoundRect({262, 132, 30, 20}, 4), bumper}, {RoundRect({36, 134, 24, 18}, 4), bumper}};
  car.parts = {{RoundRect({202, 84, 10, 7}, 3), Shade(palette::CarBody[0], 0.25f)}};  // mirror
  return car;
}

CarShape MuscleCar() {
  CarShape car;
  car.body.MoveTo({44, 150}).LineTo({36, 140}).LineTo({35, 106}).QuadTo({36, 98}, {46, 97}).LineTo({104, 95});
  car.body.QuadTo({116, 94}, {126, 84}).LineTo({140, 70}).QuadTo({146, 65}, {156, 65}).LineTo({184, 65});
  car.body.QuadTo({192, 65}, {198, 71}).LineTo({214, 92}).LineTo({288, 97}).QuadTo({297, 99}, {297, 110});
  car.body.LineTo({297, 138}).QuadTo({297, 150}, {285, 150});
  car.glass.MoveTo({128, 92}).LineTo({142, 74}).QuadTo({146, 70}, {152, 70}).LineTo({184, 70}).QuadTo({189, 70}, {192, 74});
  car.glass.LineTo({205, 92});
  car.pillars = {{166, 66}, {166, 92}};
  car.rear = {92, 26};
  car.front = {240, 26};
  car.roof = 65;
  car.sill = 150;
  car.headlight = {284, 104, 14, 10};
  car.taillight = {34, 102, 9, 12};
  // Twin racing stripes along the flank.
  car.decals = {{RoundRect({30, 110, 270, 7}, 0), palette::Panel}, {RoundRect({30, 120, 270, 3}, 0), palette::Primary}};
  return car;
}

CarShape Pickup() {
  CarShape car;
  car.body.MoveTo({40, 138}).LineTo({34, 130}).LineTo({34, 88}).LineTo({40, 83}).LineTo({140, 83});
  car.body.LineTo({142, 53}).QuadTo({142, 45}, {151, 45}).LineTo({198, 45}).QuadTo({207, 45}, {212, 52});
  car.body.LineTo({232, 81}).LineTo({280, 87}).QuadTo({290, 88}, {290, 98}).LineTo({290, 130}).QuadTo({290, 138}, {282, 138});
  car.glass.MoveTo({150, 80}).LineTo({151, 57}).QuadTo({151, 52}, {157, 52}).LineTo({196, 52}).QuadTo({202, 52}, {206, 57});
  car.glass.LineTo({222, 80});
  car.pillars = {{180, 48}, {180, 80}};
  car.rear = {88, 30};
  car.front = {234, 30};
  car.roof = 45;
  car.sill = 138;
  car.headlight = {276, 92, 14, 10};
  car.taillight = {34, 90, 7, 16};
  car.offroad = true;
  // Bed rail and cab seam; fender flares, a roof light bar, bumpers and a mirror.
  Colour seam = Shade(palette::CarBody[2], 0.5f);
  car.decals = {{Segment({40, 92}, {136, 92}, 2.5f), seam}, {Segment({140, 86}, {142, 136}, 2), seam}};
  for (float x : {88.0f, 234.0f}) car.parts.push_back({Arc({x, kGround - 30}, 37, kPi + 0.1f, 2 * kPi - 0.1f, 9), kTyre});
  car.parts.push_back({RoundRect({156, 35, 40, 10}, 4), kTyre});
  for (float x : {163.0f, 172.0f, 181.0f, 190.0f}) car.parts.push_back({Circle({x, 40}, 2.8f), kHeadlight});
  car.parts.push_back({RoundRect({282, 110, 14, 28}, 4), kTyre});
  car.parts.push_back({RoundRect({28, 116, 10, 22}, 3), kTyre});
  car.parts.push_back({RoundRect({224, 74, 10, 8}, 3), kTyre});
  return car;
}

CarShape SportsCoupe() {
  CarShape car;
  car.body.MoveTo({48, 152}).LineTo({38, 142}).LineTo({36, 120}).QuadTo({36, 110}, {46, 106}).LineTo({84, 100});
  car.body.CubicTo({114, 90}, {136, 72}, {164, 70}).CubicTo({182, 70}, {196, 76}, {210, 88});
  car.body.CubicTo({230, 100}, {260, 110}, {286, 122}).QuadTo({294, 126}, {292, 136}).LineTo({290, 146});
  car.body.QuadTo({288, 152}, {278, 152});
  car.glass.MoveTo({110, 98}).CubicTo({128, 86}, {144, 78}, {164, 77}).CubicTo({178, 77}, {188, 82}, {200, 93});
  car.glass.LineTo({196, 96}).LineTo({114, 100});
  car.pillars = {{170, 74}, {166, 98}};
  car.rear = {94, 24};
  car.front = {234, 24};
  car.roof = 70;
  car.sill = 152;
  car.headlight = {262, 116, 26, 6};
  car.taillight = {34, 112, 9, 8};
  // Side intake ahead of the rear wheel, a splitter, a rear wing on a strut.
  car.decals = {{Rounded(Polygon(std::vector<Vec2>{{134, 124}, {160, 117}, {160, 123}, {138, 128}}), 1.5f), Shade(palette::CarBody[3], 0.65f)},
                {RoundRect({250, 144, 44, 8}, 3), palette::Ink}};
  car.parts = {{Polygon(std::vector<Vec2>{{32, 88}, {72, 86}, {72, 92}, {32, 95}}), kTyre}, {Segment({52, 94}, {56, 104}, 4), kTyre}};
  return car;
}

CarShape Hypercar() {
  CarShape car;
  // A long, low wedge: the nose nearly on the road, the cabin pushed forward, a high tail.
  car.body.MoveTo({46, 152}).LineTo({34, 144}).LineTo({32, 112}).QuadTo({33, 104}, {44, 102}).LineTo({96, 96});
  car.body.CubicTo({120, 84}, {140, 74}, {168, 73}).CubicTo({184, 73}, {194, 78}, {204, 88});
  car.body.LineTo({294, 130}).QuadTo({298, 134}, {296, 140}).LineTo({292, 148}).QuadTo({290, 152}, {280, 152});
  car.glass.MoveTo({118, 96}).CubicTo({134, 86}, {150, 80}, {168, 80}).CubicTo({180, 80}, {188, 84}, {196, 92});
  car.glass.LineTo({192, 98}).LineTo({122, 100});
  car.pillars = {{174, 77}, {170, 99}};
  car.rear = {92, 26};
  car.front = {238, 24};
  car.roof = 73;
  car.sill = 152;
  car.headlight = {262, 124, 28, 5};
  car.taillight = {30, 106, 8, 6};
  // A black side blade into the intake, a splitter and a tall wing on two struts.
  Colour blade = Shade(palette::CarBody[4], 0.7f);
  car.decals = {{Rounded(Polygon(std::vector<Vec2>{{128, 116}, {176, 108}, {182, 118}, {132, 126}}), 2), blade},
                {RoundRect({246, 146, 50, 7}, 3), palette::Ink}};
  car.parts = {{Polygon(std::vector<Vec2>{{26, 78}, {80, 76}, {80, 83}, {26, 86}}), kTyre},
               {Segment({44, 84}, {48, 102}, 4), kTyre}, {Segment({66, 82}, {70, 98}, 4), kTyre}};
  return car;
}

}  // namespace

void CarCard(Image& image, int car) {
  CarShape (*const shapes[])() = {Hatchback, MuscleCar, Pickup, SportsCoupe, Hypercar};
  const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  Colour colour = palette::CarBody[car];
  // The white car's card takes a cool grey so the body still stands out.
  Colour accent = car == 1 ? palette::TextSecondary : colour;

  Fill(image, RoundRect({0, 0, w, h}, 0),
       Paint::Linear({0, 0}, Mix(palette::White, accent, 0.08f), {0, kGround}, Mix(palette::Grey200, accent, 0.22f)));
  Fill(image, RoundRect({0, kGround - 20, w, h - kGround + 20}, 0),
       Paint::Linear({0, kGround - 20}, Mix(palette::Grey300, accent, 0.2f), {0, h}, Mix(palette::TextSecondary, accent, 0.25f)));
  Shadow(image, Ellipse({w / 2, kGround}, 128, 7), palette::Ink.WithAlpha(0.45f), 4);

  DrawCar(image, shapes[car](), colour);

  Path outside = RoundRect({0, 0, w, h}, 0);
  outside.AddHole(RoundRect({0, 0, w, h}, 24));
  Erase(image, outside);
}

}  // namespace sc::sprites::art
