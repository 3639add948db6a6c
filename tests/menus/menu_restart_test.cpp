// The real binary started twice on one data dir, as a player quitting and coming back: the
// privacy consent is asked once, and the volumes and the steering mode chosen in the settings
// come back with the next start.
#include "testkit/testkit.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace sc {
namespace {

namespace fs = std::filesystem;

class MenuRestart : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir / "save"); }

  // Runs one headless start with `script` on the shared save; returns the exit code, with the
  // game's output in `output` for the failure message.
  int Start(const std::string& name, const std::string& script) {
    fs::path file = dir / (name + ".txt");
    std::ofstream(file) << script;
    fs::path out = dir / (name + ".log");
    int status = std::system(fmt::format("{} --headless --data-dir {} --script {} > {} 2>&1", SC_STUNTCAR_BIN,
                                         (dir / "save").string(), file.string(), out.string())
                                 .c_str());
    std::ifstream in(out);
    output = {std::istreambuf_iterator<char>(in), {}};
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  testkit::TempDir temp;
  fs::path dir = temp.path();
  std::string output;
};

TEST_F(MenuRestart, TheConsentIsAskedOnceAndTheSettingsComeBack) {
  ASSERT_EQ(Start("first", R"(wait-until visible PrivacyPanel timeout 20
expect hidden Panel
expect hidden TopRightPanel
expect hidden StoreButton
expect hidden MoreGamesButton
wait 0.5
tap PrivacyAcceptButton
expect pref int privacyPolicy == 1
expect visible Panel
expect visible TopRightPanel
expect visible StoreButton
tap SettingsButton
wait 0.5
tap MusicSlider at 0.25 0.5
tap SFXSlider at 0.75 0.5
tap TiltToggle
expect pref int mobileController == 1
expect pref float MusicVolume < 0.4
expect pref float SFXVolume > 0.6
quit
)"),
            0)
      << output;

  ASSERT_EQ(Start("second", R"(wait-until visible Panel timeout 20
expect hidden PrivacyPanel
expect visible TopRightPanel
expect visible StoreButton
expect pref float MusicVolume < 0.4
expect pref float SFXVolume > 0.6
expect pref float SFXVolume < 0.9
tap SettingsButton
wait 0.5
expect visible TiltToggle/Box/Checkmark
expect hidden ButtonToggle/Box/Checkmark
expect hidden SteeringToggle/Box/Checkmark
expect pref int mobileController == 1
quit
)"),
            0)
      << output;
}

}  // namespace
}  // namespace sc
