#pragma once
// The game's UI helpers, shared by every scene builder: one panel frame, one button and one label
// maker over the platform's widgets (platform/ui/widgets.h) and layout kit (platform/ui/layout.h).
// Sizes and positions are canvas units of the 1280×720 reference; names are kept exactly as
// passed, as scripts find objects by them.
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"

#include <string>

namespace sc {

// A full-screen panel, hidden: a dim backdrop over the whole canvas that keeps touches from what
// is under it, and a "Window" of `size` at `anchor` (pivot too) moved by `position`, with its
// "Title" along the top unless `title` is empty. The panel carries a CanvasGroup for the animator
// that opens and closes it.
GameObject* ModalPanel(GameObject* parent, std::string name, const std::string& title, glm::vec2 size,
                       glm::vec2 anchor = ui::anchors::Centre, glm::vec2 position = glm::vec2(0.f));
GameObject* WindowOf(GameObject* panel);

// A pill button of `kind`, 64 high and `width` wide, at `anchor` (pivot too) moved by
// `position`. The caller binds its onClick (AddSceneListener).
ui::Button* ButtonAt(GameObject* parent, std::string name, const std::string& label, ui::ButtonKind kind,
                     glm::vec2 anchor, glm::vec2 position, float width = ui::theme::kButtonWidth);

// A text in `style` (title, heading, button, body, small; numbers in mono bold), in a box of
// `size` at `anchor` (pivot too) moved by `position`.
ui::Text* LabelAt(GameObject* parent, std::string name, const std::string& text, ui::TextStyle style,
                  glm::vec2 anchor, glm::vec2 size, glm::vec2 position = glm::vec2(0.f),
                  ui::HAlign align = ui::HAlign::Center);

}  // namespace sc
