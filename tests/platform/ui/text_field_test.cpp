// The text field: typing any script, Backspace by whole characters, the cap, accepting and
// cancelling, and that while it types the screen's keys and back button are left alone.
#include "ui_fixture.h"

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

namespace sc::ui {
namespace {

constexpr glm::vec2 kCentre{640, 360};

class TextFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    field = MakeTextField(root, "Name", "", "Name your level");
    field->onEndEdit.AddListener([this](std::string t) { accepted.push_back(std::move(t)); });
  }
  // One frame in which the player typed `text` and pressed `key` (a scancode) or `button`.
  void Frame(std::string_view text, int key = -1, int button = -1) {
    Input::AddText(text);
    Input::SetPressedThisFrame(key, button);
    world.Frames(1);
    Input::BeginFrame();  // no input system here: what was pressed ends with its frame
  }
  std::string Shown() const { return field->textComponent->text(); }

  TextField* field = nullptr;
  std::vector<std::string> accepted;
};

TEST_F(TextFieldTest, TypesAnyScriptAndBackspaceTakesWholeCharacters) {
  EXPECT_EQ(Shown(), "Name your level");  // the placeholder while empty
  Tap(kCentre);
  ASSERT_TRUE(field->editing());
  Frame("Pistë ");
  Frame("日本€");
  EXPECT_EQ(field->text(), "Pistë 日本€");
  EXPECT_EQ(Shown(), "Pistë 日本€|");  // the caret at the end
  Frame("", SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(field->text(), "Pistë 日本");
  for (int i = 0; i < 4; ++i) Frame("", SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(field->text(), "Pist");
  Frame("e\n\t", SDL_SCANCODE_RETURN);  // control characters never go in
  EXPECT_FALSE(field->editing());
  EXPECT_EQ(accepted, std::vector<std::string>{"Piste"});
  EXPECT_EQ(Shown(), "Piste");
}

TEST_F(TextFieldTest, StopsAtTheCharacterLimit) {
  field->characterLimit = 5;
  Tap(kCentre);
  Frame("abcdefgh");
  EXPECT_EQ(field->text(), "abcde");
  Frame("", SDL_SCANCODE_BACKSPACE);
  Frame("ひらがなカタカナ");
  EXPECT_EQ(field->text(), "abcdひ");  // characters, not bytes
  field->SetTextWithoutNotify("0123456789");
  EXPECT_EQ(field->text(), "01234");
}

TEST_F(TextFieldTest, EscOrPadBCancelsAndEnterOrPadAAccepts) {
  field->SetTextWithoutNotify("Old");
  Tap(kCentre);
  Frame("er", SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(field->editing());
  EXPECT_EQ(field->text(), "Old");
  Tap(kCentre);
  Frame("er", -1, SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(field->text(), "Old");
  EXPECT_TRUE(accepted.empty());
  Tap(kCentre);
  Frame("er", -1, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(accepted, std::vector<std::string>{"Older"});
  // Accepting an unchanged text tells no one.
  Tap(kCentre);
  Frame("", SDL_SCANCODE_RETURN);
  EXPECT_EQ(accepted.size(), 1u);
}

TEST_F(TextFieldTest, WhileTypingTheScreensKeysAreLeftAloneAndATouchElsewhereAccepts) {
  int back = 0, other = 0;
  Button* cancel = ButtonAt(root, "Back", {100, 100}, {72, 72}, &back);
  cancel->cancel = true;
  ButtonAt(root, "Other", {1000, 600}, {200, 80}, &other);
  // The keys and the pad reach it: the focus on it, then submit starts typing.
  events->SetFocus(field);
  Input::SetHeld("test", inputs::Submit, true);
  Frame("");
  Input::SetHeld("test", inputs::Submit, false);
  ASSERT_TRUE(field->editing());
  EXPECT_TRUE(events->typing());

  // Backspace is also the back input, Enter submit: neither leaves the screen nor presses a button.
  Input::SetHeld("test", inputs::Back, true);
  Frame("a", SDL_SCANCODE_BACKSPACE);
  Input::SetHeld("test", inputs::Back, false);
  Frame("b");
  EXPECT_EQ(back, 0);
  EXPECT_EQ(field->text(), "b");

  Tap({1000, 600});
  EXPECT_FALSE(field->editing());
  EXPECT_EQ(other, 1);
  EXPECT_EQ(accepted, std::vector<std::string>{"b"});
  Frame("");
  EXPECT_FALSE(events->typing());

  // Hidden while typing: what was typed is kept.
  Tap(kCentre);
  Frame("c");
  field->gameObject()->SetActive(false);
  EXPECT_EQ(accepted.back(), "bc");
}

TEST(TextFieldErase, TakesOneWholeCharacterOrOneStrayByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},          {"ab", "a"},         {"aé", "a"},       {"a€", "a"},
      {"a😀", "a"},      {"a\x80", "a"},      {"a\xC3", "a"},    {"a\xE2\x82", "a"},
  };
  for (const auto& [in, out] : cases) {
    std::string s = in;
    EraseLastCharacter(s);
    EXPECT_EQ(s, out) << "from " << in;
  }
}

}  // namespace
}  // namespace sc::ui
