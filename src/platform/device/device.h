#pragma once
// The desktop around the game: opening web addresses, asking the game to quit, its folders.
// The opener and the quit request are the current engine's. Main thread only.
#include <filesystem>
#include <string>
#include <string_view>

namespace sc {

class Device {
 public:
  // Hands an http:// or https:// address (printable ASCII, no spaces) to the desktop's
  // opener, started directly with the address as its one argument, never through a shell.
  // Returns false, logged, for any other address or when the opener can't be started.
  // Doesn't wait for the opener; finished ones are reaped on the next call and at the engine's end.
  static bool OpenURL(std::string_view address);
  // "xdg-open" unless changed (--opener, tests).
  static void SetOpener(std::string program);

  // The main loop ends the game once this is set.
  static void Quit();
  static bool QuitRequested();
  static void ResetQuit();

  // The player's configuration folder: $XDG_CONFIG_HOME, else ~/.config (a relative or empty
  // XDG_CONFIG_HOME is ignored, as the XDG base-directory rules say); empty without HOME.
  static std::filesystem::path ConfigHome();
};

}  // namespace sc
