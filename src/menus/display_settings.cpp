/*
 * Connects the display controls to the preferences, the window and the renderer. The change
 * handlers store the new value and then apply it if a window or renderer exists, while ApplyStored
 * pushes stored values the other way. Update compares the controls with the window and calls
 * ShowValues when something changed outside the panel.
 */
#include "menus/display_settings.h"

#include "platform/prefs/prefs.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace sc {

bool DisplaySettings::Fullscreen() { return PreferenceStore::GetInt("displayFullscreen", 0) == 1; }
bool DisplaySettings::Vsync() { return PreferenceStore::GetInt("displayVsync", 1) == 1; }

glm::ivec2 DisplaySettings::WindowSize() {
  glm::ivec2 size{PreferenceStore::GetInt("displayWidth", 0), PreferenceStore::GetInt("displayHeight", 0)};
  // An unusable or absent size comes back as 0 x 0, which callers recognise by x > 0 failing. One
  // bad side rejects both.
  if (size.x < Window::kMinimumSize.x || size.y < Window::kMinimumSize.y || size.x > 16384 || size.y > 16384) return {};
  return size;
}

std::optional<float> DisplaySettings::StoredRenderScale() {
  if (!PreferenceStore::HasKey("renderScale")) return std::nullopt;
  float scale = PreferenceStore::GetFloat("renderScale", 1.f);
  // clamp would let NaN through, so non-finite values are treated as not stored.
  if (!std::isfinite(scale)) return std::nullopt;
  return std::clamp(scale, RenderSystem::kMinRenderScale, 1.f);
}

float DisplaySettings::RenderScale() {
  // The renderer's current scale wins over the stored one, as the two can differ when none was
  // stored or it was not applied.
  if (RenderSystem* r = RenderSystem::current()) return r->renderScale();
  return StoredRenderScale().value_or(1.f);
}

void DisplaySettings::ApplyStored(bool withWindowSize, bool withRenderScale) {
  if (Window* w = Window::current()) {
    if (glm::ivec2 size = WindowSize(); withWindowSize && size.x > 0) w->SetSizeInPoints(size);
    w->SetVsync(Vsync());
    // Switches just on a difference, sparing the window a needless mode change.
    if (Fullscreen() != w->fullscreen()) w->SetFullscreen(Fullscreen());
  }
  // None stored: the renderer keeps the scale it measured at start.
  std::optional<float> scale = StoredRenderScale();
  if (RenderSystem* r = RenderSystem::current(); r && scale && withRenderScale) r->SetRenderScale(*scale);
}

void DisplaySettings::RememberFullscreen() {
  Window* w = Window::current();
  // Catches a mode changed by other means than the toggle, and writes nothing when the stored
  // value already agrees.
  if (w && w->fullscreen() != Fullscreen()) PreferenceStore::SetInt("displayFullscreen", w->fullscreen() ? 1 : 0);
}

glm::ivec2 DisplaySettings::ShownSize() {
  Window* w = Window::current();
  // In fullscreen the window's own size is not the one being chosen, so the stored size is shown,
  // or the second listed one if none is stored.
  if (w && !w->fullscreen()) return w->sizeInPoints();
  glm::ivec2 stored = WindowSize();
  return stored.x > 0 ? stored : kWindowSizes[1];
}

void DisplaySettings::Update() {
  Window* w = Window::current();
  if (w && ((fullscreenToggle && fullscreenToggle->isOn() != w->fullscreen()) || ShownSize() != shownSize_))
    ShowValues();
}

void DisplaySettings::FullscreenToggleChanged(bool on) {
  PreferenceStore::SetInt("displayFullscreen", on ? 1 : 0);
  if (Window* w = Window::current()) w->SetFullscreen(on);
}

void DisplaySettings::VsyncToggleChanged(bool on) {
  PreferenceStore::SetInt("displayVsync", on ? 1 : 0);
  if (Window* w = Window::current()) w->SetVsync(on);
}

void DisplaySettings::NextWindowSize(int step) {
  glm::ivec2 now = ShownSize();
  // The nearest listed size, then a step from it.
  int at = 0;
  for (int i = 0; i < static_cast<int>(kWindowSizes.size()); ++i)
    if (std::abs(kWindowSizes[i].x - now.x) < std::abs(kWindowSizes[at].x - now.x)) at = i;
  // The clamp holds at the ends of the list: a step of 1 from the last size stays there.
  glm::ivec2 next = kWindowSizes[std::clamp(at + step, 0, static_cast<int>(kWindowSizes.size()) - 1)];
  {
    // Width and height are committed together, so a new width can't end up stored beside an old
    // height.
    PreferenceStore::Transaction t;
    PreferenceStore::SetInt("displayWidth", next.x);
    PreferenceStore::SetInt("displayHeight", next.y);
    t.Commit();
  }
  if (Window* w = Window::current()) w->SetSizeInPoints(next);
  ShowValues();
}

void DisplaySettings::RenderScaleSliderChanged(float scale) {
  // Snaps to the grid first and clamps after, so rounding can't leave the range. With a grid of
  // 20, 0.63 becomes 12.6, then 13, then 0.65.
  scale = std::clamp(std::round(scale * AdaptiveScale::kGrid) / AdaptiveScale::kGrid, RenderSystem::kMinRenderScale, 1.f);
  PreferenceStore::SetFloat("renderScale", scale);
  if (RenderSystem* r = RenderSystem::current()) r->SetRenderScale(scale);
  // Puts the snapped value back on the slider, which may still stand between two grid steps.
  ShowValues();
}

void DisplaySettings::ShowValues() {
  // What the window shows, which is what is stored unless the switch failed.
  if (fullscreenToggle) fullscreenToggle->SetIsOnWithoutNotify(Window::current() ? Window::current()->fullscreen() : Fullscreen());
  // The WithoutNotify setters keep a refresh from calling the change handlers, which would store
  // and apply the values again.
  if (vsyncToggle) vsyncToggle->SetIsOnWithoutNotify(Vsync());
  if (renderScaleSlider) renderScaleSlider->SetValueWithoutNotify(RenderScale());
  // Rounded because a plain cast would cut 64.9999 to 64.
  if (renderScaleText) renderScaleText->SetText(fmt::format("{} %", static_cast<int>(std::lround(RenderScale() * 100))));
  // Kept for Update, which redraws when the size shown no longer equals it.
  shownSize_ = ShownSize();
  if (windowSizeText) windowSizeText->SetText(fmt::format("{} x {}", shownSize_.x, shownSize_.y));
}

}  // namespace sc
