#pragma once
// A one-line text field. A click on it, or submit while it has the focus, starts typing: what
// the player types (Input::textThisFrame: the keyboard layout's characters, an input method's
// too) goes in at the end, up to characterLimit characters; Backspace takes the last character
// off, Enter or the pad's A accepts, Esc or the pad's B puts back the text it had, and a touch
// anywhere else accepts. While it types, the EventSystem hands it the keys and moves no focus,
// so neither the screen's keys nor its back button see them (EventSystem::typing).
#include "platform/core/object.h"
#include "platform/ui/event.h"
#include "platform/ui/selectable.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace sc::ui {

class Text;

class TextField : public Selectable {
 public:
  Event<std::string> onEndEdit;  // the accepted text, when it differs from the text before
  Ref<Text> textComponent;       // shows the text, and the caret while typing
  std::string placeholder;       // shown dimmed while the text is empty and not typing
  size_t characterLimit = 40;    // characters, not bytes

  const std::string& text() const { return text_; }
  // Cut to the limit; ends any typing without notifying.
  void SetTextWithoutNotify(std::string text);
  bool editing() const { return editing_; }

  void BeginEdit();
  void EndEdit(bool accept);
  // The EventSystem's call in each frame it types: this frame's text and keys.
  void Type();

  void OnPointerClick() override { BeginEdit(); }
  void Update() override;
  void OnEnable() override { Show(); }
  void OnDisable() override;

 private:
  void Append(std::string_view typed);
  void Show();

  std::string text_, before_;
  bool editing_ = false;
  float blink_ = 0.f;  // real seconds since the caret last changed
  bool caretOn_ = false;
};

// The characters of a UTF-8 text (malformed bytes count one each).
size_t CharacterCount(std::string_view text);
// The text without its last character: a whole multi-byte sequence, or one stray byte.
void EraseLastCharacter(std::string& text);

}  // namespace sc::ui
