// The game's flow: cold start to the menu's first interactive frame (the real binary, spawned),
// the loading work of non-delayed switches menu -> mission -> menu on the game's own scenes,
// and the memory after many switches against after one.
//   bench_flow                                  (headless only)
//   DISPLAY=:N LIBGL_ALWAYS_SOFTWARE=1 bench_flow  (adds the windowed cold start)
#include "art/game_art.h"
#include "median.h"
#include "flow/loading_manager.h"
#include "menus/main_menu.h"
#include "platform/audio/source/audio_clip.h"
#include "platform/audio/source/audio_system.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/event_system.h"
#include "scenes/scenes.h"
#include "state/catalogue.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const sc::art::GameArt kGameArt;  // the game's pictures and sounds, registered for the run

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Wall time of one run of the binary up to the frame in which the menu's panel is shown.
double ColdStart(bool headless, bool& ok) {
  fs::path dir = fs::temp_directory_path() / "sc_bench_flow_start";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path script = dir / "menu.txt";
  // A returning player, who answered the privacy form that covers the menu on a first start.
  std::ofstream(script) << "set-pref int privacyPolicy 1\nwait-until visible Panel timeout 60\nquit\n";
  std::vector<std::string> args = {SC_STUNTCAR_BIN, "--data-dir", dir.string(), "--script", script.string(),
                                   "--log-level", "off"};
  if (headless) args.push_back("--headless");
  else args.insert(args.end(), {"--fixed-dt", "0.0166666667"});
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return Seconds(start);
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == field) {
      in >> value;
      return value;
    }
    in.ignore(1 << 12, '\n');
  }
  return -1;
}

// The game's scenes on a headless engine, as the binary sets them up, started up to the menu.
class Game {
 public:
  Game() {
    dir_ = fs::temp_directory_path() / "sc_bench_flow_switch";
    fs::remove_all(dir_);
    sc::Log::SetLevel(sc::Log::Level::Off);
    sc::PreferenceStore::Open(dir_);
    sc::PhysicsSystem::Get();
    engine_.AddSystem<sc::AudioSystem>(false);
    engine_.AddSystem<sc::ui::EventSystem>();
    sc::AudioClips::Preload();
    while (!sc::AudioClips::ready()) usleep(1000);  // the clips stay for the run: not a switch's memory
    sc::SceneLoader::LoadSceneNow(sc::RegisterScenes());
    Until([] { return sc::MainMenu::Instance && !Switching(); });
  }
  ~Game() { sc::PreferenceStore::Close(); }

  // Frames until the switch and its loading screen are over; returns how many.
  int Switch(sc::SceneIndexes target) {
    sc::LoadingManager::Instance->LoadScene(target, false, false, false);
    return Until([] { return !Switching(); });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Frame(1.0 / 60.0);
  }
  sc::Engine& engine() { return engine_; }

 private:
  static bool Switching() {
    return sc::LoadingManager::Instance->switching() || sc::SceneLoader::GetSceneByBuildIndex(0);
  }
  template <class F> int Until(F done) {
    int frames = 0;
    while (!done() && frames < 100000) {
      engine_.Frame(1.0 / 60.0);
      ++frames;
    }
    return frames;
  }
  fs::path dir_;
  sc::Engine engine_;
};

}  // namespace

int main() {
  bool ok = true;
  std::vector<double> cold;
  for (int i = 0; i < 10; ++i) cold.push_back(ColdStart(true, ok));
  std::printf("cold start to the menu, headless:  median %.1f ms of 10%s\n", Median(cold) * 1e3, ok ? "" : " (a run failed)");
  if (std::getenv("DISPLAY")) {
    ok = true;
    cold.clear();
    for (int i = 0; i < 10; ++i) cold.push_back(ColdStart(false, ok));
    std::printf("cold start to the menu, windowed:  median %.1f ms of 10%s\n", Median(cold) * 1e3, ok ? "" : " (a run failed)");
  }

  // One round trip menu -> mission -> menu, then 49 more; the medians are over all 50.
  Game game;
  std::vector<double> toMission, toMenu;
  int missionFrames = 0, menuFrames = 0;
  long peakAfterOne = 0, rssAfterOne = 0;
  size_t componentsAfterOne = 0;
  for (int i = 0; i < 50; ++i) {
    auto start = Clock::now();
    missionFrames = game.Switch(sc::SceneIndexes::Gameplay);
    toMission.push_back(Seconds(start));
    game.Frames(30);  // the mission starts its countdown
    start = Clock::now();
    menuFrames = game.Switch(sc::SceneIndexes::Main_Menu);
    toMenu.push_back(Seconds(start));
    game.Frames(30);
    if (i == 0) {
      peakAfterOne = StatusKb("VmHWM:");
      rssAfterOne = StatusKb("VmRSS:");
      componentsAfterOne = game.engine().liveComponentCount();
    }
  }
  std::printf("switch menu -> mission (level 1):  median %.2f ms over %d frames, of 50\n", Median(toMission) * 1e3,
              missionFrames);
  std::printf("switch mission -> menu:            median %.2f ms over %d frames, of 50\n", Median(toMenu) * 1e3,
              menuFrames);
  long peakAfter50 = StatusKb("VmHWM:"), rssAfter50 = StatusKb("VmRSS:");
  std::printf("after 1 round trip:   peak RSS %.1f MB, RSS %.1f MB, %zu live components\n", peakAfterOne / 1024.0,
              rssAfterOne / 1024.0, componentsAfterOne);
  std::printf("after 50 round trips: peak RSS %.1f MB, RSS %.1f MB, %zu live components; peak ratio %.3f\n",
              peakAfter50 / 1024.0, rssAfter50 / 1024.0, game.engine().liveComponentCount(),
              double(peakAfter50) / double(peakAfterOne));
}
