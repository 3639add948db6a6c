// Headed runs of the real binary under an Xvfb of our own, driven by key and window events
// through SDL's own queue: the settings panel's display and controls tabs in the menu and in a
// mission (screenshots settings_display.png, settings_controls.png, settings_waiting.png and
// mission_settings_*.png in the working folder, to look at), F11 and Alt+Enter switching
// fullscreen, --window-size over a stored size, a rebound key that then drives the car, and
// the pause panel opening when the window loses focus. Skipped where no X server can be started.
#include "testkit/process.h"
#include "testkit/picture.h"
#include "testkit/xvfb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs `argv` with `env` added to this process's environment and returns its exit status, or
// -1 when it had to be killed after `limit`.
int RunGame(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::chrono::seconds limit) {
  pid_t pid = testkit::Spawn(argv, env);
  return pid < 0 ? -1 : testkit::WaitFor(pid, limit);
}

using testkit::Picture;

TEST(DesktopHeaded, SettingsFullscreenRebindWindowSizeAndFocusLoss) {
  testkit::Xvfb x;
  if (!x.ok()) GTEST_SKIP() << "no X server: " << x.whyNot();
  fs::path data = fs::temp_directory_path() / ("sc-desktop-headed-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  const fs::path display = fs::current_path() / "settings_display.png";
  const fs::path controls = fs::current_path() / "settings_controls.png";
  const fs::path waiting = fs::current_path() / "settings_waiting.png";
  const fs::path missionDisplay = fs::current_path() / "mission_settings_display.png";
  const fs::path missionControls = fs::current_path() / "mission_settings_controls.png";
  for (const fs::path& p : {display, controls, waiting, missionDisplay, missionControls}) fs::remove(p);
  std::vector<std::string> env = x.Environment();
  env.push_back("SDL_AUDIODRIVER=dummy");

  // A stored window size, and --window-size on the command line: the command line wins. A step
  // down from the size shown is stored for the next run.
  std::ofstream menu(data / "menu.txt");
  menu << "set-pref int displayWidth 1600\nset-pref int displayHeight 900\n"
       << "wait-until visible ConsentForm timeout 20\ntap ConsentForm/Window/ConsentAccept\n"
       << "wait-until visible PrivacyAcceptButton timeout 30\nwait-until not visible ConsentForm timeout 5\n"
       << "wait-real 0.5\ntap PrivacyAcceptButton\n"
       << "tap SettingsButton\nwait-until visible SettingsPanel timeout 5\ntap DisplayTab\nwait-real 0.5\n"
       << "screenshot " << display << "\n"
       << "expect text windowSizeText == \"1280 x 720\"\n"
       << "expect not fullscreen\n"
       << "key-down F11\nwait-frames 3\nkey-up F11\nwait-until fullscreen timeout 5\n"
       << "expect pref int displayFullscreen == 1\nwait-frames 2\nexpect visible fullscreenToggle/Box/Checkmark\n"
       << "key-down \"Left Alt\"\nkey-down Return\nwait-frames 3\nkey-up Return\nkey-up \"Left Alt\"\n"
       << "wait-until not fullscreen timeout 5\nexpect pref int displayFullscreen == 0\nwait-frames 2\n"
       << "expect hidden fullscreenToggle/Box/Checkmark\n"
       << "tap ControlsTab\nwait-real 0.3\nscreenshot " << controls << "\n"
       << "tap Bind0_throttle\nwait-real 0.3\nscreenshot " << waiting << "\n"
       << "key-down I\nwait-frames 3\nkey-up I\nexpect text Bind0_throttle/Label == \"I\"\n"
       << "tap DisplayTab\ntap SmallerWindowButton\nexpect pref int displayWidth == 1024\n"
       << "wait-until text windowSizeText == \"1024 x 576\" timeout 5\n";
  menu.close();
  ASSERT_EQ(RunGame({SC_STUNTCAR_BIN, "--script", (data / "menu.txt").string(), "--data-dir", data.string(),
                     "--window-size", "1280x720"},
                    env, 120s),
            0)
      << "the menu run failed; its log is in " << data;

  // No size on the command line: the stored one. W does nothing and the stored I drives (a loaded
  // machine's long frames may drop physics steps, so the car is given time). The mission's pause
  // panel has the same settings; losing focus pauses it and the clock stops.
  std::ofstream mission(data / "mission.txt");
  mission << "wait-until text levelTimerText == \"1:29\" timeout 60\n"
          << "key-down W\nwait 1\nkey-up W\nexpect position car_0 near 0 0 -4 within 0.3\n"
          << "key-down I\nwait-until not position car_0 near 0 0 -4 within 2 timeout 20\nkey-up I\n"
          << "tap PauseButton\nwait-until visible PauseSettingsButton timeout 5\nwait-real 0.5\n"
          << "tap PauseSettingsButton\nwait-until visible SettingsPanel timeout 5\ntap DisplayTab\nwait-real 0.5\n"
          << "expect text windowSizeText == \"1024 x 576\"\n"
          << "screenshot " << missionDisplay << "\n"
          << "tap ControlsTab\nwait-real 0.3\nscreenshot " << missionControls << "\n"
          << "expect text Bind0_throttle/Label == \"I\"\n"
          << "tap SettingsCloseButton\ntap ResumeButton\nwait-until hidden PausePanel timeout 5\n"
          << "window focus-lost\nwait-until visible PausePanel timeout 5\nexpect timescale == 0\n"
          << "wait-real 2\nexpect timescale == 0\nexpect visible PausePanel\n";
  mission.close();
  ASSERT_EQ(RunGame({SC_STUNTCAR_BIN, "--mission", "0", "--levels-dir", std::string(SC_TESTS_DIR) + "/levels", "--script",
                     (data / "mission.txt").string(), "--data-dir", data.string()},
                    env, 180s),
            0)
      << "the mission run failed; its log is in " << data;

  for (const fs::path& p : {display, controls, waiting, missionDisplay, missionControls}) {
    Picture img(p);
    ASSERT_TRUE(img.data) << p;
    EXPECT_EQ(img.w, p.filename().string().starts_with("mission") ? 1024 : 1280) << p;
    EXPECT_GT(img.Colours(), 60u) << p;
  }
  fs::remove_all(data);
}

// The render scale: --render-scale over a stored one, the stored one over the measured default,
// and the Display tab shows the scale the world is drawn at.
TEST(DesktopHeaded, RenderScaleFromCommandLineElseStored) {
  testkit::Xvfb x;
  if (!x.ok()) GTEST_SKIP() << "no X server: " << x.whyNot();
  fs::path data = fs::temp_directory_path() / ("sc-render-scale-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  std::vector<std::string> env = x.Environment();
  env.push_back("SDL_AUDIODRIVER=dummy");

  std::ofstream menu(data / "menu.txt");
  menu << "wait-until visible ConsentForm timeout 20\ntap ConsentForm/Window/ConsentAccept\n"
       << "wait-until visible PrivacyAcceptButton timeout 30\nwait-until not visible ConsentForm timeout 5\n"
       << "wait-real 0.5\ntap PrivacyAcceptButton\n"
       << "tap SettingsButton\nwait-until visible SettingsPanel timeout 5\ntap DisplayTab\nwait-real 0.3\n"
       << "expect text renderScaleText == \"60 %\"\nset-pref float renderScale 0.8\n";
  menu.close();
  ASSERT_EQ(RunGame({SC_STUNTCAR_BIN, "--script", (data / "menu.txt").string(), "--data-dir", data.string(),
                     "--render-scale", "0.6"},
                    env, 120s),
            0)
      << "the menu run failed; its log is in " << data;

  auto shownInMission = [&](const std::string& shown, std::vector<std::string> extra) {
    std::ofstream script(data / "mission.txt");
    script << "wait-until visible PauseButton timeout 60\ntap PauseButton\n"
           << "wait-until visible PauseSettingsButton timeout 5\ntap PauseSettingsButton\n"
           << "wait-until visible SettingsPanel timeout 5\ntap DisplayTab\nwait-real 0.3\n"
           << "expect text renderScaleText == \"" << shown << "\"\n";
    script.close();
    std::vector<std::string> argv{SC_STUNTCAR_BIN, "--mission", "0", "--levels-dir", std::string(SC_TESTS_DIR) + "/levels",
                                  "--script", (data / "mission.txt").string(), "--data-dir", data.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return RunGame(argv, env, 120s);
  };
  EXPECT_EQ(shownInMission("80 %", {}), 0) << "the stored scale, not the measured one; log in " << data;
  EXPECT_EQ(shownInMission("70 %", {"--render-scale", "0.7"}), 0) << "the command line over the stored; log in " << data;
  fs::remove_all(data);
}

}  // namespace
}  // namespace sc
