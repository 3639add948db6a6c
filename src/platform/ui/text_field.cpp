/*
 * Edits a string at its end and mirrors it into a label. BeginEdit saves the old text and
 * registers with the EventSystem, Type applies each frame's input, and EndEdit keeps the result or
 * restores the saved text. Changes to what is visible go through Show, which adds the caret to the
 * label only, never to the stored text.
 */
#include "platform/ui/text_field.h"

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/raster/utf8.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/theme.h"

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

namespace sc::ui {
namespace {

constexpr float kBlink = 0.5f;  // s the caret shows, then hides

// Bytes of the form 10xxxxxx: 0xA9 & 0xC0 is 0x80, so it continues a sequence.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t CharacterCount(std::string_view text) {
  size_t n = 0;
  for (size_t pos = 0; pos < text.size(); ++n) NextCodepoint(text, pos);
  return n;
}

void EraseLastCharacter(std::string& text) {
  if (text.empty()) return;
  // Steps back over at most three continuation bytes, then onto the lead byte: for C3 A9, start
  // goes 2, 1, 0 and both bytes are erased.
  size_t start = text.size();
  while (start > 0 && text.size() - start < 3 && Continuation(text[start - 1])) --start;
  if (start > 0 && !Continuation(text[start - 1])) --start;
  // Only a whole sequence goes at once; anything malformed goes a byte at a time.
  size_t pos = start;
  NextCodepoint(text, pos);
  // For 'a' followed by a stray A9, decoding from 'a' stops at 1, not 2, so only the stray byte
  // goes.
  if (pos != text.size()) start = text.size() - 1;
  text.erase(start);
}

void TextField::SetTextWithoutNotify(std::string text) {
  // Cleared directly, since EndEdit could notify.
  editing_ = false;
  text_.clear();
  Append(text);
  Show();
}

void TextField::Append(std::string_view typed) {
  size_t count = CharacterCount(text_);
  for (size_t pos = 0; pos < typed.size() && count < characterLimit;) {
    size_t from = pos;
    NextCodepoint(typed, pos);
    if (pos - from == 1 && static_cast<unsigned char>(typed[from]) < 0x20) continue;  // a pasted line break, a tab
    text_.append(typed.substr(from, pos - from));
    ++count;
  }
}

void TextField::BeginEdit() {
  if (editing_ || !IsInteractable()) return;
  EventSystem* events = EventSystem::current();
  if (!events) return;
  before_ = text_;
  editing_ = true;
  caretOn_ = true;
  blink_ = 0.f;
  events->BeginTyping(this);
  Show();
}

void TextField::EndEdit(bool accept) {
  if (!editing_) return;
  // Cleared before Show and the callback, so the caret is gone and a nested EndEdit does nothing.
  editing_ = false;
  if (!accept) text_ = before_;
  Show();
  if (accept && text_ != before_) onEndEdit.Invoke(text_);
}

void TextField::Type() {
  if (!editing_) return;
  const std::string was = text_;
  // Text goes in before the keys are read, so characters arriving in the same frame as Enter are
  // accepted with it.
  Append(Input::textThisFrame());
  int key = Input::keyPressedThisFrame(), button = Input::buttonPressedThisFrame();
  if (key == SDL_SCANCODE_BACKSPACE) EraseLastCharacter(text_);
  if (text_ != was) {
    caretOn_ = true;  // the caret holds still while the player types
    blink_ = 0.f;
    Show();
  }
  if (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER || button == SDL_CONTROLLER_BUTTON_A) EndEdit(true);
  else if (key == SDL_SCANCODE_ESCAPE || button == SDL_CONTROLLER_BUTTON_B) EndEdit(false);
}

void TextField::Update() {
  if (!editing_) return;
  blink_ += Time::unscaledDeltaTime();
  if (blink_ < kBlink) return;
  blink_ = 0.f;
  caretOn_ = !caretOn_;
  Show();
}

void TextField::OnDisable() { EndEdit(true); }

void TextField::Show() {
  Text* label = textComponent.get();
  if (!label) return;
  bool hint = text_.empty() && !editing_;
  label->SetText(hint ? placeholder : editing_ && caretOn_ ? text_ + "|" : text_);
  label->color = hint ? theme::TextSecondary : theme::Text;
}

}  // namespace sc::ui
