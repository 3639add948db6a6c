/*
 * Saves the screen to a dated file on F12 and tells the player where it went. Update picks the
 * folder, then a free name, then writes, and the note reports success or failure. The folder is
 * looked up afresh for each picture.
 */
#include "flow/screenshot_key.h"

#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/files/files.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/theme.h"

#include <SDL.h>
#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace sc {
namespace fs = std::filesystem;
namespace {

// XDG_PICTURES_DIR as user-dirs.dirs writes it: XDG_PICTURES_DIR="$HOME/Pictures".
fs::path FromUserDirs(const fs::path& home) {
  files::FileError error;
  // A file that can't be read counts as empty, so the loop finds nothing and the caller tries the
  // next folder.
  std::istringstream in(files::ReadRegular(Device::ConfigHome() / "user-dirs.dirs", 1 << 20, error).value_or(""));
  std::string line;
  while (std::getline(in, line)) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    if (!line.starts_with(kKey) || line.back() != '"') continue;
    std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
    // Position 6 skips the slash too: "$HOME/Pictures" gives "Pictures". With the slash left on,
    // the path would be absolute and joining it would discard home.
    if (value.starts_with("$HOME")) return home / value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
    if (value.starts_with("/")) return value;
  }
  return {};
}

}  // namespace

fs::path ScreenshotKey::PicturesDir() {
  std::error_code ec;
  const char* home = std::getenv("HOME");
  if (home && *home) {
    for (const fs::path& dir : {FromUserDirs(home), fs::path(home) / "Pictures"})
      if (!dir.empty() && fs::is_directory(dir, ec)) return dir;
  }
  return PreferenceStore::DataDir();
}

fs::path ScreenshotKey::FileFor(const fs::path& dir, std::time_t when) {
  std::string stem = fmt::format("stuntcar-{:%Y%m%d-%H%M%S}", fmt::localtime(when));
  fs::path file = dir / (stem + ".png");
  std::error_code ec;
  // symlink_status looks at the link itself, so a link to a missing file also counts as taken.
  for (int n = 2; fs::exists(fs::symlink_status(file, ec)); ++n) file = dir / fmt::format("{}-{}.png", stem, n);
  return file;
}

void ScreenshotKey::Update() {
  // The countdown runs in unscaled time, so the note goes away even while the game stands still.
  if (noteLeft_ > 0 && (noteLeft_ -= Time::unscaledDeltaTime()) <= 0 && screenshotNote) screenshotNote->SetActive(false);
  RenderSystem* renderer = RenderSystem::current();
  if (!renderer || Input::keyPressedThisFrame() != SDL_SCANCODE_F12) return;
  fs::path file = FileFor(PicturesDir(), std::time(nullptr));
  bool written = renderer->Screenshot(file);
  if (written) Log::Info("screenshot: {}", file.string());
  if (!screenshotNote || !screenshotNoteText) return;
  screenshotNoteText->SetText(written ? "Screenshot saved: " + file.string() : "No screenshot: " + file.parent_path().string() + " can't be written");
  screenshotNoteText->color = written ? ui::theme::Text : ui::theme::Danger;
  screenshotNote->SetActive(true);
  noteLeft_ = kNoteSeconds;
}

}  // namespace sc
