// Where F12's pictures go and what they are called.
#include "flow/screenshot_key.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "testkit/testkit.h"

namespace sc {
namespace {
namespace fs = std::filesystem;

TEST(ScreenshotKey, TwoPicturesInOneSecondGetTwoNames) {
  testkit::TempDir dir;
  const std::time_t when = 1700000000;
  fs::path first = ScreenshotKey::FileFor(dir.path(), when);
  ASSERT_EQ(first.parent_path(), dir.path());
  ASSERT_TRUE(std::regex_match(first.filename().string(), std::regex(R"(stuntcar-\d{8}-\d{6}\.png)"))) << first;
  const std::string stem = first.stem().string();
  std::ofstream(first) << "png";
  fs::path second = ScreenshotKey::FileFor(dir.path(), when);
  EXPECT_EQ(second, dir / (stem + "-2.png"));
  std::ofstream(second) << "png";
  // A link left there (even one to nothing) is taken too: writing through it would land elsewhere.
  fs::create_symlink(dir / "gone.png", dir / (stem + "-3.png"));
  EXPECT_EQ(ScreenshotKey::FileFor(dir.path(), when), dir / (stem + "-4.png"));
  EXPECT_EQ(ScreenshotKey::FileFor(dir.path(), when + 1).filename().string().find(stem), std::string::npos);
}

TEST(ScreenshotKey, PicturesFolderIgnoresARelativeXdgConfigHome) {
  testkit::TempDir home;
  fs::create_directories(home / ".config");
  fs::create_directories(home / "Shots");
  fs::create_directories(home / "Wrong");
  std::ofstream(home / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Shots\"\n";
  // A relative XDG_CONFIG_HOME would be read from wherever the game was started.
  fs::create_directories(home / "cwd/rel");
  std::ofstream(home / "cwd/rel/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Wrong\"\n";
  fs::path was = fs::current_path();
  fs::current_path(home / "cwd");
  testkit::ScopedEnv homeEnv("HOME", home.path().c_str());
  for (const char* config : {"rel", "", static_cast<const char*>(nullptr)}) {
    testkit::ScopedEnv xdg("XDG_CONFIG_HOME", config);
    EXPECT_EQ(ScreenshotKey::PicturesDir(), home / "Shots") << (config ? config : "(unset)");
  }
  testkit::ScopedEnv xdg("XDG_CONFIG_HOME", (home / "cwd/rel").c_str());
  EXPECT_EQ(ScreenshotKey::PicturesDir(), home / "Wrong");
  fs::current_path(was);
}

}  // namespace
}  // namespace sc
