// Headed run of the real binary through the menu under an Xvfb of our own, at three window
// sizes: a screenshot of each panel (menu_<size>_<panel>.png in the working folder, to look
// at), checked for tolerant facts only. Skipped where no X server can be started.
#include "testkit/process.h"
#include "testkit/picture.h"
#include "testkit/xvfb.h"

#include <gtest/gtest.h>


#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace sc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs `argv` with `env` added to this process's environment and returns its exit status, or
// -1 when it had to be killed after `limit`. Frames are a fixed 1/60 s, so the scripts' waits
// count frames, not how fast software GL draws on a loaded machine.
int RunGame(std::vector<std::string> argv, const std::vector<std::string>& env, std::chrono::seconds limit) {
  argv.insert(argv.begin() + 1, {"--fixed-dt", "0.0166667"});
  pid_t pid = testkit::Spawn(argv, env);
  return pid < 0 ? -1 : testkit::WaitFor(pid, limit);
}

using testkit::Picture;

struct Size {
  int w, h;
  bool everyPanel;  // the reference size shows every panel; the others the grid and garage
};

class MenuHeaded : public ::testing::TestWithParam<Size> {};

TEST_P(MenuHeaded, EveryPanelIsDrawn) {
  const Size size = GetParam();
  const std::string wxh = std::to_string(size.w) + "x" + std::to_string(size.h);
  testkit::Xvfb x(wxh);
  if (!x.ok()) GTEST_SKIP() << "no X server: " << x.whyNot();

  fs::path data = fs::temp_directory_path() / ("sc-menu-headed-" + wxh + "-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  auto shot = [&](const std::string& panel) { return fs::current_path() / ("menu_" + wxh + "_" + panel + ".png"); };
  std::vector<std::string> panels = {"levels", "garage"};
  if (size.everyPanel)
    panels = {"privacy_first_run", "root",  "more_games",     "store", "settings", "privacy",
              "levels",            "garage", "garage_unowned", "quit",  "focus"};
  for (const auto& p : panels) fs::remove(shot(p));

  // The corner buttons go once the garage has been opened, so the panels they and the
  // top-right buttons open come before it.
  std::ofstream script(data / "menu.txt");
  // A first run in a window asks for the ad consent, then for the game's privacy consent.
  script << "wait-until visible ConsentForm timeout 20\ntap ConsentForm/Window/ConsentAccept\n"
         << "wait-until visible PrivacyPanel timeout 20\nwait-real 1\n";
  if (size.everyPanel) script << "screenshot " << shot("privacy_first_run") << "\n";
  script << "tap PrivacyAcceptButton\nwait-until visible Panel timeout 5\nwait-real 0.5\n";
  if (size.everyPanel) {
    script << "screenshot " << shot("root") << "\n";
    for (auto [panel, open, close] : {std::tuple{"more_games", "MoreGamesButton", "MoreGamesCloseButton"},
                                      {"store", "CashButton", "BackButton"},
                                      {"settings", "SettingsButton", "BackButton"},
                                      {"privacy", "PrivacyButton", "PrivacyAcceptButton"}})
      script << "tap " << open << "\nwait-real 0.6\nscreenshot " << shot(panel) << "\ntap " << close
             << "\nwait-until visible Panel timeout 5\n";
  }
  script << "tap LevelsButton\nwait-real 0.5\nscreenshot " << shot("levels") << "\n"
         << "tap Level1\nwait-real 0.5\nscreenshot " << shot("garage") << "\n";
  if (size.everyPanel)
    script << "tap NextButton\nwait-real 0.5\nscreenshot " << shot("garage_unowned") << "\n"
           << "tap BackButton\ntap BackButton\ntap BackButton\nwait-real 0.3\nscreenshot " << shot("quit") << "\n"
           << "tap QuitCancelButton\npress ui_next\nwait-frames 2\nrelease ui_next\nwait-frames 2\n"
           << "screenshot " << shot("focus") << "\n";
  script.close();

  std::vector<std::string> env = x.Environment();
  env.push_back("SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(RunGame({SC_STUNTCAR_BIN, "--window-size", wxh, "--script", (data / "menu.txt").string(), "--data-dir", data.string()},
                env, 240s),
            0)
      << "stuntcar failed; its log is in " << data;

  for (const auto& p : panels) {
    SCOPED_TRACE(p);
    Picture img(shot(p));
    ASSERT_TRUE(img.data) << shot(p);
    EXPECT_EQ(img.w, size.w);
    EXPECT_EQ(img.h, size.h);
    // The first-run consent and the quit question dim the whole screen, corner buttons too.
    if (p != "privacy_first_run" && p != "quit") {
      EXPECT_GT(img.Colours(), 100u) << "the showroom and the panel over it";
    }
    if (p != "quit") {
      EXPECT_GT(img.Orange(), 2000) << "the primary button or the tiles";
    }
  }
  fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuHeaded,
                         ::testing::Values(Size{1280, 720, true}, Size{800, 600, false}, Size{1920, 1080, false}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace
}  // namespace sc
