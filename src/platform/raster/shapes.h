#pragma once
// Antialiased vector shapes on CPU images. A Path is a set of closed contours filled with
// the nonzero winding rule; coverage is exact across each pixel and sampled 16 times down it.
// Screen coordinates: x right, y down, angles in radians turning clockwise from +x.
#include <span>
#include <vector>

#include "platform/raster/image.h"

namespace sc {

struct Vec2 {
  float x = 0, y = 0;
  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};

// Corner radii of a rounded rectangle, clockwise from the top left.
struct Corners {
  float topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
  constexpr Corners() = default;
  constexpr Corners(float all) : topLeft(all), topRight(all), bottomRight(all), bottomLeft(all) {}
  constexpr Corners(float tl, float tr, float br, float bl) : topLeft(tl), topRight(tr), bottomRight(br), bottomLeft(bl) {}
};

class Path {
 public:
  // MoveTo starts a contour; every contour closes back to its first point.
  Path& MoveTo(Vec2 p);
  Path& LineTo(Vec2 p);
  Path& QuadTo(Vec2 control, Vec2 p);
  Path& CubicTo(Vec2 c1, Vec2 c2, Vec2 p);
  // The shape builders below wind every contour the same way, so adding one to another
  // gives their union and adding it as a hole cuts it out.
  Path& Add(const Path& other);
  Path& AddHole(const Path& other);

  const std::vector<std::vector<Vec2>>& Contours() const { return contours_; }

 private:
  std::vector<std::vector<Vec2>> contours_;
};

Path RoundRect(Rect r, Corners radii);
// A border of the given width along the inside of the rounded rectangle's edge.
Path RoundRectBorder(Rect r, Corners radii, float width);
Path Ellipse(Vec2 centre, float rx, float ry);
Path Circle(Vec2 centre, float radius);
Path Ring(Vec2 centre, float outerRadius, float innerRadius);
// A stroked arc with round caps, centred on radius, sweeping from start to end.
Path Arc(Vec2 centre, float radius, float startAngle, float endAngle, float width);
// The points in order as one contour, its own winding kept: crossings fill by nonzero.
Path Polygon(std::span<const Vec2> points);
// A stroke of the polyline with round joins and round caps.
Path Stroke(std::span<const Vec2> points, float width, bool closed = false);

// A solid colour or a linear gradient between two points, clamped beyond them.
class Paint {
 public:
  Paint(Colour c) : a_(c), b_(c) {}
  static Paint Linear(Vec2 from, Colour a, Vec2 to, Colour b);
  Colour At(Vec2 p) const;

 private:
  Colour a_, b_;
  Vec2 from_, to_;
};

void Fill(Image& image, const Path& path, const Paint& paint);
// Removes the shape's coverage from the image's alpha (destination-out).
void Erase(Image& image, const Path& path);
// The shape's silhouette moved by offset and blurred with a Gaussian-like falloff of
// standard deviation blur; drawn before the shape so it sits underneath.
void Shadow(Image& image, const Path& path, Colour colour, float blur, Vec2 offset = {});

}  // namespace sc
