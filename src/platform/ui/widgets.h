#pragma once
// Widgets in the game's one look, for scene builders: each makes a named UI object (layer 5,
// with a RectTransform) under `parent`, sized by the look-and-feel guide and centred in the
// parent until the caller places it. Names are kept exactly as passed: scripts find objects by
// them. Children the helpers add have fixed names ("Label", "Icon", ...), listed below.
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_field.h"
#include "platform/ui/theme.h"

#include <string>
#include <type_traits>

// Creates the object a builder keeps in a field, named after the field, and assigns it, so the
// name is written once (scripts find objects by it). `make` is any maker taking (parent, name, ...);
// the expression is what `make` returned, so the caller can go on setting it up. A GameObject*
// field takes the made component's object.
//   SC_MAKE(gp, levelTimerText, ui::MakeText, window, "0:00", TextStyle::Number)
//   is gp->levelTimerText = ui::MakeText(window, "levelTimerText", "0:00", TextStyle::Number).
#define SC_MAKE(owner, member, make, parent, ...) \
  ::sc::ui::AssignField((owner)->member, make((parent), #member __VA_OPT__(, ) __VA_ARGS__))
// The same for element `index` of an array field, named after the field and the index:
//   SC_MAKE_AT(gp, StarParticles, 1, ui::MakeImage, window, "star") makes "StarParticles1".
#define SC_MAKE_AT(owner, member, index, make, parent, ...) \
  ::sc::ui::AssignField((owner)->member[index],              \
                        make((parent), #member + std::to_string(index) __VA_OPT__(, ) __VA_ARGS__))

namespace sc {
// Plain (not UI) objects under `parent`, in the makers' argument order: bare, or holding a new T.
inline GameObject* MakeObject(GameObject* parent, std::string name) {
  return GameObject::Create(std::move(name), parent);
}
template <class T> T* MakeObjectWith(GameObject* parent, std::string name) {
  return MakeObject(parent, std::move(name))->AddComponent<T>();
}
}  // namespace sc

namespace sc::ui {

// SC_MAKE's assignment: what `make` returned goes into the field, or its object when the field
// holds a GameObject*.
template <class Field, class Made> Made AssignField(Field& field, Made made) {
  if constexpr (std::is_convertible_v<Made, Field>) field = made;
  else field = made->gameObject();
  return made;
}

// The layout rectangle of a UI object.
RectTransform* RectOf(GameObject* g);
RectTransform* RectOf(Component* c);
// A fixed-size box whose anchor and pivot are the same point of its parent (RectTransform::Place).
void Place(GameObject* g, glm::vec2 anchorAndPivot, glm::vec2 size, glm::vec2 position = glm::vec2(0.f));
void Place(Component* c, glm::vec2 anchorAndPivot, glm::vec2 size, glm::vec2 position = glm::vec2(0.f));

// A bare UI object; a root of the scene being built (or the active one) when parent is null.
GameObject* MakeRect(GameObject* parent, std::string name);
// A canvas filling the window; sortOrder: higher draws over lower.
Canvas* MakeCanvas(std::string name, int sortOrder = 0, GameObject* parent = nullptr);
// A dark full-screen dim over the 3D scene that keeps touches from what is behind it.
GameObject* MakeBackdrop(GameObject* parent, std::string name);
// A rounded panel with a border and a soft shadow, 640×420.
GameObject* MakePanel(GameObject* parent, std::string name);
// A pill button, 280×64, with its text in a child "Label".
Button* MakeButton(GameObject* parent, std::string name, std::string label, ButtonKind kind = ButtonKind::Primary);
// A round 72×72 button with a sprite icon in a child "Icon".
Button* MakeIconButton(GameObject* parent, std::string name, std::string icon, ButtonKind kind = ButtonKind::Secondary);
// A label, centred in a box 400 wide and one line of its style tall; doesn't catch touches.
Text* MakeText(GameObject* parent, std::string name, std::string text, TextStyle style = TextStyle::Body);
// A picture (sprite name) or, with no sprite, a flat colour; 100×100.
Image* MakeImage(GameObject* parent, std::string name, std::string sprite = "", glm::vec4 color = theme::White);
// A round check box "Box" (its "Checkmark" shown while on) with a "Label" to its right, 320×64.
Toggle* MakeToggle(GameObject* parent, std::string name, std::string label, bool isOn = false);
// A track "Background", its "Fill" up to the value and a round "Handle", 320×64.
Slider* MakeSlider(GameObject* parent, std::string name, float value = 0.f);
// A one-line text field, 320×64: a light box with its text, left aligned, in a child "Label".
TextField* MakeTextField(GameObject* parent, std::string name, std::string text, std::string placeholder = "");
// A horizontal scroll view, 800×300, whose "Content" (anchored left, full height) the caller
// sizes to what it holds.
ScrollRect* MakeScrollView(GameObject* parent, std::string name);

}  // namespace sc::ui
