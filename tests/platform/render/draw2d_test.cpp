/*
 * Checks the 2D drawing calls by the triangles they leave in the pending list. Quads, fills,
 * nine-slices and text append vertices, six to a quad, in batches that split where the texture or
 * the clip changes; Flush hands the list to the renderer and empties it. The list, the clips and
 * the renderer are static and outlive a test, so the fixture resets them around each one. The last
 * tests cover textures made without a GL context.
 */
#include "platform/render/draw2d.h"
#include "platform/render/texture.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

class Draw2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps a copy, because Flush starts the pending list afresh afterwards.
    Draw2D::SetRenderer([this](const DrawList2D& list) { flushed.push_back(list); });
    Draw2D::Flush();
    flushed.clear();
  }
  // The callback captures this, so it has to go before the fixture does.
  void TearDown() override { Draw2D::SetRenderer(nullptr); }

  // Adds up half the cross product of two edges of each triangle. The absolute value makes the
  // winding irrelevant; triangles that overlap count twice, so overlap would show as too much
  // area.
  static float Area(const DrawList2D& list, const Batch2D& b) {
    float area = 0;
    for (uint32_t i = b.first; i < b.first + b.count; i += 3) {
      glm::vec2 a = list.vertices[i].position, p = list.vertices[i + 1].position, q = list.vertices[i + 2].position;
      area += std::abs((p.x - a.x) * (q.y - a.y) - (q.x - a.x) * (p.y - a.y)) / 2;
    }
    return area;
  }

  std::vector<DrawList2D> flushed;
  std::shared_ptr<Texture> a = Texture::FromImage(Image(8, 8));
  std::shared_ptr<Texture> b = Texture::FromImage(Image(8, 8));
};

TEST_F(Draw2DTest, BatchesRunsOfOneTextureAndKeepsDrawOrder) {
  Draw2D::Quad({0, 0, 10, 10}, a.get());
  Draw2D::Quad({10, 0, 10, 10}, a.get());
  Draw2D::Quad({20, 0, 10, 10}, b.get());
  Draw2D::Quad({30, 0, 10, 10}, a.get());  // drawn over b's quad: may not join the first batch
  Draw2D::Quad({40, 0, 10, 10}, nullptr);
  const DrawList2D& list = Draw2D::pending();
  // Five quads make four batches: the first two share one of 2 x 6 = 12 vertices, and the
  // untextured one starts after four quads, at 4 x 6 = 24.
  ASSERT_EQ(list.batches.size(), 4u);
  EXPECT_EQ(list.batches[0].texture, a.get());
  EXPECT_EQ(list.batches[0].count, 12u);
  EXPECT_EQ(list.batches[1].texture, b.get());
  EXPECT_EQ(list.batches[2].texture, a.get());
  EXPECT_EQ(list.batches[3].texture, nullptr);
  EXPECT_EQ(list.batches[3].first, 24u);
  EXPECT_EQ(list.vertices.size(), 30u);
}

TEST_F(Draw2DTest, NestedClipsIntersectAndSplitBatches) {
  Draw2D::Quad({0, 0, 5, 5}, nullptr);
  Draw2D::PushClip({10.5f, 10.5f, 100, 100});  // covers whole pixels 10..110
  Draw2D::Quad({0, 0, 5, 5}, nullptr);
  Draw2D::PushClip({50, 0, 200, 80});
  Draw2D::Quad({0, 0, 5, 5}, nullptr);
  Draw2D::PopClip();
  Draw2D::Quad({0, 0, 5, 5}, nullptr);
  Draw2D::PopClip();
  Draw2D::Quad({0, 0, 5, 5}, nullptr);
  const auto& batches = Draw2D::pending().batches;
  ASSERT_EQ(batches.size(), 5u);
  EXPECT_FALSE(batches[0].clipped);
  EXPECT_EQ(batches[1].clip, (ClipRect{10, 10, 101, 101}));
  // The outer clip spans 10..111 both ways, the inner one x 50..250 and y 0..80; they share x
  // 50..111 and y 10..80, which is 61 by 70.
  EXPECT_EQ(batches[2].clip, (ClipRect{50, 10, 61, 70}));
  EXPECT_EQ(batches[3].clip, batches[1].clip);
  EXPECT_FALSE(batches[4].clipped);
}

TEST_F(Draw2DTest, DisjointClipsDrawNothingAndAStrayPopIsHarmless) {
  Draw2D::PopClip();
  Draw2D::PushClip({0, 0, 10, 10});
  Draw2D::PushClip({20, 20, 10, 10});
  Draw2D::Quad({0, 0, 100, 100}, nullptr);
  Draw2D::RadialFill({0, 0, 100, 100}, nullptr, {0, 0, 1, 1}, glm::vec4(1), 0.5f);
  Draw2D::PopClip();
  Draw2D::PopClip();
  EXPECT_TRUE(Draw2D::pending().vertices.empty());
}

TEST_F(Draw2DTest, ColoursArePremultiplied) {
  Draw2D::Quad({0, 0, 1, 1}, nullptr, {0, 0, 1, 1}, {1.f, 0.5f, 0.2f, 0.5f});
  EXPECT_EQ(Draw2D::pending().vertices[0].color, glm::vec4(0.5f, 0.25f, 0.1f, 0.5f));
}

TEST_F(Draw2DTest, FullyTransparentDrawingAddsNoTriangles) {
  const glm::vec4 clear(0.1f, 0.2f, 0.3f, 0.f);
  Draw2D::Quad({0, 0, 1280, 720}, nullptr, {0, 0, 1, 1}, clear);
  Draw2D::NineSlice({0, 0, 300, 100}, nullptr, glm::vec4(8.f), 1.f, clear);
  Draw2D::RadialFill({0, 0, 50, 50}, nullptr, {0, 0, 1, 1}, clear, 0.5f);
  GlyphQuad glyph{{0, 0, 10, 10}, {0, 0, 1, 1}};
  Draw2D::Text(nullptr, {&glyph, 1}, clear);
  EXPECT_TRUE(Draw2D::pending().vertices.empty());
  Draw2D::Quad({0, 0, 10, 10}, nullptr, {0, 0, 1, 1}, {1, 1, 1, 0.01f});
  EXPECT_EQ(Draw2D::pending().vertices.size(), 6u) << "faint is still drawn";
}

TEST_F(Draw2DTest, RadialFillSweepsClockwiseFromTheTop) {
  // The area is a share of the rect only where symmetry says so (quarter and full turns).
  struct Case {
    float amount, area;
    glm::vec2 covered, uncovered;  // points inside and outside the swept part
  } cases[] = {
      {0.125f, -1, {55, 5}, {45, 5}},
      {0.25f, 100 * 60 / 4.f, {90, 20}, {10, 20}},
      {0.6f, -1, {40, 55}, {10, 20}},
      {1.f, 100 * 60, {10, 20}, {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    // The cases all draw untextured and unclipped, so without the flush their triangles would join
    // the previous case's batch.
    Draw2D::Flush();
    Draw2D::RadialFill({0, 0, 100, 60}, nullptr, {0, 0, 1, 1}, glm::vec4(1), c.amount);
    const DrawList2D& list = Draw2D::pending();
    ASSERT_EQ(list.batches.size(), 1u);
    if (c.area > 0) {
      EXPECT_NEAR(Area(list, list.batches[0]), c.area, 0.5f);
    }
    auto inside = [&](glm::vec2 pt) {
      for (size_t i = 0; i < list.vertices.size(); i += 3) {
        glm::vec2 p0 = list.vertices[i].position, p1 = list.vertices[i + 1].position, p2 = list.vertices[i + 2].position;
        // Twice the signed area of o, u, v: its sign tells on which side of the line from o to u
        // the point v lies. A point is in a triangle when all three signs agree, whichever way it
        // winds; a point on an edge counts as inside.
        auto side = [](glm::vec2 o, glm::vec2 u, glm::vec2 v) { return (u.x - o.x) * (v.y - o.y) - (v.x - o.x) * (u.y - o.y); };
        float d0 = side(p0, p1, pt), d1 = side(p1, p2, pt), d2 = side(p2, p0, pt);
        if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) return true;
      }
      return false;
    };
    EXPECT_TRUE(inside(c.covered));
    EXPECT_FALSE(inside(c.uncovered));
    for (const Vertex2D& v : list.vertices) {
      // The texture spans the whole rect, so the sweep must cut it, not squeeze it: u is x / 100
      // and v is y / 60 at every vertex.
      EXPECT_NEAR(v.uv.x, v.position.x / 100.f, 1e-5f);
      EXPECT_NEAR(v.uv.y, v.position.y / 60.f, 1e-5f);
    }
  }
  Draw2D::Flush();
  Draw2D::RadialFill({0, 0, 100, 60}, nullptr, {0, 0, 1, 1}, glm::vec4(1), 0.f);
  EXPECT_TRUE(Draw2D::pending().vertices.empty());
}

TEST_F(Draw2DTest, HorizontalFillCutsWidthAndUv) {
  // A quarter of 200 is 50, so the right edge lands at 10 + 50 = 60, and its u at 0.2 + 0.25 x
  // (0.6 - 0.2) = 0.3. Cutting both alike keeps the texture from being squeezed.
  Draw2D::HorizontalFill({10, 0, 200, 20}, a.get(), {0.2f, 0, 0.6f, 1}, glm::vec4(1), 0.25f);
  const auto& v = Draw2D::pending().vertices;
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[1].position.x, 60.f);
  EXPECT_FLOAT_EQ(v[1].uv.x, 0.3f);
  EXPECT_FLOAT_EQ(v[0].uv.x, 0.2f);
}

TEST_F(Draw2DTest, NineSliceKeepsCornersAndShrinksThemToFit) {
  auto tex = Texture::FromImage(Image(64, 32));
  Draw2D::NineSlice({0, 0, 300, 100}, tex.get(), {16, 8, 16, 8}, 2.f, glm::vec4(1));
  const auto& v = Draw2D::pending().vertices;
  // Nine quads of six vertices. Vertex 2 of a quad is its bottom-right corner, and the centre is
  // quad 4, so its vertices start at 4 x 6.
  ASSERT_EQ(v.size(), 54u);
  // The top-left corner quad: 32 x 16 on screen, a quarter by a quarter of the texture.
  EXPECT_EQ(v[2].position, glm::vec2(32, 16));
  EXPECT_EQ(v[2].uv, glm::vec2(0.25f, 0.25f));
  // The centre stretches between the corners.
  EXPECT_EQ(v[4 * 6 + 2].position, glm::vec2(268, 84));

  Draw2D::Flush();
  // The side borders of 32 + 32 shrink by 40 / 64 = 0.625, and the upper and lower ones with them
  // though 100 px has room: a 32 x 16 corner becomes 20 x 10.
  Draw2D::NineSlice({0, 0, 40, 100}, tex.get(), {16, 8, 16, 8}, 2.f, glm::vec4(1));  // 64 px of border in 40
  EXPECT_EQ(Draw2D::pending().vertices[2].position, glm::vec2(20, 10));
}

TEST_F(Draw2DTest, TextIsOneBatchOfGlyphQuads) {
  GlyphQuad glyphs[] = {{{0, 0, 8, 12}, {0, 0, 0.1f, 0.2f}}, {{9, 0, 8, 12}, {0.1f, 0, 0.2f, 0.2f}}};
  Draw2D::Text(a.get(), glyphs, glm::vec4(1));
  ASSERT_EQ(Draw2D::pending().batches.size(), 1u);
  EXPECT_EQ(Draw2D::pending().vertices.size(), 12u);
  EXPECT_EQ(Draw2D::pending().vertices[7].uv, glm::vec2(0.2f, 0.f));
}

TEST_F(Draw2DTest, FlushHandsTheListOverOnceAndStartsEmpty) {
  Draw2D::Quad({0, 0, 1, 1}, nullptr);
  Draw2D::Flush();
  Draw2D::Flush();  // nothing new: the renderer is not called
  ASSERT_EQ(flushed.size(), 1u);
  EXPECT_EQ(flushed[0].vertices.size(), 6u);
  EXPECT_TRUE(Draw2D::pending().vertices.empty());
}

// A test or a closed window may leave drawing unflushed; its textures may be gone by the time
// the next renderer comes.
TEST_F(Draw2DTest, ANewRendererStartsEmpty) {
  // Both the clip and the quad are left behind on purpose; neither may reach the next renderer.
  Draw2D::PushClip({0, 0, 1, 1});
  Draw2D::Quad({0, 0, 10, 10}, a.get());
  std::vector<DrawList2D> next;
  Draw2D::SetRenderer([&](const DrawList2D& list) { next.push_back(list); });
  Draw2D::Quad({0, 0, 10, 10}, nullptr);
  Draw2D::Flush();
  ASSERT_EQ(next.size(), 1u);
  ASSERT_EQ(next[0].batches.size(), 1u);
  EXPECT_EQ(next[0].batches[0].texture, nullptr);
  EXPECT_FALSE(next[0].batches[0].clipped);
}

TEST(Texture, WithoutAContextKeepsTheImageAndHasNoId) {
  auto t = Texture::FromImage(Image(5, 3));
  EXPECT_EQ(t->size(), glm::ivec2(5, 3));
  EXPECT_EQ(t->id(), 0u);
}

TEST(Texture, CoverageOfTheWrongLengthIsNeverUploaded) {
  std::vector<uint8_t> coverage(15, 255);
  EXPECT_EQ(Texture::FromCoverage({5, 3}, coverage)->size(), glm::ivec2(5, 3));
  EXPECT_EQ(Texture::FromCoverage({5, 4}, coverage)->size(), glm::ivec2(0, 0));  // would read past the end
}

}  // namespace
}  // namespace sc
