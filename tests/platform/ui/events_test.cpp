// Touch routing: what is on top gets the touch, what can't act swallows it, and a click is a
// press and a release on the same control.
#include "ui_fixture.h"

namespace sc::ui {
namespace {

constexpr glm::vec2 kCentre{640, 360};
constexpr glm::vec2 kSize{200, 80};

TEST_F(UiTest, TheTopMostControlGetsTheClick) {
  int below = 0, above = 0, popup = 0;
  ButtonAt(root, "Below", kCentre, kSize, &below);
  ButtonAt(root, "Above", kCentre, kSize, &above);  // the later sibling draws on top
  Tap(kCentre);
  EXPECT_EQ(below, 0);
  EXPECT_EQ(above, 1);

  // A canvas with a higher sortOrder is above every object of a lower one, whatever the order
  // of creation; a lower one created later stays below.
  Canvas* over = MakeCanvas("Popup", 10);
  ButtonAt(over->gameObject(), "PopupButton", kCentre, kSize, &popup);
  Canvas* under = MakeCanvas("Under", -5);
  int never = 0;
  ButtonAt(under->gameObject(), "UnderButton", kCentre, kSize, &never);
  Tap(kCentre);
  EXPECT_EQ(popup, 1);
  EXPECT_EQ(above, 1);
  EXPECT_EQ(never, 0);
  EXPECT_EQ(events->currentSelectedGameObject()->name, "PopupButton");
}

TEST_F(UiTest, ANonInteractableButtonSwallowsTheTouchAndDoesNothing) {
  int behind = 0, disabled = 0;
  ButtonAt(root, "Behind", kCentre, kSize, &behind);
  Button* b = ButtonAt(root, "Disabled", kCentre, kSize, &disabled);
  b->interactable = false;
  Tap(kCentre);
  EXPECT_EQ(behind, 0);
  EXPECT_EQ(disabled, 0);
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  EXPECT_EQ(events->Raycast(kCentre).object, b->gameObject());

  // A CanvasGroup that is not interactable disables everything below it the same way.
  b->interactable = true;
  root->AddComponent<CanvasGroup>()->interactable = false;
  Tap(kCentre);
  EXPECT_EQ(disabled, 0);
  EXPECT_FALSE(b->IsInteractable());
  EXPECT_EQ(b->stateColor(), b->colors.disabledColor);
}

TEST_F(UiTest, HiddenObjectsAndPassThroughGroupsCatchNothing) {
  int behind = 0, front = 0;
  ButtonAt(root, "Behind", kCentre, kSize, &behind);
  GameObject* panel = MakeRect(root, "Panel");
  panel->GetComponent<RectTransform>()->Stretch();
  ButtonAt(panel, "Front", kCentre, kSize, &front);

  panel->SetActive(false);  // a hidden parent hides its children
  Tap(kCentre);
  EXPECT_EQ(front, 0);
  EXPECT_EQ(behind, 1);

  panel->SetActive(true);
  auto* group = panel->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  Tap(kCentre);
  EXPECT_EQ(front, 0);
  EXPECT_EQ(behind, 2);

  group->blocksRaycasts = true;
  Tap(kCentre);
  EXPECT_EQ(front, 1);
  EXPECT_EQ(behind, 2);

  Destroy(panel);  // gone from routing at once, though it lives until the frame ends
  Tap(kCentre);
  EXPECT_EQ(front, 1);
  EXPECT_EQ(behind, 3);

  canvas->SetEnabled(false);  // a disabled canvas neither draws nor catches
  EXPECT_EQ(events->Raycast(kCentre).object, nullptr);
  canvas->SetEnabled(true);
  EXPECT_NE(events->Raycast(kCentre).object, nullptr);
}

// A widget made from a template works like one built in place, and a rebuild that destroys
// the old copies first leaves only the new ones once the frame has ended.
TEST_F(UiTest, WidgetsFromATemplateRebuildCleanly) {
  int clicks = 0;
  Template levelButton{"LevelButton", [&](GameObject* parent) {
                         Button* b = MakeButton(parent, "LevelButton", "1");
                         b->onClick.AddListener([&] { ++clicks; });
                         return b->gameObject();
                       }};
  GameObject* content = MakeRect(root, "content");
  content->GetComponent<RectTransform>()->Stretch();
  auto rebuild = [&] {
    for (const auto& child : content->children()) Destroy(child.get());
    for (int i = 0; i < 3; ++i)
      Instantiate(levelButton, content)->GetComponent<RectTransform>()->anchoredPosition.x = -300.f + 300.f * i;
  };
  rebuild();
  rebuild();
  EXPECT_TRUE(events->TapObject(content->children().back().get()));
  EXPECT_EQ(clicks, 1);
  world.Frames(1);
  EXPECT_EQ(content->children().size(), 3u);
  for (const auto& child : content->children()) EXPECT_TRUE(events->TapObject(child.get()));
  EXPECT_EQ(clicks, 4);
}

TEST_F(UiTest, AClickNeedsThePressAndTheReleaseOnTheSameControl) {
  int a = 0, b = 0;
  ButtonAt(root, "A", {300, 360}, kSize, &a);
  ButtonAt(root, "B", {900, 360}, kSize, &b);
  Touch({300, 360}, TouchPhase::Began);
  EXPECT_TRUE(events->IsPointerOverUI(0));
  Touch({600, 360}, TouchPhase::Moved);
  Touch({900, 360}, TouchPhase::Ended);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);

  // Sliding off and back on before lifting still clicks, as a finger would.
  Touch({300, 360}, TouchPhase::Began);
  Touch({600, 360}, TouchPhase::Moved);
  Touch({310, 360}, TouchPhase::Ended);
  EXPECT_EQ(a, 1);

  // A cancelled touch, or one that vanishes from the list, never clicks.
  Touch({300, 360}, TouchPhase::Began);
  Touch({300, 360}, TouchPhase::Canceled);
  Touch({300, 360}, TouchPhase::Began);
  world.Frames(1);
  EXPECT_EQ(a, 1);
}

TEST_F(UiTest, PressedTintAndPointerUpListenerFollowTheTouch) {
  int clicks = 0;
  Button* b = ButtonAt(root, "Play", kCentre, kSize, &clicks);
  std::vector<std::string> ended;
  Registration listener = events->AddPointerUpListener([&](GameObject* control) { ended.push_back(control->name); });

  Touch(kCentre, TouchPhase::Began);
  EXPECT_TRUE(b->pressed());
  EXPECT_EQ(b->GetComponent<Image>()->tint(), b->colors.pressedColor);
  EXPECT_TRUE(ended.empty());
  Touch(kCentre, TouchPhase::Ended);
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(b->GetComponent<Image>()->tint(), b->colors.normalColor);
  EXPECT_EQ(ended, std::vector<std::string>{"Play"});
  EXPECT_EQ(events->currentSelectedGameObject(), b->gameObject());

  Tap({50, 50});  // empty space: no control, nothing selected
  EXPECT_EQ(ended.size(), 1u);
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  EXPECT_FALSE(events->IsPointerOverUI(0));

  listener.Reset();  // as when the component holding it goes
  Tap(kCentre);
  EXPECT_EQ(ended.size(), 1u);
}

TEST_F(UiTest, ATouchOnALabelGoesToItsButton) {
  int clicks = 0;
  Button* b = ButtonAt(root, "Play", kCentre, kSize, &clicks);
  Text* label = b->gameObject()->Find("Label")->GetComponent<Text>();
  label->raycastTarget = true;  // even a label that catches touches hands them to its control
  EXPECT_EQ(events->Raycast(kCentre).object, label->gameObject());
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TwoFingersPressTwoControlsAtOnce) {
  int a = 0, b = 0;
  ButtonAt(root, "A", {300, 360}, kSize, &a);
  ButtonAt(root, "B", {900, 360}, kSize, &b);
  Input::SetTouches({{1, {300, 360}, {}, TouchPhase::Began}, {2, {900, 360}, {}, TouchPhase::Began}});
  world.Frames(1);
  Input::SetTouches({{1, {300, 360}, {}, TouchPhase::Ended}, {2, {900, 360}, {}, TouchPhase::Stationary}});
  world.Frames(1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  Input::SetTouches({{2, {900, 360}, {}, TouchPhase::Ended}});
  world.Frames(1);
  EXPECT_EQ(b, 1);
}

TEST_F(UiTest, TapObjectClicksThroughTheSameRoutingAndSaysWhyNot) {
  int play = 0, cover = 0, off = 0;
  Button* p = ButtonAt(root, "Play", kCentre, kSize, &play);
  std::string why;
  EXPECT_TRUE(events->TapObject(p->gameObject(), &why)) << why;
  EXPECT_EQ(play, 1);
  EXPECT_TRUE(events->TapObject(p->gameObject()->Find("Label"), &why)) << "a label taps its button";
  EXPECT_EQ(play, 2);

  Button* c = ButtonAt(root, "Cover", kCentre, {400, 200}, &cover);
  EXPECT_FALSE(events->TapObject(p->gameObject(), &why));
  EXPECT_NE(why.find("covered by Canvas/Cover"), std::string::npos) << why;
  EXPECT_EQ(cover, 0) << "a failed tap presses nothing";
  c->gameObject()->SetActive(false);

  p->interactable = false;
  EXPECT_FALSE(events->TapObject(p->gameObject(), &why));
  EXPECT_NE(why.find("not interactable"), std::string::npos) << why;
  p->interactable = true;

  p->gameObject()->SetActive(false);
  EXPECT_FALSE(events->TapObject(p->gameObject(), &why));
  EXPECT_NE(why.find("hidden"), std::string::npos) << why;
  p->gameObject()->SetActive(true);

  Button* o = ButtonAt(root, "Off", {-300, 360}, kSize, &off);
  EXPECT_FALSE(events->TapObject(o->gameObject(), &why));
  EXPECT_NE(why.find("off screen"), std::string::npos) << why;

  EXPECT_FALSE(events->TapObject(MakeImage(root, "Picture")->gameObject(), &why));
  EXPECT_NE(why.find("not a control"), std::string::npos) << why;
  EXPECT_EQ(play, 2);
  EXPECT_EQ(off, 0);
}

// A control that is not navigable is one keys and the pad leave alone (the driving HUD's pause
// button): the focus skips it, Enter and back never press it; a finger still does.
TEST_F(UiTest, KeysAndThePadPassANonNavigableControlBy) {
  int hud = 0, other = 0;
  Button* pause = ButtonAt(root, "Pause", {1200, 60}, {72, 72}, &hud);
  pause->navigable = false;
  pause->cancel = true;
  auto press = [&](std::string_view name) {
    Input::SetHeld("test", name, true);
    world.Frames(1);
    Input::SetHeld("test", name, false);
    world.Frames(1);
  };
  for (std::string_view key : {inputs::NavRight, inputs::NavUp, inputs::NavNext, inputs::Submit, inputs::Back})
    press(key);
  EXPECT_EQ(events->focused(), nullptr);
  EXPECT_EQ(hud, 0);
  Button* next = ButtonAt(root, "Next", kCentre, kSize, &other);
  press(inputs::NavNext);
  press(inputs::NavRight);
  press(inputs::NavUp);
  EXPECT_EQ(events->focused(), next);
  press(inputs::Submit);
  EXPECT_EQ(other, 1);
  Tap({1200, 60});
  EXPECT_EQ(hud, 1);
}

// A panel's first-selected control takes the focus when the panel opens, without a ring until
// a key; a panel opened over it takes the focus and gives it back when it closes; a touch clears
// it and it comes back to the panel's choice.
TEST_F(UiTest, APanelOpensWithItsFirstSelectedControlFocused) {
  auto press = [&](std::string_view name) {
    Input::SetHeld("test", name, true);
    world.Frames(1);
    Input::SetHeld("test", name, false);
    world.Frames(1);
  };
  int play = 0;
  ButtonAt(root, "Quit", {60, 60}, {72, 72}, nullptr);
  Button* other = ButtonAt(root, "Other", {640, 200}, kSize, nullptr);
  Button* hidden = ButtonAt(root, "Hidden", {640, 300}, kSize, nullptr);
  hidden->gameObject()->SetActive(false);
  Button* primary = ButtonAt(root, "Play", {640, 600}, kSize, &play);
  FocusFirst(root, {hidden, primary});
  world.Frames(1);
  EXPECT_EQ(events->focused(), primary) << "the first candidate shown";
  EXPECT_FALSE(events->focusVisible());
  press(inputs::NavDown);
  EXPECT_EQ(events->focused(), primary) << "the first press shows the focus where it is";
  EXPECT_TRUE(events->focusVisible());
  press(inputs::NavUp);
  EXPECT_EQ(events->focused(), other);

  GameObject* modal = MakeRect(root, "Modal");
  modal->GetComponent<RectTransform>()->Stretch();
  modal->AddComponent<Image>();
  Button* no = ButtonAt(modal, "No", {500, 400}, kSize, nullptr);
  Button* yes = ButtonAt(modal, "Yes", {780, 400}, kSize, nullptr);
  FocusFirst(modal, {no});
  world.Frames(1);
  EXPECT_EQ(events->focused(), no);
  press(inputs::NavRight);
  EXPECT_EQ(events->focused(), yes);
  modal->SetActive(false);
  world.Frames(1);
  EXPECT_EQ(events->focused(), other) << "back where it was before the modal";
  modal->SetActive(true);
  world.Frames(1);
  EXPECT_EQ(events->focused(), yes) << "and the modal's own is kept too";
  modal->SetActive(false);
  world.Frames(1);

  Tap({60, 60});
  world.Frames(1);
  EXPECT_EQ(events->focused(), primary) << "a touch sends it back to the primary action";
  EXPECT_FALSE(events->focusVisible());
  press(inputs::Submit);
  EXPECT_EQ(play, 1);
  primary->interactable = false;
  world.Frames(1);
  EXPECT_EQ(events->focused(), nullptr) << "no candidate left";
}

}  // namespace
}  // namespace sc::ui
