/*
 * Turns vector shapes into anti-aliased pixels. The builders flatten curves into closed polygons,
 * oriented so that solid contours share one direction and holes run the other way. Fill, Erase and
 * Shadow pass a path to Rasterize, which gives a coverage mask for a clipped box of the image;
 * they then blend colour, scale down alpha, or blur the mask and blend it. The contour direction
 * set by Orient is what makes overlaps merge and holes cancel, so new builders should go through
 * FromContour or AddHole.
 */
#include "platform/raster/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace sc {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kSubRows = 16;
constexpr float kTolerance = 0.05f;  // farthest a flattened curve strays from the true one, px

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Shoelace sum, twice the real area; Orient needs just its sign. With y down, a positive result
// means the contour runs clockwise on screen.
float SignedArea(const std::vector<Vec2>& c) {
  float area = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const Vec2& a = c[i];
    const Vec2& b = c[(i + 1) % c.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return area;
}

// Positive contours add to the winding, negative ones take away from it.
void Orient(std::vector<Vec2>& c, bool positive) {
  if ((SignedArea(c) > 0) != positive) std::reverse(c.begin(), c.end());
}

Path FromContour(std::vector<Vec2> c) {
  Orient(c, true);
  Path p;
  if (c.empty()) return p;
  p.MoveTo(c[0]);
  for (size_t i = 1; i < c.size(); ++i) p.LineTo(c[i]);
  return p;
}

int SegmentsForRadius(float r, float sweep) {
  // A chord spanning angle 2h strays r * (1 - cos h) from its arc; solving that for kTolerance
  // gives h, and pi / h chords make a full circle. For r = 10, h is about 0.1, so 32 segments, 8
  // for a quarter turn. At or below kTolerance the acos argument would reach 0 or less, hence the
  // fixed 8.
  int full = r > kTolerance ? static_cast<int>(std::ceil(kPi / std::acos(1.0f - kTolerance / r))) : 8;
  // The slack keeps float noise in the sweep from adding a segment to one of four equal corners.
  return std::max(2, static_cast<int>(std::ceil(std::max(full, 8) * std::abs(sweep) / (2 * kPi) - 1e-3f)));
}

// Flattened curves sit slightly outside the true radius so the polygon keeps the curve's
// area; otherwise small circles come out visibly lighter.
float AreaKeepingRadius(float r, float segmentAngle) {
  float a = std::abs(segmentAngle);
  // A polygon wedge has area R² * sin(a) / 2 and the true sector r² * a / 2, so R = r * sqrt(a /
  // sin a). With 8 segments that is about 1.054 r. Tiny angles return r, which avoids 0 / 0.
  return a > 1e-4f ? r * std::sqrt(a / std::sin(a)) : r;
}

// The end points stay on the true radius so the straight sides of a rounded shape stay exactly
// straight; the points between them keep the area.
void AppendArc(std::vector<Vec2>& out, Vec2 c, float r, float a0, float a1) {
  int n = SegmentsForRadius(r, a1 - a0);
  float inner = AreaKeepingRadius(r, (a1 - a0) / static_cast<float>(n));
  for (int i = 0; i <= n; ++i) {
    float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
    float radius = i == 0 || i == n ? r : inner;
    out.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
  }
}

struct Edge {
  // Stored top to bottom, y0 < y1; dir keeps the contour's direction, 1 for down and -1 for up.
  float x0, y0, x1, y1;
  int dir;
};

// Coverage 0..1 (may overshoot slightly where contours overlap) over a box of the image.
struct Mask {
  // The box is in image coordinates and At expects x, y inside it. When nothing is visible w and h
  // stay 0, so loops over the mask do nothing.
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<float> cov;
  float At(int x, int y) const { return std::min(cov[static_cast<size_t>(y - y0) * w + (x - x0)], 1.0f); }
};

void AddSpan(float* row, int rowX0, int rowW, float a, float b, float weight) {
  a = std::max(a, static_cast<float>(rowX0));
  b = std::min(b, static_cast<float>(rowX0 + rowW));
  if (b <= a) return;
  // For a = 2.25 and b = 5.5, pixel 2 gets 0.75 of the weight, pixels 3 and 4 all of it, and pixel
  // 5 gets 0.5.
  int ia = static_cast<int>(std::floor(a)), ib = static_cast<int>(std::floor(b));
  if (ia == ib) {
    row[ia - rowX0] += (b - a) * weight;
    return;
  }
  row[ia - rowX0] += (static_cast<float>(ia + 1) - a) * weight;
  for (int i = ia + 1; i < ib; ++i) row[i - rowX0] += weight;
  // A span clipped at the right end has ib one past the row, with no overlap left to add; the test
  // prevents a write there.
  if (ib < rowX0 + rowW) row[ib - rowX0] += (b - static_cast<float>(ib)) * weight;
}

// Scanline fill with the nonzero rule: every pixel row is sampled on kSubRows lines, and on
// each line the covered spans add their exact horizontal overlap with each pixel.
Mask Rasterize(const Path& path, int clipW, int clipH, Vec2 offset, int margin) {
  std::vector<Edge> edges;
  float minX = std::numeric_limits<float>::max(), minY = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
  for (const auto& c : path.Contours()) {
    for (size_t i = 0; i < c.size(); ++i) {
      // The modulo joins the last point to the first, so contours are closed without repeating a
      // point.
      Vec2 a = c[i] + offset, b = c[(i + 1) % c.size()] + offset;
      minX = std::min(minX, a.x), maxX = std::max(maxX, a.x);
      minY = std::min(minY, a.y), maxY = std::max(maxY, a.y);
      // A horizontal edge has no single crossing with a sample line and would divide by zero
      // below. It has already counted towards the bounds.
      if (a.y == b.y) continue;
      if (a.y < b.y)
        edges.push_back({a.x, a.y, b.x, b.y, 1});
      else
        edges.push_back({b.x, b.y, a.x, a.y, -1});
    }
  }
  Mask m;
  if (edges.empty()) return m;
  // The margin leaves empty cells around the shape for Blur to spread into; the box is still cut
  // to the image.
  m.x0 = std::max(0, static_cast<int>(std::floor(minX)) - margin);
  m.y0 = std::max(0, static_cast<int>(std::floor(minY)) - margin);
  int x1 = std::min(clipW, static_cast<int>(std::ceil(maxX)) + 1 + margin);
  int y1 = std::min(clipH, static_cast<int>(std::ceil(maxY)) + 1 + margin);
  if (x1 <= m.x0 || y1 <= m.y0) return m;
  m.w = x1 - m.x0;
  m.h = y1 - m.y0;
  m.cov.assign(static_cast<size_t>(m.w) * m.h, 0.0f);

  std::vector<const Edge*> active;
  std::vector<std::pair<float, int>> crossings;
  int rowFrom = std::max(m.y0, static_cast<int>(std::floor(minY)));
  int rowTo = std::min(y1, static_cast<int>(std::ceil(maxY)) + 1);
  for (int py = rowFrom; py < rowTo; ++py) {
    active.clear();
    for (const Edge& e : edges)
      if (e.y1 > static_cast<float>(py) && e.y0 < static_cast<float>(py + 1)) active.push_back(&e);
    if (active.empty()) continue;
    float* row = &m.cov[static_cast<size_t>(py - m.y0) * m.w];
    for (int s = 0; s < kSubRows; ++s) {
      float sy = static_cast<float>(py) + (static_cast<float>(s) + 0.5f) / kSubRows;
      crossings.clear();
      for (const Edge* e : active) {
        // Half-open in y, so a vertex shared by two edges going the same way counts once and the
        // winding stays right.
        if (sy < e->y0 || sy >= e->y1) continue;
        crossings.push_back({e->x0 + (sy - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir});
      }
      std::sort(crossings.begin(), crossings.end());
      int winding = 0;
      float start = 0;
      for (const auto& [x, dir] : crossings) {
        int before = winding;
        winding += dir;
        // A span opens when the winding leaves 0 and closes when it returns, so overlapping solids
        // make one span. Across a ring the winding runs -1, 0, -1, 0, giving two spans with the
        // hole between them.
        if (before == 0 && winding != 0) start = x;
        if (before != 0 && winding == 0) AddSpan(row, m.x0, m.w, start, x, 1.0f / kSubRows);
      }
    }
  }
  return m;
}

// Three box passes each way approximate a Gaussian; a box of radius r adds r² + r to the
// variance. Sums run in integers so equal neighbourhoods blur to exactly equal values, which
// keeps the stretched bands of a sliced shadow uniform.
void Blur(Mask& m, float sigma) {
  constexpr int kOne = 1 << 16;
  // Solves r² + r = sigma² for r and rounds it: sigma 2 gives 1.56, so r = 2. The minimum of 1
  // means that even a tiny sigma blurs a little.
  int r = std::max(1, static_cast<int>(std::lround(std::sqrt(sigma * sigma + 0.25f) - 0.5f)));
  std::vector<int32_t> v(m.cov.size());
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int32_t>(std::lround(std::min(m.cov[i], 1.0f) * kOne));
  std::vector<int32_t> line;
  // Runs a sliding window along rows or columns, depending on the strides. The line is copied
  // first because results overwrite the cells the window still has to read. Cells past the ends
  // count as 0, yet the divisor stays 2r + 1, so coverage fades towards the box's edge.
  auto boxPass = [&](int count, int stride, int lines, int lineStride) {
    line.resize(count);
    for (int l = 0; l < lines; ++l) {
      int32_t* base = &v[static_cast<size_t>(l) * lineStride];
      for (int i = 0; i < count; ++i) line[i] = base[static_cast<size_t>(i) * stride];
      int64_t sum = 0;
      for (int i = 0; i < std::min(r, count); ++i) sum += line[i];
      for (int i = 0; i < count; ++i) {
        if (i + r < count) sum += line[i + r];
        if (i - r - 1 >= 0) sum -= line[i - r - 1];
        base[static_cast<size_t>(i) * stride] = static_cast<int32_t>(sum / (2 * r + 1));
      }
    }
  };
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(m.w, 1, m.h, m.w);
    boxPass(m.h, m.w, m.w, 1);
  }
  for (size_t i = 0; i < v.size(); ++i) m.cov[i] = static_cast<float>(v[i]) / kOne;
}

}  // namespace

Path& Path::MoveTo(Vec2 p) {
  contours_.push_back({p});
  return *this;
}

Path& Path::LineTo(Vec2 p) {
  if (contours_.empty()) contours_.emplace_back();
  contours_.back().push_back(p);
  return *this;
}

Path& Path::QuadTo(Vec2 control, Vec2 p) {
  Vec2 p0 = contours_.empty() || contours_.back().empty() ? control : contours_.back().back();
  // With n equal steps the curve strays at most bend / n² from its chords. From (0,0) by control
  // (10,20) to (20,0), bend is 40 / 4 = 10 and n = ceil(sqrt(200)) = 15. A straight curve has bend
  // 0 and gets one segment.
  float bend = Length(p0 - control * 2 + p) / 4;
  int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(bend / kTolerance))), 1, 100);
  for (int i = 1; i <= n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
    LineTo(p0 * (u * u) + control * (2 * u * t) + p * (t * t));
  }
  return *this;
}

Path& Path::CubicTo(Vec2 c1, Vec2 c2, Vec2 p) {
  Vec2 p0 = contours_.empty() || contours_.back().empty() ? c1 : contours_.back().back();
  // The same bound as in QuadTo, taken from the larger of the cubic's two second differences; the
  // second derivative is at most 6 times that, and an eighth of it gives the factor 0.75.
  float bend = std::max(Length(p0 - c1 * 2 + c2), Length(c1 - c2 * 2 + p)) * 0.75f;
  int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(bend / kTolerance))), 1, 100);
  for (int i = 1; i <= n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
    LineTo(p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p * (t * t * t));
  }
  return *this;
}

Path& Path::Add(const Path& other) {
  contours_.insert(contours_.end(), other.contours_.begin(), other.contours_.end());
  return *this;
}

Path& Path::AddHole(const Path& other) {
  // Copied by value because Orient may reverse it. A hole takes away one layer of winding: over
  // two overlapping solids the area stays filled, and outside any solid the hole itself would be
  // filled.
  for (auto c : other.contours_) {
    Orient(c, false);
    contours_.push_back(std::move(c));
  }
  return *this;
}

Path RoundRect(Rect r, Corners radii) {
  // Radii are cut to half the shorter side so corners can't overlap: in a 40 x 10 box a radius of
  // 8 becomes 5. Width and height must not be negative, or clamp gets a limit below 0.
  float limit = std::min(r.w, r.h) / 2;
  auto clampR = [&](float v) { return std::clamp(v, 0.0f, limit); };
  float tl = clampR(radii.topLeft), tr = clampR(radii.topRight), br = clampR(radii.bottomRight), bl = clampR(radii.bottomLeft);
  std::vector<Vec2> c;
  auto corner = [&](float cx, float cy, float rad, float a0) {
    if (rad <= 0)
      c.push_back({cx, cy});
    else
      AppendArc(c, {cx, cy}, rad, a0, a0 + kPi / 2);
  };
  corner(r.x + tl, r.y + tl, tl, kPi);
  corner(r.x + r.w - tr, r.y + tr, tr, 1.5f * kPi);
  corner(r.x + r.w - br, r.y + r.h - br, br, 0);
  corner(r.x + bl, r.y + r.h - bl, bl, 0.5f * kPi);
  return FromContour(std::move(c));
}

Path RoundRectBorder(Rect r, Corners radii, float width) {
  Rect inner{r.x + width, r.y + width, r.w - 2 * width, r.h - 2 * width};
  // Inner radii shrink by the border width so the band stays equally thick round the corners: 8
  // with width 3 gives 5. If the border leaves no inside, the result is a solid shape.
  auto shrink = [&](float v) { return std::max(0.0f, v - width); };
  Path p = RoundRect(r, radii);
  if (inner.w > 0 && inner.h > 0)
    p.AddHole(RoundRect(inner, {shrink(radii.topLeft), shrink(radii.topRight), shrink(radii.bottomRight), shrink(radii.bottomLeft)}));
  return p;
}

Path Ellipse(Vec2 centre, float rx, float ry) {
  int n = SegmentsForRadius(std::max(rx, ry), 2 * kPi);
  // Unlike in AppendArc no straight side meets this outline, so all its points can move outwards
  // to keep the area.
  float grow = AreaKeepingRadius(1, 2 * kPi / static_cast<float>(n));
  rx *= grow, ry *= grow;
  std::vector<Vec2> c;
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    c.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
  }
  return FromContour(std::move(c));
}

Path Circle(Vec2 centre, float radius) { return Ellipse(centre, radius, radius); }

Path Ring(Vec2 centre, float outerRadius, float innerRadius) {
  Path p = Circle(centre, outerRadius);
  if (innerRadius > 0) p.AddHole(Circle(centre, innerRadius));
  return p;
}

Path Arc(Vec2 centre, float radius, float startAngle, float endAngle, float width) {
  if (endAngle < startAngle) std::swap(startAngle, endAngle);
  float half = width / 2;
  // A full turn has no ends to cap, so it becomes a ring.
  if (endAngle - startAngle >= 2 * kPi - 1e-4f) return Ring(centre, radius + half, radius - half);
  auto onArc = [&](float a) { return Vec2{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)}; };
  std::vector<Vec2> c;
  // One outline: along the outer edge, round the end cap, back along the inner edge, round the
  // start cap. The inner points are added in reverse to keep the outline continuous. If the width
  // exceeds twice the radius, the inner edge collapses to the centre.
  AppendArc(c, centre, radius + half, startAngle, endAngle);
  AppendArc(c, onArc(endAngle), half, endAngle, endAngle + kPi);
  std::vector<Vec2> inner;
  AppendArc(inner, centre, std::max(radius - half, 0.0f), startAngle, endAngle);
  c.insert(c.end(), inner.rbegin(), inner.rend());
  AppendArc(c, onArc(startAngle), half, startAngle + kPi, startAngle + 2 * kPi);
  return FromContour(std::move(c));
}

Path Polygon(std::span<const Vec2> points) { return FromContour({points.begin(), points.end()}); }

Path Stroke(std::span<const Vec2> points, float width, bool closed) {
  Path p;
  float half = width / 2;
  // The min keeps an empty list at 0 segments instead of wrapping the unsigned size.
  size_t segments = closed ? points.size() : points.size() - std::min<size_t>(points.size(), 1);
  for (size_t i = 0; i < segments; ++i) {
    Vec2 a = points[i], b = points[(i + 1) % points.size()];
    Vec2 d = b - a;
    float len = Length(d);
    if (len < 1e-6f) continue;
    Vec2 n{-d.y / len * half, d.x / len * half};
    p.Add(FromContour({a + n, b + n, b - n, a - n}));
  }
  // Circles make the round joins and end caps, and turn a single point into a dot. They overlap
  // the segments without darkening, since all these contours have the same direction.
  for (Vec2 pt : points) p.Add(Circle(pt, half));
  return p;
}

Paint Paint::Linear(Vec2 from, Colour a, Vec2 to, Colour b) {
  Paint p(a);
  p.b_ = b;
  p.from_ = from;
  p.to_ = to;
  return p;
}

Colour Paint::At(Vec2 p) const {
  Vec2 d = to_ - from_;
  float len2 = d.x * d.x + d.y * d.y;
  if (len2 <= 0) return a_;
  Vec2 rel = p - from_;
  // Projects p onto the line from from_ to to_. For a gradient from y = 0 to y = 100, y = 25 gives
  // t = 0.25 and y = 150 is held at 1.
  return Mix(a_, b_, std::clamp((rel.x * d.x + rel.y * d.y) / len2, 0.0f, 1.0f));
}

void Fill(Image& image, const Path& path, const Paint& paint) {
  Mask m = Rasterize(path, image.width, image.height, {}, 0);
  for (int y = m.y0; y < m.y0 + m.h; ++y) {
    for (int x = m.x0; x < m.x0 + m.w; ++x) {
      float cov = m.At(x, y);
      if (cov <= 0) continue;
      Colour c = paint.At({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
      image.Blend(x, y, c.WithAlpha(c.a * cov));
    }
  }
}

void Erase(Image& image, const Path& path) {
  Mask m = Rasterize(path, image.width, image.height, {}, 0);
  for (int y = m.y0; y < m.y0 + m.h; ++y) {
    for (int x = m.x0; x < m.x0 + m.w; ++x) {
      uint8_t* p = image.Pixel(x, y);
      // Alpha alone is scaled, so 200 under coverage 0.25 becomes 150; RGB stays, as alpha is not
      // premultiplied.
      p[3] = static_cast<uint8_t>(std::lround(p[3] * (1.0f - m.At(x, y))));
    }
  }
}

void Shadow(Image& image, const Path& path, Colour colour, float blur, Vec2 offset) {
  // blur is the Gaussian's sigma, so the margin reaches about three sigmas out: blur 2 gives 7
  // pixels, and the three passes of radius 2 spread 6. The shadow blends over what is already
  // there, so draw it before the shape that casts it.
  Mask m = Rasterize(path, image.width, image.height, offset, static_cast<int>(std::ceil(blur * 3)) + 1);
  if (m.w == 0) return;
  if (blur > 0) Blur(m, blur);
  for (int y = m.y0; y < m.y0 + m.h; ++y)
    for (int x = m.x0; x < m.x0 + m.w; ++x) image.Blend(x, y, colour.WithAlpha(colour.a * m.At(x, y)));
}

}  // namespace sc
