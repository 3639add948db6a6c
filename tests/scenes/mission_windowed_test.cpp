// One short mission in a real window (an Xvfb of our own, Mesa's software GL): the countdown,
// a few seconds of driving, the pause panel by Esc and back by its button, through the real
// binary and a scenario script. It is the windowed run the sanitizer build plays, so its name
// stays clear of the slower headed tests it leaves out. Skipped where no X server can start.
#include "testkit/process.h"
#include "testkit/testkit.h"
#include "testkit/xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace sc {
namespace {

using namespace std::chrono_literals;

TEST(WindowedMission, CountdownDrivingAndThePausePanelInAWindow) {
  testkit::Xvfb x;
  if (!x.ok()) GTEST_SKIP() << "no X server: " << x.whyNot();
  testkit::TempDir tmp;
  const auto shot = tmp / "paused.png";
  const auto script = tmp / "mission.txt";
  // A first windowed run asks for the ad consent before anything else. A bare X server has no
  // window manager to give the window the focus, and a drive away from it starts paused.
  std::ofstream(script) << "wait-until visible ConsentForm timeout 30\n"
                           "tap ConsentForm/Window/ConsentAccept\n"
                           "window focus-gained\n"
                           "wait-until text levelTimerText == \"1:29\" timeout 30\n"
                           "press throttle\n"
                           "wait 1\n"
                           "release throttle\n"
                           "press pause\n"
                           "wait-frames 2\n"
                           "release pause\n"
                           "wait-until visible PausePanel timeout 5\n"
                           "expect timescale == 0\n"
                           "screenshot " + shot.string() + "\n"
                           "tap ResumeButton\n"
                           "wait-until hidden PausePanel timeout 5\n"
                           "expect timescale == 1\n";
  std::vector<std::string> env = x.Environment();
  env.push_back("SDL_AUDIODRIVER=dummy");
  const auto output = tmp / "output.txt";
  // A fixed frame time, so the script's waits don't depend on how fast software GL draws.
  pid_t game = testkit::Spawn({SC_STUNTCAR_BIN, "--mission", "0", "--levels-dir", std::string(SC_TESTS_DIR) + "/levels",
                               "--fixed-dt", "0.0166667", "--log-level", "error", "--data-dir", (tmp / "data").string(),
                               "--script", script.string()},
                              env, output);
  ASSERT_GT(game, 0);
  int status = testkit::WaitFor(game, 240s);
  std::ifstream in(output);
  std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(status, 0) << text;
  EXPECT_TRUE(std::filesystem::exists(shot)) << "the paused frame was not drawn";
}

}  // namespace
}  // namespace sc
