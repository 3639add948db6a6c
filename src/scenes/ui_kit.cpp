/*
 * Each helper makes a widget with the platform's functions, then places it, so callers get it back
 * ready to wire up.
 */
#include "scenes/ui_kit.h"

namespace sc {

GameObject* ModalPanel(GameObject* parent, std::string name, const std::string& title, glm::vec2 size,
                       glm::vec2 anchor, glm::vec2 position) {
  GameObject* panel = ui::MakeRect(parent, std::move(name));
  ui::RectOf(panel)->Stretch();
  panel->AddComponent<ui::CanvasGroup>();
  ui::MakeBackdrop(panel, "Backdrop");
  GameObject* window = ui::MakePanel(panel, "Window");
  ui::Place(window, anchor, size, position);
  if (!title.empty())
    LabelAt(window, "Title", title, ui::TextStyle::Title, ui::anchors::Top, {size.x - 64.f, 60.f}, {0.f, -28.f});
  // Hidden only once its contents are built; whoever opens the panel must activate it.
  panel->SetActive(false);
  return panel;
}

// Relies on the child name "Window" that ModalPanel gives; the two must change together. Callers
// add their own content to this object, not to the panel, whose other child is the backdrop.
GameObject* WindowOf(GameObject* panel) { return panel->Find("Window"); }

ui::Button* ButtonAt(GameObject* parent, std::string name, const std::string& label, ui::ButtonKind kind,
                     glm::vec2 anchor, glm::vec2 position, float width) {
  ui::Button* b = ui::MakeButton(parent, std::move(name), label, kind);
  ui::Place(b, anchor, {width, ui::theme::kButtonHeight}, position);
  return b;
}

ui::Text* LabelAt(GameObject* parent, std::string name, const std::string& text, ui::TextStyle style,
                  glm::vec2 anchor, glm::vec2 size, glm::vec2 position, ui::HAlign align) {
  ui::Text* t = ui::MakeText(parent, std::move(name), text, style);
  ui::Place(t, anchor, size, position);
  t->hAlign = align;
  return t;
}

}  // namespace sc
