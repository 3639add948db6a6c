#include "scenes/settings_sections.h"

#include "menus/controls_settings.h"
#include "menus/display_settings.h"
#include "platform/input/input.h"
#include "platform/render/render_system.h"
#include "platform/ui/widgets.h"

#include <string>

namespace sc {
namespace {

using ui::ButtonKind;
using ui::Place;
using ui::TextStyle;

// Both sections start below the tab row and keep 40 units from the window's sides. In a
// mission the rectangle ad covers the window's top left down to about 140 units, so the rows
// start below that.
constexpr float kTop = -112;
constexpr float kSide = 40;
// The bindings table: a label column, then a key, another key and a gamepad button.
constexpr float kLabelWidth = 200;
constexpr float kColumnStep = 200;
constexpr float kRowStep = 41;  // nine rows of bindings and the reset button inside the panel

GameObject* Section(GameObject* parent, const char* name) {
  GameObject* section = ui::MakeRect(parent, name);
  ui::RectOf(section)->Stretch();
  return section;
}

ui::Text* Label(GameObject* parent, std::string name, std::string text, glm::vec2 size, glm::vec2 at) {
  ui::Text* t = ui::MakeText(parent, std::move(name), std::move(text), TextStyle::Body);
  Place(t, {0.f, 1.f}, size, at);
  t->hAlign = ui::HAlign::Left;
  return t;
}

}  // namespace

GameObject* BuildDisplaySection(GameObject* parent) {
  GameObject* section = Section(parent, "DisplaySection");
  auto* display = section->AddComponent<DisplaySettings>();
  // A label on the left of each row and its control in one column, the toggles, the smaller
  // size and the slider centred on one line, so that up and down on the D-pad go row by row.
  constexpr float kControl = 320;
  constexpr float kLabelX = kSide + 16;
  constexpr glm::vec2 kLabelSize{240, 64};

  constexpr float kFullscreenRow = kTop - 32;
  Label(section, "FullscreenLabel", "Fullscreen", kLabelSize, {kLabelX, kFullscreenRow});
  ui::Toggle* fullscreen = SC_MAKE(display, fullscreenToggle, ui::MakeToggle, section, "F11 or Alt+Enter");
  Place(fullscreen, {0.f, 1.f}, {400, ui::theme::kTouchTarget}, {kControl, kFullscreenRow});
  fullscreen->onValueChanged.AddSceneListener(*display, &DisplaySettings::FullscreenToggleChanged);
  constexpr float kVsyncRow = kTop - 108;
  Label(section, "VsyncLabel", "Vertical sync", kLabelSize, {kLabelX, kVsyncRow});
  ui::Toggle* vsync = SC_MAKE(display, vsyncToggle, ui::MakeToggle, section, "No tearing");
  Place(vsync, {0.f, 1.f}, {400, ui::theme::kTouchTarget}, {kControl, kVsyncRow});
  vsync->onValueChanged.AddSceneListener(*display, &DisplaySettings::VsyncToggleChanged);

  constexpr float kSizeRow = kTop - 192;
  Label(section, "WindowSizeLabel", "Window size", kLabelSize, {kLabelX, kSizeRow});
  ui::Text* size = SC_MAKE(display, windowSizeText, ui::MakeText, section, "", TextStyle::Body);
  Place(size, {0.f, 1.f}, {160, 64}, {kControl, kSizeRow});
  size->hAlign = ui::HAlign::Left;
  ui::Button* smaller = ui::MakeIconButton(section, "SmallerWindowButton", "chevron_left");
  Place(smaller, {0.f, 1.f}, glm::vec2(ui::theme::kTouchTarget), {kControl + 168, kSizeRow});
  smaller->onClick.AddSceneListener([display] { display->NextWindowSize(-1); });
  ui::Button* larger = ui::MakeIconButton(section, "LargerWindowButton", "chevron_right");
  Place(larger, {0.f, 1.f}, glm::vec2(ui::theme::kTouchTarget), {kControl + 248, kSizeRow});
  larger->onClick.AddSceneListener([display] { display->NextWindowSize(1); });

  constexpr float kScaleRow = kTop - 280;
  Label(section, "RenderScaleLabel", "Render scale", kLabelSize, {kLabelX, kScaleRow});
  ui::Slider* scale = SC_MAKE(display, renderScaleSlider, ui::MakeSlider, section, 1.f);
  Place(scale, {0.f, 1.f}, {400, ui::theme::kTouchTarget}, {kControl, kScaleRow});
  scale->minValue = RenderSystem::kMinRenderScale;
  scale->onValueChanged.AddSceneListener(*display, &DisplaySettings::RenderScaleSliderChanged);
  ui::Text* scaleText = SC_MAKE(display, renderScaleText, ui::MakeText, section, "", TextStyle::Body);
  Place(scaleText, {0.f, 1.f}, {120, 64}, {kControl + 420, kScaleRow});
  ui::Text* hint = ui::MakeText(section, "RenderScaleHint", "Lower draws the world at fewer pixels, for slow computers",
                                TextStyle::Small);
  Place(hint, {0.f, 1.f}, {880 - 2 * kSide - 16, 40}, {kLabelX, kScaleRow - 72});
  hint->color = ui::theme::TextSecondary;
  hint->hAlign = ui::HAlign::Left;
  return section;
}

GameObject* BuildControlsSection(GameObject* parent) {
  GameObject* section = Section(parent, "ControlsSection");
  auto* controls = section->AddComponent<ControlsSettings>();
  const float firstColumn = kSide + kLabelWidth;
  const char* columns[] = {"KEY", "OTHER KEY", "GAMEPAD"};
  for (int c = 0; c < 3; ++c) {
    ui::Text* t = ui::MakeText(section, std::string("Column") + std::to_string(c), columns[c], TextStyle::Small);
    Place(t, {0.f, 1.f}, {kColumnStep - 10, 28}, {firstColumn + c * kColumnStep, kTop});
    t->color = ui::theme::TextSecondary;
  }
  const auto& table = Input::bindings().table();
  controls->bindingTexts.assign(table.size(), {nullptr, nullptr, nullptr});
  for (size_t row = 0; row < table.size(); ++row) {
    float y = kTop - 32 - kRowStep * static_cast<float>(row);
    std::string action(table[row].action);
    Label(section, "Label_" + action, std::string(table[row].label), {kLabelWidth - 10, kRowStep - 4}, {kSide, y});
    for (int slot = 0; slot <= ControlsSettings::kPadSlot; ++slot) {
      ui::Button* b = ui::MakeButton(section, "Bind" + std::to_string(slot) + "_" + action, "", ButtonKind::Secondary);
      Place(b, {0.f, 1.f}, {kColumnStep - 10, kRowStep - 5}, {firstColumn + slot * kColumnStep, y});
      auto* label = b->gameObject()->Find("Label")->GetComponent<ui::Text>();
      label->fontSize = 18;
      controls->bindingTexts[row][slot] = label;
      int r = static_cast<int>(row);
      b->onClick.AddSceneListener([controls, r, slot] { controls->StartRebind(r, slot); });
    }
  }
  float bottom = kTop - 32 - kRowStep * static_cast<float>(table.size()) - 8;
  ui::Button* reset = ui::MakeButton(section, "ResetControlsButton", "RESET KEYS", ButtonKind::Secondary);
  Place(reset, {0.f, 1.f}, {240, 48}, {kSide, bottom});
  reset->onClick.AddSceneListener(*controls, &ControlsSettings::ResetToDefaults);
  ui::Text* message = SC_MAKE(controls, controlsMessageText, ui::MakeText, section, "", TextStyle::Small);
  Place(message, {0.f, 1.f}, {540, 48}, {kSide + 260, bottom});
  message->color = ui::theme::Danger;
  message->hAlign = ui::HAlign::Left;
  return section;
}

}  // namespace sc
