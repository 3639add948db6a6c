#pragma once
// The display section of the settings panel: fullscreen, window size, vsync and the render
// scale, stored with the player's other settings. ApplyStored puts them on the window at start;
// F11 and Alt+Enter switch fullscreen in the window itself, RememberFullscreen stores that and
// the section shows it.
//
// Stored: "displayFullscreen" (0/1), "displayWidth" and "displayHeight" (window units; none
// stored: the size the window opened at), "displayVsync" (0/1, default 1), "renderScale" (0.5..1; none
// stored: the renderer's own choice).
#include "platform/core/object.h"

#include <glm/glm.hpp>

#include <array>
#include <optional>

namespace sc::ui {
class Slider;
class Text;
class Toggle;
}  // namespace sc::ui

namespace sc {

class DisplaySettings : public Component {
 public:
  static constexpr std::array<glm::ivec2, 5> kWindowSizes{{{1024, 576}, {1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}}};

  ui::Toggle* fullscreenToggle = nullptr;
  ui::Toggle* vsyncToggle = nullptr;
  ui::Text* windowSizeText = nullptr;
  ui::Slider* renderScaleSlider = nullptr;
  ui::Text* renderScaleText = nullptr;

  void OnEnable() override { ShowValues(); }
  void Update() override;  // keeps up with F11 and Alt+Enter

  void FullscreenToggleChanged(bool on);
  void VsyncToggleChanged(bool on);
  void NextWindowSize(int step);  // +1 larger, -1 smaller, through kWindowSizes
  void RenderScaleSliderChanged(float scale);

  static bool Fullscreen();
  static glm::ivec2 WindowSize();  // (0, 0) when none is stored
  // The windowed size the player sees: the window's own (a --window-size or a drag of its edge
  // may differ from the stored one), or while fullscreen the stored one, else the default.
  static glm::ivec2 ShownSize();
  static bool Vsync();
  // The scale the player chose, if any.
  static std::optional<float> StoredRenderScale();
  // The scale the 3D world is drawn at: the renderer's (chosen, given or measured), else the stored one.
  static float RenderScale();
  // The stored settings on the window and the renderer; the stored window size and render scale
  // only with `withWindowSize` and `withRenderScale` (ones given on the command line win).
  static void ApplyStored(bool withWindowSize, bool withRenderScale);
  // Stores the window's fullscreen flag when F11 or Alt+Enter changed it.
  static void RememberFullscreen();

 private:
  void ShowValues();
  glm::ivec2 shownSize_{0};
};

}  // namespace sc
