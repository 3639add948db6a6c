#include "scenes/settings_sections.h"

#include "menus/controls_settings.h"
#include "menus/display_settings.h"
#include "platform/input/input.h"
#include "platform/render/render_system.h"
#include "scenes/ui_kit.h"

#include <string>

namespace sc {
namespace {

using ui::ButtonKind;
using ui::Place;
using ui::TextStyle;
using ui::anchors::TopLeft;

// Sections start below the tab row and keep 40 units from the window's sides. In a mission
// the rectangle ad covers the window's top left down to about 140 units, so the rows start
// below that.
constexpr float kTop = 112;
constexpr float kSide = 40;
// The display and sound rows: a label, then the row's controls.
constexpr glm::vec2 kLabelSize{240, ui::theme::kTouchTarget};
// The bindings table: a label column, then a key, another key and a gamepad button.
constexpr float kLabelWidth = 200;
constexpr float kColumnStep = 200;
constexpr float kRowStep = 41;  // nine rows of bindings and the reset button inside the panel
constexpr float kBindHeight = 36;

// Stretching makes the section's corners those of the parent, so the offsets used below count from
// the parent's top left.
GameObject* Section(GameObject* parent, const char* name) {
  GameObject* section = ui::MakeRect(parent, name);
  ui::RectOf(section)->Stretch();
  return section;
}

ui::Text* RowLabel(ui::LayoutGroup* row, std::string name, std::string text, TextStyle style = TextStyle::Body) {
  return LabelAt(row->gameObject(), std::move(name), text, style, TopLeft, kLabelSize, {}, ui::HAlign::Left);
}

}  // namespace

ui::LayoutGroup* SettingsRows(GameObject* section) {
  ui::LayoutGroup* rows = ui::MakeColumn(section, "Rows", 16);
  ui::RectOf(rows)->Stretch();
  rows->padding = {kSide + 16, kSide + 16, kTop + 32, 0};
  rows->align = ui::Align::Stretch;
  return rows;
}

ui::LayoutGroup* SettingsRow(ui::LayoutGroup* rows, std::string name, float spacing, bool spread) {
  ui::LayoutGroup* row = ui::MakeRow(rows->gameObject(), std::move(name), spacing);
  ui::RectOf(row)->sizeDelta.y = ui::theme::kTouchTarget;
  if (spread) row->justify = ui::Justify::SpaceBetween;
  return row;
}

GameObject* BuildDisplaySection(GameObject* parent) {
  GameObject* section = Section(parent, "DisplaySection");
  auto* display = section->AddComponent<DisplaySettings>();
  // A label on the left of each row and its controls after it, the toggles, the smaller size
  // and the slider starting in one column, so that up and down on the D-pad go row by row.
  ui::LayoutGroup* rows = SettingsRows(section);
  const glm::vec2 control{400, ui::theme::kTouchTarget};

  ui::LayoutGroup* row = SettingsRow(rows, "FullscreenRow");
  RowLabel(row, "FullscreenLabel", "Fullscreen");
  ui::Toggle* fullscreen = SC_MAKE(display, fullscreenToggle, ui::MakeToggle, row->gameObject(), "F11 or Alt+Enter");
  ui::RectOf(fullscreen)->sizeDelta = control;
  fullscreen->onValueChanged.AddSceneListener(*display, &DisplaySettings::FullscreenToggleChanged);

  row = SettingsRow(rows, "VsyncRow");
  RowLabel(row, "VsyncLabel", "Vertical sync");
  ui::Toggle* vsync = SC_MAKE(display, vsyncToggle, ui::MakeToggle, row->gameObject(), "No tearing");
  ui::RectOf(vsync)->sizeDelta = control;
  vsync->onValueChanged.AddSceneListener(*display, &DisplaySettings::VsyncToggleChanged);

  row = SettingsRow(rows, "WindowSizeRow");
  RowLabel(row, "WindowSizeLabel", "Window size");
  SC_MAKE(display, windowSizeText, LabelAt, row->gameObject(), "", TextStyle::Body, TopLeft,
          {160, ui::theme::kTouchTarget}, {}, ui::HAlign::Left);
  ui::Button* smaller = ui::MakeIconButton(row->gameObject(), "SmallerWindowButton", "chevron_left");
  ui::RectOf(smaller)->sizeDelta = glm::vec2(ui::theme::kTouchTarget);
  smaller->onClick.AddSceneListener([display] { display->NextWindowSize(-1); });
  ui::Button* larger = ui::MakeIconButton(row->gameObject(), "LargerWindowButton", "chevron_right");
  ui::RectOf(larger)->sizeDelta = glm::vec2(ui::theme::kTouchTarget);
  larger->onClick.AddSceneListener([display] { display->NextWindowSize(1); });

  row = SettingsRow(rows, "RenderScaleRow");
  RowLabel(row, "RenderScaleLabel", "Render scale");
  ui::Slider* scale = SC_MAKE(display, renderScaleSlider, ui::MakeSlider, row->gameObject(), 1.f);
  ui::RectOf(scale)->sizeDelta = control;
  scale->minValue = RenderSystem::kMinRenderScale;
  scale->onValueChanged.AddSceneListener(*display, &DisplaySettings::RenderScaleSliderChanged);
  SC_MAKE(display, renderScaleText, LabelAt, row->gameObject(), "", TextStyle::Body, TopLeft,
          {80, ui::theme::kTouchTarget});
  ui::Text* hint = LabelAt(rows->gameObject(), "RenderScaleHint",
                           "Lower draws the world at fewer pixels, for slow computers", TextStyle::Body, TopLeft,
                           {0, 40}, {}, ui::HAlign::Left);
  hint->color = ui::theme::TextSecondary;
  return section;
}

GameObject* BuildControlsSection(GameObject* parent) {
  GameObject* section = Section(parent, "ControlsSection");
  auto* controls = section->AddComponent<ControlsSettings>();
  // The table: a row of column headings, a row per action, and the reset row under them.
  ui::LayoutGroup* table = ui::MakeColumn(section, "Table", kRowStep - kBindHeight);
  ui::RectOf(table)->Stretch();
  table->padding = {kSide, kSide, kTop, 0};
  table->align = ui::Align::Stretch;
  auto tableRow = [&](std::string name, float height) {
    ui::LayoutGroup* row = ui::MakeRow(table->gameObject(), std::move(name), 10);
    ui::RectOf(row)->sizeDelta.y = height;
    return row->gameObject();
  };
  const glm::vec2 cell{kColumnStep - 10, kBindHeight};

  GameObject* headings = tableRow("Columns", 30);
  headings->GetComponent<ui::LayoutGroup>()->padding.left = kLabelWidth;  // over the keys, not the labels
  const char* columns[] = {"KEY", "OTHER KEY", "GAMEPAD"};
  for (int c = 0; c < 3; ++c)
    LabelAt(headings, "Column" + std::to_string(c), columns[c], TextStyle::Small, TopLeft, {cell.x, 28})->color =
        ui::theme::TextSecondary;

  const auto& bindings = Input::bindings().table();
  controls->bindingTexts.assign(bindings.size(), {nullptr, nullptr, nullptr});
  for (size_t r = 0; r < bindings.size(); ++r) {
    std::string action(bindings[r].action);
    GameObject* row = tableRow(action + "Row", cell.y);
    LabelAt(row, "Label_" + action, std::string(bindings[r].label), TextStyle::Body, TopLeft, cell, {},
            ui::HAlign::Left);
    for (int slot = 0; slot <= ControlsSettings::kPadSlot; ++slot) {
      ui::Button* b =
          ButtonAt(row, "Bind" + std::to_string(slot) + "_" + action, "", ButtonKind::Secondary, TopLeft, {}, cell.x);
      b->onClick.AddSceneListener([controls, r = static_cast<int>(r), slot] { controls->StartRebind(r, slot); });
      ui::RectOf(b)->sizeDelta.y = cell.y;
      auto* label = b->gameObject()->Find("Label")->GetComponent<ui::Text>();
      label->fontSize = 18;
      controls->bindingTexts[r][slot] = label;
    }
  }

  GameObject* last = tableRow("ResetRow", ui::theme::kButtonHeight + 12);  // its button a little apart
  ButtonAt(last, "ResetControlsButton", "RESET KEYS", ButtonKind::Secondary, TopLeft, {}, 240)
      ->onClick.AddSceneListener(*controls, &ControlsSettings::ResetToDefaults);
  SC_MAKE(controls, controlsMessageText, LabelAt, last, "", TextStyle::Body, TopLeft, {540, 48}, {}, ui::HAlign::Left)
      ->color = ui::theme::Danger;
  return section;
}

}  // namespace sc
