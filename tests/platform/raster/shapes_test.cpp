#include "platform/raster/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace sc {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const Colour kWhite{1, 1, 1, 1};

double AlphaSum(const Image& image) {
  double sum = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) sum += image.Alpha(x, y) / 255.0;
  return sum;
}

// Alpha at the pixel containing the point.
int AlphaAt(const Image& image, float x, float y) { return image.Alpha(static_cast<int>(x), static_cast<int>(y)); }

TEST(Shapes, FilledCircleCoversPiRSquared) {
  for (float r : {4.0f, 17.3f, 45.0f}) {
    Image image(100, 100);
    Fill(image, Circle({50.3f, 49.7f}, r), kWhite);
    EXPECT_NEAR(AlphaSum(image), kPi * r * r, kPi * r * r * 0.01) << "radius " << r;
  }
}

TEST(Shapes, CircleEdgeIsAntialiasedOnlyAtTheBoundary) {
  Image image(64, 64);
  Vec2 c{32.4f, 31.8f};
  float r = 20;
  Fill(image, Circle(c, r), kWhite);
  int partial = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      float d = std::hypot(x + 0.5f - c.x, y + 0.5f - c.y);
      int a = image.Alpha(x, y);
      if (a > 0 && a < 255) {
        ++partial;
        EXPECT_NEAR(d, r, 1.0f) << x << "," << y;
      }
      if (d < r - 1) {
        EXPECT_EQ(a, 255);
      } else if (d > r + 1) {
        EXPECT_EQ(a, 0);
      }
    }
  }
  EXPECT_GT(partial, static_cast<int>(2 * kPi * r));  // about one ring of pixels
}

TEST(Shapes, RoundRectHasItsOwnRadiusAtEachCorner) {
  Image image(64, 64);
  Fill(image, RoundRect({0, 0, 64, 64}, Corners(20, 0, 10, 0)), kWhite);
  EXPECT_EQ(image.Alpha(0, 0), 0);     // radius 20
  EXPECT_EQ(image.Alpha(4, 4), 0);
  EXPECT_EQ(image.Alpha(63, 0), 255);  // square
  EXPECT_EQ(image.Alpha(63, 63), 0);   // radius 10
  EXPECT_EQ(image.Alpha(60, 60), 255);
  EXPECT_EQ(image.Alpha(0, 63), 255);  // square
  EXPECT_EQ(image.Alpha(32, 32), 255);
}

TEST(Shapes, RoundRectBorderLeavesTheInsideEmpty) {
  Image image(64, 64);
  Fill(image, RoundRectBorder({0, 0, 64, 64}, 16, 4), kWhite);
  EXPECT_EQ(image.Alpha(32, 1), 255);
  EXPECT_EQ(image.Alpha(32, 5), 0);
  EXPECT_EQ(image.Alpha(32, 32), 0);
  EXPECT_EQ(image.Alpha(0, 0), 0);
}

TEST(Shapes, RingAndHoleAreEmptyInside) {
  Image ring(64, 64);
  Fill(ring, Ring({32, 32}, 30, 20), kWhite);
  EXPECT_EQ(ring.Alpha(32, 32), 0);
  EXPECT_EQ(ring.Alpha(32, 7), 255);
  EXPECT_NEAR(AlphaSum(ring), kPi * (30 * 30 - 20 * 20), kPi * 500 * 0.01);

  Path square = RoundRect({8, 8, 48, 48}, 0);
  square.AddHole(RoundRect({24, 24, 16, 16}, 0));
  Image holed(64, 64);
  Fill(holed, square, kWhite);
  EXPECT_EQ(holed.Alpha(32, 32), 0);
  EXPECT_EQ(holed.Alpha(12, 12), 255);
  EXPECT_NEAR(AlphaSum(holed), 48 * 48 - 16 * 16, 1.0);
}

TEST(Shapes, NonzeroWindingFillsSelfCrossingsAndUnions) {
  // A pentagram drawn as one contour winds twice round its centre: nonzero fills it.
  std::vector<Vec2> star;
  for (int i = 0; i < 5; ++i) star.push_back({32 + 28 * std::cos(-kPi / 2 + i * 4 * kPi / 5), 34 + 28 * std::sin(-kPi / 2 + i * 4 * kPi / 5)});
  Image pentagram(64, 64);
  Fill(pentagram, Polygon(star), kWhite);
  EXPECT_EQ(AlphaAt(pentagram, 32, 34), 255);

  // Two overlapping squares added together: the overlap is covered once, not twice.
  Path both = RoundRect({4, 4, 32, 32}, 0);
  both.Add(RoundRect({20, 20, 32, 32}, 0));
  Image union_(64, 64);
  Fill(union_, both, Colour{1, 1, 1, 0.5f});
  EXPECT_EQ(union_.Alpha(28, 28), union_.Alpha(8, 8));
  EXPECT_NEAR(AlphaSum(union_), 0.5 * (2 * 32 * 32 - 16 * 16), 8.0);
}

TEST(Shapes, ConcavePolygonLeavesItsNotchEmpty) {
  // A U shape, listed clockwise and counter-clockwise.
  std::vector<Vec2> u{{8, 8}, {24, 8}, {24, 40}, {40, 40}, {40, 8}, {56, 8}, {56, 56}, {8, 56}};
  for (bool reversed : {false, true}) {
    std::vector<Vec2> pts = u;
    if (reversed) std::reverse(pts.begin(), pts.end());
    Image image(64, 64);
    Fill(image, Polygon(pts), kWhite);
    EXPECT_EQ(image.Alpha(32, 20), 0);
    EXPECT_EQ(image.Alpha(16, 20), 255);
    EXPECT_EQ(image.Alpha(48, 20), 255);
    EXPECT_EQ(image.Alpha(32, 48), 255);
    EXPECT_NEAR(AlphaSum(image), 48 * 48 - 16 * 32, 1.0);
  }
}

TEST(Shapes, StrokeHasRoundJoinsAndCaps) {
  Image image(64, 64);
  Fill(image, Stroke(std::vector<Vec2>{{10, 50}, {50, 50}, {50, 10}}, 10), kWhite);
  EXPECT_EQ(AlphaAt(image, 30, 46.5f), 255);  // 3.5 px off the centre line
  EXPECT_EQ(AlphaAt(image, 30, 44), 0);       // 6 px off
  // A square join would fill the outer corner; a round one stays within 5 px of the vertex.
  EXPECT_EQ(AlphaAt(image, 54.5f, 54.5f), 0);
  EXPECT_EQ(AlphaAt(image, 52, 52), 255);
  // Round caps reach 5 px past the end points.
  EXPECT_EQ(AlphaAt(image, 6, 50), 255);
  EXPECT_EQ(AlphaAt(image, 4, 50), 0);
}

TEST(Shapes, ArcCoversOnlyItsSweep) {
  Image image(64, 64);
  Fill(image, Arc({32, 32}, 20, 0, kPi / 2, 6), kWhite);  // right to bottom, clockwise on screen
  EXPECT_EQ(AlphaAt(image, 32 + 20 * std::cos(kPi / 4), 32 + 20 * std::sin(kPi / 4)), 255);
  EXPECT_EQ(AlphaAt(image, 32, 12), 0);  // top
  EXPECT_EQ(AlphaAt(image, 12, 32), 0);  // left
  EXPECT_EQ(AlphaAt(image, 32, 32), 0);  // centre
  // Ends are round: 2 px beyond the start along the tangent is still covered.
  EXPECT_EQ(AlphaAt(image, 52, 30.5f), 255);
}

TEST(Shapes, LinearGradientRunsBetweenItsPoints) {
  Image image(8, 101);
  Colour top{1, 0, 0, 1}, bottom{0, 0, 1, 1};
  Fill(image, RoundRect({0, 0, 8, 101}, 0), Paint::Linear({0, 0.5f}, top, {0, 100.5f}, bottom));
  EXPECT_EQ(image.Pixel(4, 0)[0], 255);
  EXPECT_EQ(image.Pixel(4, 100)[2], 255);
  EXPECT_NEAR(image.Pixel(4, 50)[0], 128, 1);
  EXPECT_NEAR(image.Pixel(4, 50)[2], 128, 1);
}

TEST(Shapes, EraseCutsAndShadowFadesOut) {
  Image image(64, 64);
  Fill(image, RoundRect({0, 0, 64, 64}, 0), kWhite);
  Erase(image, Circle({32, 32}, 10));
  EXPECT_EQ(image.Alpha(32, 32), 0);
  EXPECT_EQ(image.Alpha(5, 5), 255);

  Image shadow(64, 64);
  Shadow(shadow, RoundRect({16, 16, 32, 32}, 0), Colour{0, 0, 0, 1}, 3, {0, 4});
  EXPECT_EQ(shadow.Alpha(32, 36), 255);   // deep inside the moved shape
  EXPECT_GT(shadow.Alpha(32, 53), 0);     // the blur reaches past the moved edge at 52
  EXPECT_LT(shadow.Alpha(32, 53), 128);
  EXPECT_EQ(shadow.Alpha(32, 2), 0);
  // The falloff is monotone across the edge.
  for (int y = 44; y < 62; ++y) EXPECT_GE(shadow.Alpha(32, y), shadow.Alpha(32, y + 1)) << y;
}

TEST(Image, ParsesHexColours) {
  struct Case {
    const char* text;
    std::optional<Colour> want;
  };
  const Case cases[] = {
      {"#FF8A00", Colour{1, 138 / 255.0f, 0, 1}},
      {"#ff8a0080", Colour{1, 138 / 255.0f, 0, 128 / 255.0f}},
      {"#000000", Colour{0, 0, 0, 1}},
      {"FF8A00", std::nullopt},
      {"#FF8A0", std::nullopt},
      {"#FF8A00F", std::nullopt},
      {"#GG0000", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHex(c.text), c.want) << c.text;
}

TEST(Image, CompositeIsSourceOver) {
  Image dst(2, 1), src(2, 1);
  dst.Set(0, 0, {0, 0, 1, 1});
  src.Set(0, 0, {1, 0, 0, 0.5f});
  src.Set(1, 0, {1, 0, 0, 0.5f});
  Composite(dst, src, 0, 0);
  const uint8_t* over = dst.Pixel(0, 0);
  EXPECT_NEAR(over[0], 128, 1);
  EXPECT_NEAR(over[2], 127, 1);
  EXPECT_EQ(over[3], 255);
  const uint8_t* onClear = dst.Pixel(1, 0);  // over nothing the source stays as it is
  EXPECT_EQ(onClear[0], 255);
  EXPECT_EQ(onClear[3], 128);

  Image small(4, 4);
  Composite(small, src, 3, -1);  // off the edges: clipped, not a crash
  Composite(small, src, 3, 3);
  EXPECT_EQ(small.Pixel(3, 3)[3], 128);
}

TEST(Image, BleedColourFillsTransparentNeighboursOnly) {
  Image image(9, 1);
  image.Set(0, 0, {1, 1, 1, 1});
  BleedColour(image);
  EXPECT_EQ(image.Pixel(1, 0)[0], 255);
  EXPECT_EQ(image.Pixel(1, 0)[3], 0);
  EXPECT_EQ(image.Pixel(8, 0)[0], 0);  // beyond the bleed depth
}

}  // namespace
}  // namespace sc
