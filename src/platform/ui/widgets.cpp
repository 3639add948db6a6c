/*
 * Builds ready-made UI objects in code: each Make function creates a child with a RectTransform,
 * gives it a default size, adds its graphics and control, and returns the part callers go on to
 * configure. MakeRect is the base of them all, and the composite widgets reuse the smaller
 * builders. Children are created in the order they should be drawn, and a control gets its
 * references before its first value, because setting the value updates those objects.
 */
#include "platform/ui/widgets.h"

#include <cmath>

namespace sc::ui {
namespace {

constexpr glm::vec2 kCentre{0.5f};

// A pill (or circle, when square) in the button sprite, tinted by its control.
Image* Pill(GameObject* g, glm::vec4 color) {
  auto* image = g->AddComponent<Image>();
  image->sprite = "button_pill";
  image->type = ImageType::Sliced;
  image->color = color;
  return image;
}

Text* Label(GameObject* parent, std::string text, TextStyle style, glm::vec4 color) {
  Text* label = MakeText(parent, "Label", std::move(text), style);
  label->color = color;
  // Replaces MakeText's fixed box, so the label follows its parent when a caller resizes it.
  RectOf(label->gameObject())->Stretch();
  return label;
}

ColorBlock ButtonColors(ButtonKind kind) {
  ColorBlock c;
  c.normalColor = kind == ButtonKind::Primary ? theme::Primary : theme::Secondary;
  c.pressedColor = kind == ButtonKind::Primary ? theme::PrimaryPressed : theme::SecondaryPressed;
  c.disabledColor = theme::Disabled;
  return c;
}

}  // namespace

RectTransform* RectOf(GameObject* g) { return g->GetComponent<RectTransform>(); }
RectTransform* RectOf(Component* c) { return RectOf(c->gameObject()); }
void Place(GameObject* g, glm::vec2 anchorAndPivot, glm::vec2 size, glm::vec2 position) {
  // The object must already have a RectTransform, which anything made by MakeRect does.
  RectOf(g)->Place(anchorAndPivot, size, position);
}
void Place(Component* c, glm::vec2 anchorAndPivot, glm::vec2 size, glm::vec2 position) {
  Place(c->gameObject(), anchorAndPivot, size, position);
}

GameObject* MakeRect(GameObject* parent, std::string name) {
  GameObject* g = GameObject::Create(std::move(name), parent);
  g->layer = kUILayer;
  // Added before anything else, since the builders use RectOf's result without a null check.
  g->AddComponent<RectTransform>();
  return g;
}

Canvas* MakeCanvas(std::string name, int sortOrder, GameObject* parent) {
  GameObject* g = MakeRect(parent, std::move(name));
  RectOf(g)->Stretch();
  auto* canvas = g->AddComponent<Canvas>();
  canvas->sortOrder = sortOrder;
  return canvas;
}

GameObject* MakeBackdrop(GameObject* parent, std::string name) {
  GameObject* g = MakeRect(parent, std::move(name));
  RectOf(g)->Stretch();
  g->AddComponent<Image>()->color = theme::Backdrop;
  return g;
}

GameObject* MakePanel(GameObject* parent, std::string name) {
  GameObject* g = MakeRect(parent, std::move(name));
  RectOf(g)->Place(kCentre, {640.f, 420.f});
  auto* image = g->AddComponent<Image>();
  image->sprite = "panel";
  image->type = ImageType::Sliced;
  image->shadow = true;
  return g;
}

Button* MakeButton(GameObject* parent, std::string name, std::string label, ButtonKind kind) {
  GameObject* g = MakeRect(parent, std::move(name));
  RectOf(g)->Place(kCentre, {theme::kButtonWidth, theme::kButtonHeight});
  // White, because the drawn colour is the graphic's times the state's: this way the button shows
  // exactly the colours of its ColorBlock.
  Pill(g, theme::White);
  auto* button = g->AddComponent<Button>();
  button->colors = ButtonColors(kind);
  Label(g, std::move(label), TextStyle::Button, kind == ButtonKind::Primary ? theme::PrimaryText : theme::SecondaryText);
  return button;
}

Button* MakeIconButton(GameObject* parent, std::string name, std::string icon, ButtonKind kind) {
  GameObject* g = MakeRect(parent, std::move(name));
  RectOf(g)->Place(kCentre, glm::vec2(theme::kIconButtonSize));
  Pill(g, theme::White);
  auto* button = g->AddComponent<Button>();
  button->colors = ButtonColors(kind);
  Image* image = MakeImage(g, "Icon", std::move(icon), kind == ButtonKind::Primary ? theme::PrimaryText : theme::SecondaryText);
  image->preserveAspect = true;
  // The icon lets touches through to the button's own pill.
  image->raycastTarget = false;
  RectOf(image->gameObject())->Place(kCentre, glm::vec2(theme::kIconSize));
  return button;
}

Text* MakeText(GameObject* parent, std::string name, std::string text, TextStyle style) {
  GameObject* g = MakeRect(parent, std::move(name));
  theme::TextLook look = theme::Look(style);
  // A line's height is 1.6 times the type size, rounded to whole units: Body at 22 gives 35.2, so
  // 35.
  RectOf(g)->Place(kCentre, {400.f, std::round(static_cast<float>(look.size) * 1.6f)});
  auto* t = g->AddComponent<Text>();
  t->face = look.face;
  t->fontSize = look.size;
  t->color = look.color;
  t->SetText(std::move(text));
  return t;
}

Image* MakeImage(GameObject* parent, std::string name, std::string sprite, glm::vec4 color) {
  GameObject* g = MakeRect(parent, std::move(name));
  RectOf(g)->Place(kCentre, glm::vec2(100.f));
  auto* image = g->AddComponent<Image>();
  image->sprite = std::move(sprite);
  image->color = color;
  return image;
}

Toggle* MakeToggle(GameObject* parent, std::string name, std::string label, bool isOn) {
  GameObject* g = MakeRect(parent, std::move(name));
  RectOf(g)->Place(kCentre, {320.f, theme::kTouchTarget});
  g->AddComponent<Image>()->color = glm::vec4(0.f);  // the whole row catches the touch

  GameObject* box = MakeRect(g, "Box");
  // Left-centre anchor and pivot: the box covers x 10 to 54 of the row.
  RectOf(box)->Place({0.f, 0.5f}, glm::vec2(theme::kToggleBox), {10.f, 0.f});
  Image* boxImage = Pill(box, theme::Secondary);
  GameObject* check = MakeRect(box, "Checkmark");
  RectOf(check)->Stretch();
  // The pill and its icon both sit under check, so hiding that one object clears the whole mark
  // and leaves the empty box.
  Pill(check, theme::Primary)->raycastTarget = false;
  Image* icon = MakeImage(check, "Icon", "check", theme::PrimaryText);
  icon->raycastTarget = false;
  RectOf(icon->gameObject())->Place(kCentre, glm::vec2(theme::kToggleBox * 0.7f));

  Text* text = MakeText(g, "Label", std::move(label), TextStyle::Body);
  text->hAlign = HAlign::Left;
  RectTransform* rt = RectOf(text->gameObject());
  rt->Stretch();
  // Starts the label at 44 + 26 = 70, which leaves 16 units after the box; Stretch has to come
  // first, as it sets all the edges.
  SetLeft(*rt, theme::kToggleBox + 26.f);

  auto* toggle = g->AddComponent<Toggle>();
  // Only alpha drops, so a disabled box keeps its hue.
  toggle->colors.disabledColor = {1.f, 1.f, 1.f, 0.4f};
  // Without this the tint would go to the row's own Image, whose zero colour stays invisible
  // whatever it is multiplied by.
  toggle->SetTargetGraphic(boxImage);
  toggle->graphic = check;
  // Comes after graphic is set, so the check mark is shown or hidden to match from the start.
  toggle->SetIsOnWithoutNotify(isOn);
  return toggle;
}

Slider* MakeSlider(GameObject* parent, std::string name, float value) {
  GameObject* g = MakeRect(parent, std::move(name));
  RectOf(g)->Place(kCentre, {320.f, theme::kTouchTarget});
  g->AddComponent<Image>()->color = glm::vec4(0.f);  // the whole height catches the touch

  auto bar = [&](const char* barName, glm::vec4 color) {
    GameObject* b = MakeRect(g, barName);
    RectTransform* rt = RectOf(b);
    // The anchors span the parent's width at mid-height, so a sizeDelta of 0 by 12 makes a
    // full-width bar 12 high. UpdateVisuals then shortens the fill through its right anchor: at
    // 0.25 on a 320 wide slider it is 80 wide.
    rt->SetAnchors({0.f, 0.5f}, {1.f, 0.5f});
    rt->sizeDelta = {0.f, theme::kSliderTrack};
    Pill(b, color)->raycastTarget = false;
    return rt;
  };
  bar("Background", theme::Secondary);
  RectTransform* fill = bar("Fill", theme::Primary);
  // Made after both bars, so it is drawn over them. UpdateVisuals moves only its x anchors, which
  // keeps it square and vertically centred.
  GameObject* handle = MakeRect(g, "Handle");
  RectOf(handle)->Place(kCentre, glm::vec2(theme::kSliderHandle));
  Image* handleImage = Pill(handle, theme::White);
  handleImage->raycastTarget = false;

  auto* slider = g->AddComponent<Slider>();
  slider->colors.disabledColor = theme::Disabled;
  slider->SetTargetGraphic(handleImage);
  slider->fillRect = fill;
  slider->handleRect = RectOf(handle);
  // The range is still 0 to 1 here and clamps the value; a caller that changes minValue or
  // maxValue has to set the value again afterwards.
  slider->SetValueWithoutNotify(value);
  return slider;
}

TextField* MakeTextField(GameObject* parent, std::string name, std::string text, std::string placeholder) {
  GameObject* g = MakeRect(parent, std::move(name));
  RectOf(g)->Place(kCentre, {320.f, theme::kTouchTarget});
  Image* box = g->AddComponent<Image>();
  box->sprite = "button_pill";
  box->type = ImageType::Sliced;
  box->color = theme::White;
  Text* label = Label(g, "", TextStyle::Body, theme::Text);
  label->hAlign = HAlign::Left;
  // Keeps the text 24 clear of the pill's round ends, leaving 272 of the 320 width.
  RectOf(label)->Stretch({24.f, 24.f, 0.f, 0.f});
  auto* field = g->AddComponent<TextField>();
  field->colors = ButtonColors(ButtonKind::Secondary);
  field->SetTargetGraphic(box);
  field->textComponent = label;
  field->placeholder = std::move(placeholder);
  // Last, because it draws through textComponent and may show the placeholder. The default
  // characterLimit already cuts the text here, so raising the limit later does not bring the rest
  // back.
  field->SetTextWithoutNotify(std::move(text));
  return field;
}

ScrollRect* MakeScrollView(GameObject* parent, std::string name) {
  GameObject* g = MakeRect(parent, std::move(name));
  RectOf(g)->Place(kCentre, {800.f, 300.f});
  g->AddComponent<Image>()->color = glm::vec4(0.f);  // drags between items still scroll
  GameObject* content = MakeRect(g, "Content");
  RectTransform* rt = RectOf(content);
  // Pinned to the viewport's left edge over its full height. With the pivot at the left as well, a
  // larger sizeDelta.x grows the content to the right only.
  rt->SetAnchors({0.f, 0.f}, {0.f, 1.f});
  rt->pivot = {0.f, 0.5f};
  // Starts exactly as wide as the viewport; callers widen it to fit their items.
  rt->sizeDelta = {800.f, 0.f};
  auto* scroll = g->AddComponent<ScrollRect>();
  scroll->content = rt;
  return scroll;
}

}  // namespace sc::ui
