#include "scenes/settings_sections.h"

#include "flow/screenshot_key.h"
#include "menus/controls_settings.h"
#include "menus/display_settings.h"
#include "platform/input/input.h"
#include "platform/render/render_system.h"
#include "platform/ui/widgets.h"
#include "scenes/canvas_orders.h"

#include <string>

namespace sc {
namespace {

using ui::ButtonKind;
using ui::Place;
using ui::TextStyle;

constexpr float kRowHeight = 52;

ui::Text* Heading(GameObject* parent, std::string name, std::string text, glm::vec2 at) {
  ui::Text* t = ui::MakeText(parent, std::move(name), std::move(text), TextStyle::Heading);
  Place(t, {0.5f, 1.f}, {460, 44}, at);
  return t;
}

ui::Text* Label(GameObject* parent, std::string name, std::string text, glm::vec2 anchor, glm::vec2 size, glm::vec2 at) {
  ui::Text* t = ui::MakeText(parent, std::move(name), std::move(text), TextStyle::Body);
  Place(t, anchor, size, at);
  t->hAlign = ui::HAlign::Left;
  return t;
}

void BuildDisplaySection(DisplaySettings* display, GameObject* window) {
  GameObject* section = ui::MakeRect(window, "DisplaySection");
  Place(section, {0.f, 1.f}, {460, 520}, {40, -100});
  Heading(section, "DisplayHeading", "DISPLAY", {0, 0});

  ui::Toggle* fullscreen = SC_MAKE(display, fullscreenToggle, ui::MakeToggle, section, "Fullscreen  (F11)");
  Place(fullscreen, {0.f, 1.f}, {440, 64}, {0, -70});
  fullscreen->onValueChanged.AddListener([display](bool on) { display->FullscreenToggleChanged(on); });
  ui::Toggle* vsync = SC_MAKE(display, vsyncToggle, ui::MakeToggle, section, "Vertical sync");
  Place(vsync, {0.f, 1.f}, {440, 64}, {0, -150});
  vsync->onValueChanged.AddListener([display](bool on) { display->VsyncToggleChanged(on); });

  Label(section, "WindowSizeLabel", "Window size", {0.f, 1.f}, {200, 40}, {0, -240});
  ui::Button* smaller = ui::MakeIconButton(section, "SmallerWindowButton", "chevron_left");
  Place(smaller, {0.f, 1.f}, {56, 56}, {190, -232});
  smaller->onClick.AddListener([display] { display->NextWindowSize(-1); });
  ui::Text* size = SC_MAKE(display, windowSizeText, ui::MakeText, section, "", TextStyle::Body);
  Place(size, {0.f, 1.f}, {140, 40}, {250, -240});
  ui::Button* larger = ui::MakeIconButton(section, "LargerWindowButton", "chevron_right");
  Place(larger, {0.f, 1.f}, {56, 56}, {394, -232});
  larger->onClick.AddListener([display] { display->NextWindowSize(1); });

  Label(section, "RenderScaleLabel", "Render scale", {0.f, 1.f}, {200, 40}, {0, -320});
  ui::Text* scaleText = SC_MAKE(display, renderScaleText, ui::MakeText, section, "", TextStyle::Body);
  Place(scaleText, {0.f, 1.f}, {100, 40}, {350, -320});
  ui::Slider* scale = SC_MAKE(display, renderScaleSlider, ui::MakeSlider, section, 1.f);
  Place(scale, {0.f, 1.f}, {440, 48}, {0, -370});
  scale->minValue = RenderSystem::kMinRenderScale;
  scale->onValueChanged.AddListener([display](float v) { display->RenderScaleSliderChanged(v); });
  ui::Text* hint = ui::MakeText(section, "RenderScaleHint", "Lower draws the world at fewer pixels, for slow computers",
                                TextStyle::Small);
  Place(hint, {0.f, 1.f}, {440, 60}, {0, -430});
  hint->color = ui::theme::TextSecondary;
  hint->hAlign = ui::HAlign::Left;
}

void BuildControlsSection(ControlsSettings* controls, GameObject* window) {
  GameObject* section = ui::MakeRect(window, "ControlsSection");
  Place(section, {1.f, 1.f}, {560, 560}, {-40, -100});
  Heading(section, "ControlsHeading", "CONTROLS", {0, 0});
  const char* columns[] = {"KEY", "OTHER KEY", "GAMEPAD"};
  for (int c = 0; c < 3; ++c) {
    ui::Text* t = ui::MakeText(section, std::string("Column") + std::to_string(c), columns[c], TextStyle::Small);
    Place(t, {0.f, 1.f}, {130, 30}, {164 + c * 134.f, -52});
    t->color = ui::theme::TextSecondary;
  }
  const auto& table = Input::bindings().table();
  controls->bindingTexts.assign(table.size(), {nullptr, nullptr, nullptr});
  for (size_t row = 0; row < table.size(); ++row) {
    float y = -84 - kRowHeight * static_cast<float>(row);
    std::string action(table[row].action);
    Label(section, "Label_" + action, std::string(table[row].label), {0.f, 1.f}, {160, 44}, {0, y});
    for (int slot = 0; slot <= ControlsSettings::kPadSlot; ++slot) {
      ui::Button* b = ui::MakeButton(section, "Bind" + std::to_string(slot) + "_" + action, "", ButtonKind::Secondary);
      Place(b, {0.f, 1.f}, {128, 46}, {164 + slot * 134.f, y});
      auto* label = b->gameObject()->Find("Label")->GetComponent<ui::Text>();
      label->fontSize = 18;
      controls->bindingTexts[row][slot] = label;
      int r = static_cast<int>(row);
      b->onClick.AddListener([controls, r, slot] { controls->StartRebind(r, slot); });
    }
  }
  float bottom = -84 - kRowHeight * static_cast<float>(table.size());
  ui::Button* reset = ui::MakeButton(section, "ResetControlsButton", "RESET KEYS", ButtonKind::Secondary);
  Place(reset, {0.f, 1.f}, {220, 56}, {0, bottom - 6});
  reset->onClick.AddListener([controls] { controls->ResetToDefaults(); });
  ui::Text* message = SC_MAKE(controls, controlsMessageText, ui::MakeText, section, "", TextStyle::Small);
  Place(message, {0.f, 1.f}, {320, 56}, {236, bottom - 6});
  message->color = ui::theme::Danger;
}

}  // namespace

void BuildDesktopSettings(GameObject* root) {
  GameObject* settings = MakeObject(root, "DesktopSettings");
  auto* display = settings->AddComponent<DisplaySettings>();
  auto* controls = settings->AddComponent<ControlsSettings>();
  auto* screenshots = settings->AddComponent<ScreenshotKey>();

  GameObject* canvas = ui::MakeCanvas("SettingsCanvas", kSettingsCanvasOrder, settings)->gameObject();
  SC_MAKE(display, DisplayControlsPanel, ui::MakeBackdrop, canvas);
  GameObject* window = ui::MakePanel(display->DisplayControlsPanel, "DisplayControlsWindow");
  Place(window, {0.5f, 0.5f}, {1180, 680});
  ui::Text* title = ui::MakeText(window, "Title", "SETTINGS", TextStyle::Title);
  Place(title, {0.5f, 1.f}, {600, 60}, {0, -24});
  ui::Button* close = ui::MakeIconButton(window, "CloseSettingsButton", "cross");
  Place(close, {1.f, 1.f}, {64, 64}, {-20, -20});
  close->cancel = true;
  close->onClick.AddListener([display] { display->ClosePanel(); });
  BuildDisplaySection(display, window);
  BuildControlsSection(controls, window);
  display->DisplayControlsPanel->SetActive(false);

  GameObject* notes = ui::MakeCanvas("NoteCanvas", kNoteCanvasOrder, settings)->gameObject();
  ui::Text* note = SC_MAKE(screenshots, screenshotNoteText, ui::MakeText, notes, "", TextStyle::Small);
  Place(note, {0.5f, 0.f}, {1200, 36}, {0, 16});
  note->gameObject()->SetActive(false);
}

}  // namespace sc
