// What the canvas overlay hands Draw2D, headless: order, alpha, clipping, tint and text.
#include "platform/render/draw2d.h"
#include "platform/ui/canvas_overlay.h"
#include "ui_fixture.h"

namespace sc::ui {
namespace {

// Builds small canvases, runs the overlay's drawing without a window and inspects the vertices and
// batches left pending in Draw2D. Draw empties the pending list first, so its result describes a
// single drawing. Draw2D's list is shared by the whole program, so SetUp and TearDown flush it
// too, to keep one test's quads out of the next.
class DrawTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Draw2D::Flush();
  }
  void TearDown() override {
    Draw2D::Flush();
    UiTest::TearDown();
  }
  // The result refers to Draw2D's own list, which the next Draw empties and refills, so read it
  // before drawing again.
  const DrawList2D& Draw(glm::ivec2 window = {1280, 720}) {
    Draw2D::Flush();
    DrawCanvases(window);
    return Draw2D::pending();
  }
  Image* Box(GameObject* parent, const char* name, glm::vec4 color, glm::vec2 at, glm::vec2 size) {
    Image* im = MakeImage(parent, name, "", color);
    // The box's bottom-left corner lands `at` units from its parent's bottom-left corner.
    im->GetComponent<RectTransform>()->Place({0, 0}, size, at);
    return im;
  }
};

TEST_F(DrawTest, CanvasesDrawBottomFirstWithGroupAlphaAndWithoutHiddenObjects) {
  Canvas* top = MakeCanvas("Top", 5);
  Box(top->gameObject(), "Red", {1, 0, 0, 1}, {0, 0}, {10, 10});
  GameObject* faded = MakeRect(root, "Faded");
  faded->GetComponent<RectTransform>()->Stretch();
  faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Box(faded, "White", {1, 1, 1, 1}, {0, 0}, {10, 10});
  Box(root, "Hidden", {0, 1, 0, 1}, {0, 0}, {10, 10})->gameObject()->SetActive(false);

  const DrawList2D& list = Draw();
  // A quad is six vertices, so 0..5 are the white box and 6..11 the red one, although the red one
  // was made first. Vertex 0 is the white box's top-left: 720 - 10 = 710.
  ASSERT_EQ(list.vertices.size(), 12u);  // two quads
  EXPECT_EQ(list.vertices[0].color, glm::vec4(0.5f, 0.5f, 0.5f, 0.5f));  // premultiplied half white
  EXPECT_EQ(list.vertices[6].color, glm::vec4(1, 0, 0, 1));              // the top canvas last
  // Canvas y up becomes window y down: a box at the canvas's bottom-left is at the window's.
  EXPECT_EQ(list.vertices[0].position, glm::vec2(0, 710));
}

TEST_F(DrawTest, AScrollViewClipsWhatIsInsideItToItsViewport) {
  ScrollRect* scroll = MakeScrollView(root, "View");
  scroll->GetComponent<RectTransform>()->Place({0, 0}, {400, 200}, {100, 100});
  Box(scroll->content->gameObject(), "Item", {1, 1, 1, 1}, {0, 0}, {1000, 50});
  Box(root, "After", {1, 1, 1, 1}, {0, 0}, {10, 10});

  const DrawList2D& list = Draw({1920, 1080});  // scale 1.5
  ASSERT_EQ(list.batches.size(), 2u);
  EXPECT_TRUE(list.batches[0].clipped);
  // The view's canvas rect, x 100 and width 400, becomes 150 and 600. Its top edge at y 300 is 450
  // pixels above the window's bottom, hence 1080 - 450.
  EXPECT_EQ(list.batches[0].clip, (ClipRect{150, 1080 - 450, 600, 300}));
  EXPECT_FALSE(list.batches[1].clipped);
}

TEST_F(DrawTest, ButtonsDrawInTheirStateColour) {
  Button* b = ButtonAt(root, "Play", {640, 360}, {200, 64}, nullptr);
  // Returns a copy of the first vertex's colour, so the values survive later draws; the button's
  // background is drawn before its label.
  auto pillColour = [&] { return Draw().vertices.at(0).color; };
  EXPECT_EQ(pillColour(), theme::Primary);
  Touch({640, 360}, TouchPhase::Began);
  EXPECT_EQ(pillColour(), theme::PrimaryPressed);
  Touch({640, 360}, TouchPhase::Ended);
  b->interactable = false;
  EXPECT_EQ(pillColour(), theme::Disabled);
}

TEST_F(DrawTest, TextIsAlignedInItsRectAndLaidOutOnlyWhenSomethingChanges) {
  Text* t = MakeText(root, "Title", "Stunt Car", TextStyle::Title);
  t->GetComponent<RectTransform>()->Place({0, 0}, {600, 100}, {100, 100});
  const DrawList2D& list = Draw();
  ASSERT_FALSE(list.vertices.empty());
  // Starts inside out, so the first vertex sets both corners.
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const Vertex2D& v : list.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  // Centred in the window rect x 100..700, y 520..620.
  EXPECT_NEAR((lo.x + hi.x) / 2, 400, 3);
  // The vertical tolerance is wider because the glyphs' own extent need not be centred in the
  // line.
  EXPECT_NEAR((lo.y + hi.y) / 2, 570, 8);
  EXPECT_GT(hi.x - lo.x, 150);

  EXPECT_EQ(t->layoutCount(), 1);
  Draw();
  t->GetComponent<RectTransform>()->anchoredPosition.x += 50;  // moving keeps the layout
  Draw();
  EXPECT_EQ(t->layoutCount(), 1);
  t->SetText("Stunt Car!");
  Draw();
  EXPECT_EQ(t->layoutCount(), 2);
  Draw({1920, 1080});  // a bigger window bakes a bigger font
  EXPECT_EQ(t->layoutCount(), 3);

  t->hAlign = HAlign::Left;
  t->wrap = true;
  t->SetText("a long line that must wrap inside the box");
  // The box was moved by 50 above, so it now spans x 150..350.
  t->GetComponent<RectTransform>()->sizeDelta = {200, 300};
  const DrawList2D& wrapped = Draw();
  float left = 1e9f, right = -1e9f;
  for (const Vertex2D& v : wrapped.vertices) {
    left = std::min(left, v.position.x);
    right = std::max(right, v.position.x);
  }
  EXPECT_GE(left, 150 - 2);
  EXPECT_LE(right, 350 + 2);
}

}  // namespace
}  // namespace sc::ui
