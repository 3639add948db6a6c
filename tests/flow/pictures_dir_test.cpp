// Where F12 puts its pictures: the user's own setting is read, but never waited on.
#include "flow/screenshot_key.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

namespace sc {
namespace {
namespace fs = std::filesystem;

// Points HOME and XDG_CONFIG_HOME at a temporary folder, then asks for the pictures folder twice:
// with a regular user-dirs.dirs naming Shots, and with a FIFO in its place, which must give
// Pictures.
TEST(PicturesDir, ComesFromUserDirsAndAFifoThereIsNotWaitedOn) {
  testkit::TempDir home;
  fs::create_directories(home / "config");
  fs::create_directories(home / "Shots");
  fs::create_directories(home / "Pictures");
  const char* oldHome = getenv("HOME");
  const char* oldConfig = getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate what getenv returned; the old pointers then serve only as
  // null checks.
  const std::string savedHome = oldHome ? oldHome : "", savedConfig = oldConfig ? oldConfig : "";
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);

  // The temporary stream closes at the semicolon, so the text is on disk before PicturesDir()
  // reads it.
  std::ofstream(home / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Shots\"\n";
  EXPECT_EQ(ScreenshotKey::PicturesDir(), home / "Shots");
  fs::remove(home / "config" / "user-dirs.dirs");
  // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(mkfifo((home / "config" / "user-dirs.dirs").c_str(), 0600), 0);
  EXPECT_EQ(ScreenshotKey::PicturesDir(), home / "Pictures");

  // A variable that was unset is removed again, not left as an empty string.
  oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
  oldConfig ? setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace sc
