#pragma once
// F12 writes a picture of the screen to the player's pictures folder (XDG_PICTURES_DIR, else
// ~/Pictures, else the data dir) as stuntcar-YYYYMMDD-HHMMSS.png, and names the file in a note
// on screen for a few seconds. Windowed runs only: headless runs draw nothing.
#include "platform/core/object.h"

#include <ctime>
#include <filesystem>

namespace sc::ui {
class Text;
}  // namespace sc::ui

namespace sc {

class ScreenshotKey : public Component {
 public:
  static constexpr float kNoteSeconds = 3.f;
  GameObject* screenshotNote = nullptr;  // the note's backing, shown and hidden with it
  ui::Text* screenshotNoteText = nullptr;

  void Update() override;
  static std::filesystem::path PicturesDir();
  // stuntcar-YYYYMMDD-HHMMSS.png in dir, or -2, -3... before .png when that name is taken, so
  // two pictures in one second both stay.
  static std::filesystem::path FileFor(const std::filesystem::path& dir, std::time_t when);

 private:
  float noteLeft_ = 0;
};

}  // namespace sc
