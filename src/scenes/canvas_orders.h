#pragma once
// Which canvas draws over which (higher over lower): the mission's touch controls, its panels,
// its store, settings and more-games overlays, the persistent corner panels, the loading
// screen, the screenshot note, then the pop-up over everything.
namespace sc {
inline constexpr int kTouchControlsCanvasOrder = 9;
inline constexpr int kGameplayCanvasOrder = 10;
inline constexpr int kStoreCanvasOrder = 15;
inline constexpr int kSettingsCanvasOrder = 16;
inline constexpr int kMoreGamesCanvasOrder = 17;
inline constexpr int kCornerCanvasOrder = 20;
inline constexpr int kLoadingCanvasOrder = 100;
inline constexpr int kNoteCanvasOrder = 150;
inline constexpr int kPopupCanvasOrder = 200;
}  // namespace sc
