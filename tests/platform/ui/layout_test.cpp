// Layout maths: anchors, pivot, offsets, the four edge operations, and canvas scaling.
#include "ui_fixture.h"

#include <cmath>

namespace sc::ui {
namespace {

// Checks where rectangles end up once anchors, pivot, offsets, scale and the canvas's own scaling
// have been applied. LayoutTest hangs a child under a 400 by 200 parent whose corner is at (100,
// 50), which keeps rect(), relative to the parent, distinct from WorldRect(). Its tests write
// fields and read the rects straight back with no frame in between, so a write must show at once.
// The canvas tests at the end change the window size and compare canvas units with window pixels.
void ExpectRect(Rect r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.w, w, 1e-3f);
  EXPECT_NEAR(r.h, h, 1e-3f);
}

class LayoutTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    parent = MakeRect(root, "Parent");
    parent->GetComponent<RectTransform>()->Place({0, 0}, {400, 200}, {100, 50});
    child = MakeRect(parent, "Child")->GetComponent<RectTransform>();
  }
  GameObject* parent = nullptr;
  RectTransform* child = nullptr;
};

TEST_F(LayoutTest, PointAnchorPlacesThePivot) {
  child->anchorMin = child->anchorMax = {0.5f, 0.5f};
  child->pivot = {0.f, 1.f};  // top-left corner
  // The anchor point is (200, 100), half of 400 by 200, so the pivot sits at (210, 80). With a
  // top-left pivot the rect runs right and down from there: x 210, y 80 - 50 = 30. The offsets
  // measure the corners from the anchor: (210, 30) - (200, 100) = (10, -70).
  child->anchoredPosition = {10, -20};
  child->sizeDelta = {100, 50};
  ExpectRect(child->rect(), 210, 30, 100, 50);
  EXPECT_EQ(child->offsetMin(), glm::vec2(10, -70));
  EXPECT_EQ(child->offsetMax(), glm::vec2(110, -20));
  ExpectRect(child->WorldRect(), 310, 80, 100, 50);  // plus the parent's corner at 100, 50
}

TEST_F(LayoutTest, StretchedAnchorsFollowTheParentWithOffsets) {
  child->Stretch();
  child->SetOffsetMin({10, 20});
  child->SetOffsetMax({-30, -40});
  ExpectRect(child->rect(), 10, 20, 360, 140);
  EXPECT_EQ(child->offsetMin(), glm::vec2(10, 20));  // setting one corner kept the other

  // The offsets are margins from the parent's edges, so the size grows with it: 600 - 10 - 30 =
  // 560 by 300 - 20 - 40 = 240.
  parent->GetComponent<RectTransform>()->sizeDelta = {600, 300};
  ExpectRect(child->rect(), 10, 20, 560, 240);
}

TEST_F(LayoutTest, EachEdgeOperationMovesOnlyItsEdge) {
  struct Case {
    void (*op)(RectTransform&, float);
    float value;
    // Both corners are listed in full, so a case also fails when an operation moves another edge.
    // Insets count inward, so those for right and top appear negated in offsetMax.
    glm::vec2 offsetMin, offsetMax;
  } cases[] = {
      {SetLeft, 15, {15, 5}, {-8, -12}},
      {SetRight, 15, {4, 5}, {-15, -12}},
      {SetTop, 15, {4, 5}, {-8, -15}},
      {SetBottom, 15, {4, 15}, {-8, -12}},
      {SetRight, -30, {4, 5}, {30, -12}},  // a negative inset moves the edge outward
  };
  for (const Case& c : cases) {
    child->Stretch();
    child->pivot = {0.3f, 0.8f};  // the pivot must not matter
    child->SetOffsetMin({4, 5});
    child->SetOffsetMax({-8, -12});
    c.op(*child, c.value);
    EXPECT_NEAR(child->offsetMin().x, c.offsetMin.x, 1e-4f);
    EXPECT_NEAR(child->offsetMin().y, c.offsetMin.y, 1e-4f);
    EXPECT_NEAR(child->offsetMax().x, c.offsetMax.x, 1e-4f);
    EXPECT_NEAR(child->offsetMax().y, c.offsetMax.y, 1e-4f);
  }
}

// The level grid's use: SetLeft(a) with SetRight(-a) keeps the width and shifts by a; seven
// levels fill columns two by two, each column 213 units right of the last.
TEST_F(LayoutTest, LeftAndRightInsetsShiftTheLevelGridColumns) {
  GameObject* content = MakeRect(root, "content");
  content->GetComponent<RectTransform>()->Place({0, 0}, {1000, 400});
  auto makeButton = [&](bool topRow) {
    RectTransform* rt = MakeRect(content, "level")->GetComponent<RectTransform>();
    rt->SetAnchors({0.f, topRow ? 0.5f : 0.f}, {0.2f, topRow ? 1.f : 0.5f});  // a 200-wide cell
    rt->sizeDelta = {0, 0};
    rt->anchoredPosition = {0, 0};
    return rt;
  };
  std::vector<RectTransform*> buttons;
  float rectLeft = 0, rectRight = 0;
  bool isTopButton = true;
  for (int n = 0; n < 7; ++n) {
    RectTransform* rt = makeButton(isTopButton);
    SetLeft(*rt, rectLeft);
    SetRight(*rt, rectRight);
    // The insets change after a bottom button, so the pair in a column shares one value. The right
    // inset falls by as much as the left one rises: at 213 the edges are 213 and 200 + 213 = 413,
    // still 200 apart.
    if (!isTopButton) {
      rectLeft += 213;
      rectRight -= 213;
    }
    isTopButton = !isTopButton;
    buttons.push_back(rt);
  }
  const float shifts[7] = {0, 0, 213, 213, 426, 426, 639};
  for (int n = 0; n < 7; ++n) {
    Rect r = buttons[n]->rect();
    EXPECT_NEAR(r.x, shifts[n], 1e-3f) << "level " << n + 1;
    EXPECT_NEAR(r.w, 200, 1e-3f) << "level " << n + 1;
    EXPECT_NEAR(r.y, n % 2 == 0 ? 200 : 0, 1e-3f) << "level " << n + 1;
  }
}

TEST_F(LayoutTest, ScaleGrowsARectAroundItsPivotAndScalesItsChildren) {
  child->Place({0.5f, 0.5f}, {100, 50});
  child->gameObject()->localScale = {2, 2, 1};
  // The child's centre is (100 + 200, 50 + 100) = (300, 150), and doubling 100 by 50 around it
  // reaches 100 left and 50 down.
  ExpectRect(child->WorldRect(), 300 - 100, 150 - 50, 200, 100);
  RectTransform* grandchild = MakeRect(child->gameObject(), "G")->GetComponent<RectTransform>();
  grandchild->Place({0, 0}, {10, 10}, {5, 5});
  ExpectRect(grandchild->WorldRect(), 200 + 10, 100 + 10, 20, 20);
  ExpectRect(grandchild->rect(), 5, 5, 10, 10);  // its own rect stays unscaled
}

// A run's window size, canvases and event system are its own.
TEST(CanvasState, TheWindowSizeTheCanvasesAndTheEventSystemAreTheRunsOwn) {
  {
    testkit::World world;
    world.engine().AddSystem<EventSystem>();
    Canvas::SetWindowSize({800, 600});
    MakeCanvas("Canvas");
    world.Frames(1);
    ASSERT_EQ(Canvas::InDrawOrder().size(), 1u);
    ASSERT_NE(EventSystem::current(), nullptr);
  }
  // The first world is gone by now. Nothing is added to this one, so a canvas, window size or
  // event system found here would be a leftover.
  testkit::World next;
  EXPECT_EQ(Canvas::windowSize(), glm::ivec2(1280, 720));
  EXPECT_TRUE(Canvas::InDrawOrder().empty());
  EXPECT_EQ(EventSystem::current(), nullptr);
}

TEST_F(UiTest, CanvasScalesTheReferenceLayoutToTheWindow) {
  // The expected scale comes from width / 1280 and height / 720. A match of 0 takes the width
  // ratio, 1 the height ratio, and 0.5 the square root of their product: 2400 by 1080 gives 1.875
  // and 1.5, so about 1.677.
  struct Case {
    glm::ivec2 window;
    float match;
    float scale;
  } cases[] = {
      {{1280, 720}, 0.5f, 1.f},
      {{1920, 1080}, 0.5f, 1.5f},
      {{2400, 1080}, 0.5f, std::sqrt(1.875f * 1.5f)},  // phone: wider than 16:9
      {{1024, 768}, 0.5f, std::sqrt(0.8f * 1024.f / 960.f)},  // 4:3 desktop
      {{2400, 1080}, 0.f, 1.875f},
      {{2400, 1080}, 1.f, 1.5f},
  };
  GameObject* corner = MakeRect(root, "TopRight");
  corner->GetComponent<RectTransform>()->Place({1, 1}, {100, 50}, {-20, -20});
  GameObject* panel = MakeRect(root, "Panel");
  panel->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {600, 400});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y << " match " << c.match);
    Canvas::SetWindowSize(c.window);
    canvas->matchWidthOrHeight = c.match;
    float s = canvas->scaleFactor();
    EXPECT_NEAR(s, c.scale, 1e-4f);
    EXPECT_NEAR(canvas->size().x * s, c.window.x, 1e-2f);
    EXPECT_NEAR(canvas->size().y * s, c.window.y, 1e-2f);

    // A box anchored top-right keeps its scaled margin from that corner.
    Rect px = canvas->CanvasToWindow(corner->GetComponent<RectTransform>()->WorldRect());
    EXPECT_NEAR(px.x + px.w, c.window.x - 20 * s, 1e-2f);
    // Window y grows downward, so the top margin is px.y itself.
    EXPECT_NEAR(px.y, 20 * s, 1e-2f);
    EXPECT_NEAR(px.w, 100 * s, 1e-2f);
    // A centred panel stays centred, at the same proportions.
    Rect p = canvas->CanvasToWindow(panel->GetComponent<RectTransform>()->WorldRect());
    EXPECT_NEAR(p.x + p.w / 2, c.window.x / 2.f, 1e-2f);
    EXPECT_NEAR(p.y + p.h / 2, c.window.y / 2.f, 1e-2f);
    EXPECT_NEAR(p.w / p.h, 1.5f, 1e-4f);
  }
}

TEST_F(UiTest, WindowPixelsAndCanvasUnitsConvertWithTheYAxisFlipped) {
  Canvas::SetWindowSize({1920, 1080});
  EXPECT_EQ(canvas->WindowToCanvas({0, 0}), glm::vec2(0, 720));
  EXPECT_EQ(canvas->WindowToCanvas({1920, 1080}), glm::vec2(1280, 0));
  // The corners above fix the direction of both axes, which a round trip alone would not show. At
  // scale 1.5 this point is (200, 720 - 300) = (200, 420).
  glm::vec2 p = canvas->WindowToCanvas({300, 450});
  glm::vec2 back = canvas->CanvasToWindow(p);
  EXPECT_NEAR(back.x, 300, 1e-3f);
  EXPECT_NEAR(back.y, 450, 1e-3f);
}

}  // namespace
}  // namespace sc::ui
