// Rows and columns: where a group puts its children, how they follow a resize, fitting to the
// content, and laying out again as children come and go.
#include "platform/ui/layout.h"
#include "ui_fixture.h"

#include <vector>

namespace sc::ui {
namespace {

void ExpectRect(Rect r, Rect want) {
  EXPECT_NEAR(r.x, want.x, 1e-3f);
  EXPECT_NEAR(r.y, want.y, 1e-3f);
  EXPECT_NEAR(r.w, want.w, 1e-3f);
  EXPECT_NEAR(r.h, want.h, 1e-3f);
}

class LayoutGroupTest : public UiTest {
 protected:
  // Three children of different sizes, made as a builder makes them: the group lays out once
  // the build is over, whatever order its settings and children came in.
  LayoutGroup* Build(Axis axis, Justify justify, Align align) {
    BuildScope build;
    LayoutGroup* group = axis == Axis::Row ? MakeRow(root, "Group", 5) : MakeColumn(root, "Group", 5);
    RectOf(group)->Place(anchors::BottomLeft, {400, 300}, {100, 50});
    group->padding = {10, 20, 30, 40};
    group->justify = justify;
    group->align = align;
    for (glm::vec2 size : {glm::vec2{100, 50}, {200, 60}, {50, 70}})
      RectOf(MakeRect(group->gameObject(), "Child"))->sizeDelta = size;
    return group;
  }
  static std::vector<Rect> Rects(LayoutGroup* group) {
    std::vector<Rect> out;
    for (const auto& child : group->gameObject()->children()) out.push_back(RectOf(child.get())->WorldRect());
    return out;
  }
};

// The group spans x 100..500 and y 50..350; inside the padding, x 110..480 and y 90..320.
TEST_F(LayoutGroupTest, ThreeChildrenWithSpacingAndPadding) {
  struct Case {
    Axis axis;
    Justify justify;
    Align align;
    std::vector<Rect> rects;
  } cases[] = {
      {Axis::Column, Justify::Start, Align::Start, {{110, 270, 100, 50}, {110, 205, 200, 60}, {110, 130, 50, 70}}},
      {Axis::Column, Justify::Centre, Align::Centre, {{245, 250, 100, 50}, {195, 185, 200, 60}, {270, 110, 50, 70}}},
      {Axis::Column, Justify::End, Align::End, {{380, 230, 100, 50}, {280, 165, 200, 60}, {430, 90, 50, 70}}},
      {Axis::Column, Justify::SpaceBetween, Align::Stretch, {{110, 270, 370, 50}, {110, 185, 370, 60}, {110, 90, 370, 70}}},
      {Axis::Row, Justify::Start, Align::Start, {{110, 270, 100, 50}, {215, 260, 200, 60}, {420, 250, 50, 70}}},
      {Axis::Row, Justify::Centre, Align::Centre, {{115, 180, 100, 50}, {220, 175, 200, 60}, {425, 170, 50, 70}}},
      {Axis::Row, Justify::End, Align::End, {{120, 90, 100, 50}, {225, 90, 200, 60}, {430, 90, 50, 70}}},
      {Axis::Row, Justify::SpaceBetween, Align::Stretch, {{110, 90, 100, 230}, {220, 90, 200, 230}, {430, 90, 50, 230}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.axis == Axis::Row ? "row" : "column") << " justify "
                                    << static_cast<int>(c.justify) << " align " << static_cast<int>(c.align));
    LayoutGroup* group = Build(c.axis, c.justify, c.align);
    std::vector<Rect> rects = Rects(group);
    ASSERT_EQ(rects.size(), 3u);
    for (int i = 0; i < 3; ++i) ExpectRect(rects[i], c.rects[i]);
    group->Layout();  // a second layout reads the sizes the first one wrote: nothing moves
    for (int i = 0; i < 3; ++i) ExpectRect(Rects(group)[i], c.rects[i]);
    Destroy(group->gameObject());
    world.Frames(1);
  }
}

// The window changes shape: a group stretched over the canvas, its children spread, pushed to
// the end and stretched, and a box held by a named anchor all follow without a new layout.
TEST_F(LayoutGroupTest, ChildrenFollowAResizedCanvasByTheirAnchors) {
  LayoutGroup* bar;
  LayoutGroup* end;
  GameObject* corner;
  {
    BuildScope build;
    bar = MakeRow(root, "Bar");
    RectOf(bar)->Stretch({20, 20, 20, 600});
    bar->justify = Justify::SpaceBetween;
    bar->align = Align::Stretch;
    end = MakeColumn(root, "End", 10);
    RectOf(end)->Stretch(Insets::All(50));
    end->justify = Justify::End;
    end->align = Align::End;
    for (LayoutGroup* g : {bar, end})
      for (int i = 0; i < 3; ++i) RectOf(MakeRect(g->gameObject(), "Child"))->sizeDelta = {100, 40};
    corner = MakeRect(root, "Corner");
    Place(corner, anchors::TopRight, {72, 72}, {-16, -16});
  }
  for (glm::ivec2 window : {glm::ivec2{1280, 720}, {1600, 720}, {800, 600}}) {
    SCOPED_TRACE(testing::Message() << window.x << "x" << window.y);
    Canvas::SetWindowSize(window);
    const glm::vec2 size = canvas->size();
    auto check = [&] {
      std::vector<Rect> spread = Rects(bar), stacked = Rects(end);
      float gap = (size.x - 40 - 300) / 2;
      for (int i = 0; i < 3; ++i) {
        ExpectRect(spread[i], {20 + (100 + gap) * static_cast<float>(i), 600, 100, size.y - 620});
        ExpectRect(stacked[i], {size.x - 150, 50 + 50.f * static_cast<float>(2 - i), 100, 40});
      }
      ExpectRect(RectOf(corner)->WorldRect(), {size.x - 88, size.y - 88, 72, 72});
    };
    check();
    // What a new layout at this size would write is what the anchors already give.
    bar->Layout();
    end->Layout();
    check();
  }
}

// A panel that sizes to what it holds: a fitted column with a fitted row in it. The row grows
// and shrinks as its children are shown and hidden, and the column with it, at once.
TEST_F(LayoutGroupTest, FittedGroupsTakeTheSizeOfTheirContentAndPassChangesUp) {
  LayoutGroup* panel;
  LayoutGroup* buttons;
  GameObject* title;
  GameObject* last = nullptr;
  {
    BuildScope build;
    panel = MakeColumn(root, "Panel", 20);
    panel->fit = true;
    panel->padding = Insets::All(30);
    title = MakeRect(panel->gameObject(), "Title");
    RectOf(title)->sizeDelta = {300, 60};
    buttons = MakeRow(panel->gameObject(), "Buttons", 16);
    buttons->fit = true;
    for (int i = 0; i < 3; ++i) last = MakeRect(buttons->gameObject(), "Button");
    for (const auto& b : buttons->gameObject()->children()) RectOf(b.get())->sizeDelta = {200, 64};
  }
  EXPECT_EQ(RectOf(buttons)->sizeDelta, glm::vec2(3 * 200 + 2 * 16, 64));
  EXPECT_EQ(RectOf(panel)->sizeDelta, glm::vec2(632 + 60, 60 + 20 + 64 + 60));
  ExpectRect(RectOf(panel)->WorldRect(), {640 - 346, 360 - 102, 692, 204});  // around its centre pivot

  last->SetActive(false);
  EXPECT_EQ(RectOf(buttons)->sizeDelta.x, 2 * 200 + 16);
  EXPECT_EQ(RectOf(panel)->sizeDelta, glm::vec2(416 + 60, 204));
  title->SetActive(false);
  EXPECT_EQ(RectOf(panel)->sizeDelta, glm::vec2(416 + 60, 64 + 60));
  ExpectRect(RectOf(buttons)->WorldRect(), {640 - 208, 360 - 32, 416, 64});

  // Changes made while the panel is hidden show when it is shown again.
  panel->gameObject()->SetActive(false);
  title->SetActive(true);
  last->SetActive(true);
  EXPECT_EQ(RectOf(panel)->sizeDelta.y, 124);
  panel->gameObject()->SetActive(true);
  EXPECT_EQ(RectOf(panel)->sizeDelta, glm::vec2(692, 204));

  // A stretched child takes the group's width and gives it none.
  panel->align = Align::Stretch;
  panel->Layout();
  EXPECT_EQ(RectOf(panel)->sizeDelta.x, 60);
}

// A group under a hidden parent waits to wake like any component, and a child shown while the
// group is on screen takes its place in the order at once.
TEST_F(LayoutGroupTest, AHiddenGroupLaysOutWhenShownAndMakesRoomForAShownChild) {
  GameObject* screen;
  LayoutGroup* list;
  GameObject* middle = nullptr;
  {
    BuildScope build;
    screen = MakeRect(root, "Screen");
    RectOf(screen)->Stretch();
    list = MakeColumn(screen, "List", 10);
    RectOf(list)->Place(anchors::TopLeft, {200, 400});
    for (int i = 0; i < 3; ++i) {
      GameObject* item = MakeRect(list->gameObject(), "Item");
      RectOf(item)->sizeDelta = {200, 50};
      if (i == 1) middle = item;
    }
    middle->SetActive(false);
    screen->SetActive(false);
  }
  screen->SetActive(true);
  std::vector<Rect> rects = Rects(list);
  EXPECT_NEAR(rects[0].y, 720 - 50, 1e-3f);
  EXPECT_NEAR(rects[2].y, 720 - 110, 1e-3f) << "the hidden item takes no room";
  middle->SetActive(true);
  rects = Rects(list);
  EXPECT_NEAR(rects[1].y, 720 - 110, 1e-3f);
  EXPECT_NEAR(rects[2].y, 720 - 170, 1e-3f);
}

}  // namespace
}  // namespace sc::ui
