// Headed runs of the real binary under an Xvfb of our own: the ghost of a best run beside the
// car at the start and ahead of it mid-level, and its replay from the level grid
// (ghost_<moment>.png in the working folder, to look at). Skipped where no X server starts.
#include "testkit/process.h"
#include "testkit/xvfb.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the game with `args` and `env` added to this process's environment; its exit status,
// or -1 when it had to be killed after `limit`. Frames are a fixed 1/60 s, so the scripts'
// waits count frames, not how fast software GL draws on a loaded machine.
int RunGame(std::vector<std::string> args, const std::vector<std::string>& env, std::chrono::seconds limit) {
  args.insert(args.begin(), {SC_STUNTCAR_BIN, "--fixed-dt", "0.0166667"});
  pid_t pid = testkit::Spawn(args, env);
  return pid < 0 ? -1 : testkit::WaitFor(pid, limit);
}

// The picture's size and how many colours it has at 4 bits a channel; {0, 0, 0} when unreadable.
struct PictureFacts {
  int w = 0, h = 0;
  size_t colours = 0;
};
PictureFacts Facts(const fs::path& path) {
  PictureFacts f;
  std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(path.string().c_str(), &f.w, &f.h, nullptr, 3),
                                                       stbi_image_free);
  if (!data) return {};
  std::set<int> keys;
  for (int i = 0; i < f.w * f.h; ++i) {
    const unsigned char* p = data.get() + i * 3;
    keys.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
  }
  f.colours = keys.size();
  return f;
}

TEST(GhostHeaded, TheGhostRacesBesideTheCarAndReplaysFromTheGrid) {
  testkit::Xvfb x("1280x720");
  if (!x.ok()) GTEST_SKIP() << "no X server: " << x.whyNot();
  fs::path data = fs::temp_directory_path() / ("sc-ghost-headed-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  auto shot = [](const std::string& moment) { return fs::current_path() / ("ghost_" + moment + ".png"); };
  const std::vector<std::string> moments = {"start", "mid", "replay", "replay_paused"};
  for (const auto& m : moments) fs::remove(shot(m));
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(data / name) << text;
    return (data / name).string();
  };

  // The best run, headless: the autopilot's own pace on the first level.
  ASSERT_EQ(RunGame({"--headless", "--mission", "0", "--autopilot", "--data-dir", data.string(), "--script",
                     write("best.txt", "wait-until log \"ghost: saved\" timeout 120\nquit\n")},
                    {}, 120s),
            0)
      << "no best run; the log is in " << data;
  ASSERT_TRUE(fs::exists(data / "ghost_0.bin"));

  std::vector<std::string> env = x.Environment();
  env.push_back("SDL_AUDIODRIVER=dummy");
  // The next run in a window: the ghost on the car during the countdown, then ahead of it
  // while the handbrake holds the car back.
  // A first run in a window asks for the ad consent first.
  std::string race = "wait-until visible ConsentForm timeout 30\ntap ConsentForm/Window/ConsentAccept\n"
                     "wait-until visible Ghost timeout 60\nwait-until visible levelStartCountdownImage timeout 60\n"
                     "wait 1\nexpect position Ghost near 0 0 -4 within 1\nscreenshot " + shot("start").string() + "\n"
                     "press handbrake\nwait-until visible MainPanel timeout 60\nwait 4\n"
                     "expect not position Ghost near 0 0 -4 within 8\nscreenshot " + shot("mid").string() + "\nquit\n";
  ASSERT_EQ(RunGame({"--mission", "0", "--autopilot", "--data-dir", data.string(), "--script", write("race.txt", race)},
                    env, 240s),
            0)
      << "the race failed; the log is in " << data;

  // From the menu, once the privacy policy is accepted: the first level's replay button, a look, a pause, and the way out.
  std::string replay =
      "wait-until visible PrivacyPanel timeout 30\nwait 0.5\ntap PrivacyAcceptButton\n"
      "wait-until visible Panel timeout 30\ntap LevelsButton\nwait-real 0.5\n"
      "expect visible Level1/BestTimeText\ntap Level1/ReplayButton\n"
      "wait-until visible ReplayPanel timeout 60\nwait 4\nscreenshot " + shot("replay").string() + "\n"
      "tap ReplayPanel/PauseButton\nwait-real 0.6\nexpect visible PausePanel\nexpect timescale == 0\n"
      "screenshot " + shot("replay_paused").string() + "\n"
      "tap PausePanel/Window/ResumeButton\nwait 1\ntap ReplayPanel/LeaveButton\n"
      "wait-until visible AdClose timeout 30\ntap AdClose\n"
      "wait-until active-scene 2 timeout 60\nquit\n";
  ASSERT_EQ(RunGame({"--data-dir", data.string(), "--script", write("replay.txt", replay)}, env, 240s), 0)
      << "the replay failed; the log is in " << data;

  for (const auto& m : moments) {
    SCOPED_TRACE(m);
    PictureFacts f = Facts(shot(m));
    EXPECT_EQ(f.w, 1280);
    EXPECT_EQ(f.h, 720);
    EXPECT_GT(f.colours, 40u) << "a course under the sky, not a blank frame";
  }
  fs::remove_all(data);
}

}  // namespace
}  // namespace sc
