// Toggles and their groups, sliders and scroll views: values, notices and what a finger does.
#include "ui_fixture.h"

namespace sc::ui {
namespace {

// Drives toggles, sliders, scroll views and the Event class behind their notices, and checks both
// the resulting state and what the listeners heard. The fixtures build controls in SetUp and hook
// up listeners that append to a vector, so a test can compare the calls and their order with an
// expected list. Controls change through setters or through simulated touches, whose coordinates
// depend on where SetUp placed the control. The event tests at the end check which listeners
// survive a removal or the loss of their target.
class ToggleGroupTest : public UiTest {
 protected:
  // The first toggle starts on, so the group has one on from the outset. The listeners are added
  // after the initial state and the group are set, so notices holds just what a test itself
  // causes.
  void SetUp() override {
    UiTest::SetUp();
    group = root->AddComponent<ToggleGroup>();
    const char* names[] = {"T0", "T1", "T2"};
    for (int i = 0; i < 3; ++i) {
      Toggle* t = MakeToggle(root, names[i], "Option", i == 0);
      t->GetComponent<RectTransform>()->anchoredPosition.y = 100.f * i;
      t->SetGroup(group);
      t->onValueChanged.AddListener([this, i](bool on) { notices.push_back({i, on}); });
      toggles.push_back(t);
    }
  }
  std::vector<bool> States() const {
    std::vector<bool> s;
    for (Toggle* t : toggles) s.push_back(t->isOn());
    return s;
  }
  ToggleGroup* group = nullptr;
  std::vector<Toggle*> toggles;
  std::vector<std::pair<int, bool>> notices;
};

TEST_F(ToggleGroupTest, TurningOneOnTurnsTheOthersOffAndEachNoticeCarriesItsValue) {
  // The toggle that goes off reports before the one that comes on: {0, false}, then {2, true}.
  // Toggle 1 was off already and reports nothing.
  toggles[2]->SetIsOn(true);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(notices, (std::vector<std::pair<int, bool>>{{0, false}, {2, true}}));
  EXPECT_FALSE(toggles[0]->graphic->activeSelf());
  EXPECT_TRUE(toggles[2]->graphic->activeSelf());

  notices.clear();
  toggles[2]->SetIsOn(true);  // unchanged: no notice
  toggles[2]->SetIsOn(false);  // the only one on can't be switched off
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(notices.empty());

  // The silent setter still obeys the group: toggle 2 goes off to make way for toggle 1, and
  // neither of them reports it.
  toggles[1]->SetIsOnWithoutNotify(true);
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(notices.empty());
}

TEST_F(ToggleGroupTest, ClicksFollowTheSameRules) {
  std::string why;
  ASSERT_TRUE(events->TapObject(toggles[1]->gameObject(), &why)) << why;
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
  ASSERT_TRUE(events->TapObject(toggles[1]->gameObject(), &why)) << why;  // stays on
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(notices, (std::vector<std::pair<int, bool>>{{0, false}, {1, true}}));

  group->allowSwitchOff = true;
  ASSERT_TRUE(events->TapObject(toggles[1]->gameObject(), &why)) << why;
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiTest, AToggleOutsideAGroupFlipsOnEveryClick) {
  Toggle* t = MakeToggle(root, "Sound", "Sound");
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  events->TapObject(t->gameObject());
  events->TapObject(t->gameObject());
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

class SliderTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    slider = MakeSlider(root, "Volume", 0.5f);
    // The width of 400 turns positions into easy fractions: a finger at x gives (x - 440) / 400.
    slider->GetComponent<RectTransform>()->Place({0, 0}, {400, 64}, {440, 328});  // x 440..840
    slider->onValueChanged.AddListener([this](float v) { notices.push_back(v); });
  }
  Slider* slider = nullptr;
  std::vector<float> notices;
};

TEST_F(SliderTest, ValuesClampAndNotifyOnlyWhenTheyChange) {
  // From 0.5, 2 is clamped to 1 and reported, 1 changes nothing, and -1 is clamped to 0 and
  // reported. The silent 0.25 then makes the last SetValue a repeat, so it adds no notice.
  slider->SetValue(2.f);
  slider->SetValue(1.f);
  slider->SetValue(-1.f);
  slider->SetValueWithoutNotify(0.25f);
  slider->SetValue(0.25f);
  EXPECT_EQ(notices, (std::vector<float>{1.f, 0.f}));
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.25f);
  EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 0.25f);

  slider->minValue = 10;
  slider->maxValue = 20;
  slider->SetValue(15);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
}

TEST_F(SliderTest, PressJumpsToTheFingerAndDragFollowsIt) {
  Touch({540, 360}, TouchPhase::Began);  // a quarter along
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
  Touch({740, 370}, TouchPhase::Moved);
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
  // (1200 - 440) / 400 is 1.9, clamped to 1. The slider keeps the finger it was pressed with, so
  // leaving its rect does not end the drag.
  Touch({1200, 500}, TouchPhase::Moved);  // past the end, off the slider
  EXPECT_FLOAT_EQ(slider->value(), 1.f);
  Touch({1200, 500}, TouchPhase::Ended);
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_FLOAT_EQ(notices.back(), 1.f);

  slider->interactable = false;
  Touch({540, 360}, TouchPhase::Began);
  Touch({540, 360}, TouchPhase::Ended);
  EXPECT_FLOAT_EQ(slider->value(), 1.f);
}

class ScrollTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    scroll = MakeScrollView(root, "Levels");
    scroll->GetComponent<RectTransform>()->Place({0, 0}, {850, 300}, {240, 210});  // x 240..1090
    scroll->content->sizeDelta.x = 2000;
    for (int i = 0; i < 10; ++i) {
      Button* b = MakeButton(scroll->content->gameObject(), "Level" + std::to_string(i), std::to_string(i + 1));
      // Button i spans 25 + 200 * i to 175 + 200 * i in the content. With a viewport 850 wide,
      // buttons 0 to 3 fit, button 4 is cut by the right edge and the rest start outside.
      b->GetComponent<RectTransform>()->Place({0, 0.5f}, {150, 150}, {25.f + 200.f * i, 0});
      b->onClick.AddListener([this, i] { clicked.push_back(i); });
      buttons.push_back(b);
    }
  }
  ScrollRect* scroll = nullptr;
  std::vector<Button*> buttons;
  std::vector<int> clicked;
};

// Button i's centre in window pixels while the content is at its start.
glm::vec2 LevelCentre(int i) { return {240.f + 25.f + 200.f * i + 75.f, 360.f}; }

TEST_F(ScrollTest, AChildOutsideTheViewportCantBeTouched) {
  std::string why;
  EXPECT_TRUE(events->TapObject(buttons[0]->gameObject(), &why)) << why;
  EXPECT_FALSE(events->TapObject(buttons[4]->gameObject(), &why));  // its centre is at x 1140
  EXPECT_NE(why.find("scrolled out"), std::string::npos) << why;

  // Level 5 straddles the viewport's right edge: its visible part takes touches, the part
  // past the edge does not, even though a finger there is inside the button's rect.
  glm::vec2 inside{1080, 360}, outside{1100, 360};
  EXPECT_EQ(EventSystem::ControlOf(events->Raycast(inside).object), buttons[4]);
  // The message is built only when the check fails, and then object is not null, so calling Path()
  // on it is valid.
  EXPECT_EQ(events->Raycast(outside).object, nullptr) << events->Raycast(outside).object->Path();
  Tap(outside);
  EXPECT_EQ(clicked, std::vector<int>{0});
}

TEST_F(ScrollTest, DraggingScrollsTheContentAndCancelsTheClick) {
  glm::vec2 start = LevelCentre(1);
  Touch(start, TouchPhase::Began);
  EXPECT_TRUE(buttons[1]->pressed());
  Touch(start + glm::vec2(-5, 0), TouchPhase::Moved);  // under the threshold: still a press
  EXPECT_TRUE(buttons[1]->pressed());
  // Passing the threshold hands the finger from the button to the scroll view: the press is
  // dropped, so the release clicks nothing. The content moves by the full 300 from the press
  // point, the first 5 included.
  Touch(start + glm::vec2(-300, 0), TouchPhase::Moved);
  EXPECT_FALSE(buttons[1]->pressed());
  EXPECT_TRUE(scroll->dragging());
  EXPECT_NEAR(scroll->content->rect().x, -300, 1e-3f);  // the content follows the finger
  Touch(start + glm::vec2(-300, 0), TouchPhase::Ended);
  EXPECT_TRUE(clicked.empty());

  // The buttons moved with the content: level 6, out of view before, can be tapped now.
  std::string why;
  EXPECT_TRUE(events->TapObject(buttons[5]->gameObject(), &why)) << why;
  EXPECT_EQ(clicked, std::vector<int>{5});
}

TEST_F(ScrollTest, ContentStaysWithinItsEdgesAndKeepsMovingAfterAFling) {
  scroll->SetHorizontalNormalizedPosition(1.f);
  EXPECT_NEAR(scroll->content->rect().x, -1150, 1e-3f);  // right edges meet: 850 - 2000
  scroll->SetHorizontalNormalizedPosition(0.5f);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-4f);

  // A quick swipe to the left, lifted while moving: the content glides on, slows and stops.
  scroll->SetHorizontalNormalizedPosition(0.f);
  glm::vec2 at = LevelCentre(2);
  Touch(at, TouchPhase::Began);
  // The repeated moves of 30 pixels give the view a leftward speed to carry on with after the
  // release.
  for (int i = 0; i < 4; ++i) {
    at.x -= 30;
    Touch(at, TouchPhase::Moved);
  }
  Touch(at, TouchPhase::Ended);
  float released = scroll->content->rect().x;
  EXPECT_LT(scroll->velocity(), 0.f);
  world.Frames(10);
  float glided = scroll->content->rect().x;
  EXPECT_LT(glided, released - 20.f);
  world.Seconds(5);
  EXPECT_EQ(scroll->velocity(), 0.f);
  EXPECT_GE(scroll->content->rect().x, -1150.f);

  // Far past the end, the content stops at its edge.
  Touch(LevelCentre(2), TouchPhase::Began);
  // The fling left the content to the left of its start, so this drag moves it right until the
  // start edge stops it at 0.
  Touch(LevelCentre(2) + glm::vec2(5000, 0), TouchPhase::Moved);
  Touch(LevelCentre(2) + glm::vec2(5000, 0), TouchPhase::Ended);
  EXPECT_NEAR(scroll->content->rect().x, 0.f, 1e-3f);
}

TEST_F(ScrollTest, TheWheelScrollsTheViewUnderThePointer) {
  Input::SetPointer({1200, 100}, -2.f);  // outside the view: nothing moves
  world.Frames(1);
  EXPECT_NEAR(scroll->content->rect().x, 0.f, 1e-3f);
  Input::SetPointer(LevelCentre(0), -2.f);
  world.Frames(1);
  EXPECT_NEAR(scroll->content->rect().x, -2 * scroll->scrollSensitivity, 1e-3f);
}

TEST(EventTest, RemovingListenersKeepsTheScenesBindingsAndTheOrder) {
  Event<int> e;
  std::vector<std::string> ran;
  e.AddSceneListener([&](int v) { ran.push_back("scene" + std::to_string(v)); });
  e.AddListener([&](int v) { ran.push_back("code" + std::to_string(v)); });
  e.AddSceneListener([&](int v) { ran.push_back("scene2-" + std::to_string(v)); });
  e.Invoke(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"scene1", "code1", "scene2-1"}));

  ran.clear();
  // Removes just what AddListener added. The two scene listeners stay and still run in the order
  // they were added.
  e.RemoveAllListeners();
  e.Invoke(2);
  EXPECT_EQ(ran, (std::vector<std::string>{"scene2", "scene2-2"}));
  EXPECT_EQ(e.listenerCount(), 2u);
}

// A scene's binding to a member of a component that goes before the control does.
struct Counter : Component {
  // Static, so the counts can still be read after the component itself has been destroyed.
  static inline int calls = 0, last = 0;
  void Tap() { ++calls; }
  void Set(float v) {
    ++calls;
    last = static_cast<int>(v);
  }
};

TEST(EventTest, AMemberListenerIsSkippedOnceItsTargetIsDestroyed) {
  testkit::World world;
  Event<> click;
  Event<float> value;
  auto* counter = GameObject::Create("Counter")->AddComponent<Counter>();
  click.AddSceneListener(*counter, &Counter::Tap);
  value.AddSceneListener(*counter, &Counter::Set);
  Counter::calls = 0;
  click.Invoke();
  value.Invoke(5.f);
  EXPECT_EQ(Counter::calls, 2);
  EXPECT_EQ(Counter::last, 5);

  // Destroy takes full effect when the frame ends, hence the frame before the events fire again.
  // Both events outlive their target here; a call that got through would raise calls above 2 or
  // set last to 7.
  Destroy(counter->gameObject());
  world.Frames(1);
  click.Invoke();
  value.Invoke(7.f);
  EXPECT_EQ(Counter::calls, 2);
  EXPECT_EQ(Counter::last, 5);
}

}  // namespace
}  // namespace sc::ui
