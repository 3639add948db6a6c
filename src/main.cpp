// stuntcar: the game's entry point. Parses the command line, registers the game's scenes
// and hands over to the platform's run loop.
#include "art/game_art.h"
#include "flow/scene_indexes.h"
#include "platform/app/app.h"
#include "platform/core/scene.h"
#include "art/app_icon.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"
#include "platform/resources/resource_store.h"
#include "menus/stored_settings.h"
#include "mission/mission_autopilot.h"
#include "scenes/scenes.h"
#include "state/catalogue.h"
#include "state/game_manager.h"

#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include <filesystem>
#include <climits>
#include <cmath>
#include <cstdio>

// Runs in a fixed order: parse and check the options, find the content, start the app, register
// the scenes, choose the first one, run. A refused command line returns 2, missing content returns
// 1, and a failed Init or the finished run returns the app's own code.
int main(int argc, char** argv) {
  sc::AppOptions opt;
  std::string logLevel = "info";
  std::string scene;
  std::filesystem::path levelsDir;
  std::filesystem::path contentDir;
  // Stays negative unless --mission is given, as that option accepts nothing below 0; the tests
  // further down rely on it.
  int mission = -1;
  std::string windowSize;

  CLI::App cli{"Stunt Car: a car-stunt game", "stuntcar"};
  // A plain finite number in [lo, hi]; NaN, inf and trailing text are refused. Compared in the
  // option's own type, so a float bound such as 0.4f takes "0.4".
  auto between = []<typename T>(T lo, T hi) {
    // CLI11 takes an empty string from a validator as acceptance and any other text as the error
    // to show.
    return CLI::Validator(
        [lo, hi](std::string& v) {
          // stod throws on text with no number in front and on values beyond double's range; both
          // fall through to the message below.
          try {
            size_t used = 0;
            double d = std::stod(v, &used);
            // The length test refuses "5x", where stod reads 5 and stops after one character.
            // isfinite stands before the casts, so NaN and infinity never reach them.
            if (used == v.size() && std::isfinite(d) && static_cast<T>(d) >= lo && static_cast<T>(d) <= hi)
              return std::string();
          } catch (const std::exception&) {
          }
          return fmt::format("expected a number from {} to {}, got '{}'", lo, hi, v);
        },
        fmt::format("NUMBER in [{}, {}]", lo, hi));
  };
  const CLI::Validator nonNegative = between(0.0, 1e12);
  cli.set_version_flag("--version", std::string("stuntcar ") + SC_VERSION);
  cli.add_flag("--headless", opt.headless, "No window and no sound; fixed frame time, as fast as the CPU allows");
  cli.add_option("--data-dir", opt.dataDir, "Folder for save data, log and analytics");
  cli.add_option("--fixed-dt", opt.fixedDt, "Fixed frame time in seconds (headless default 1/60)")
      ->check(between(0.0001, 1.0));
  // The pointer is kept so that --seconds can exclude this option; a run has one limit or the
  // other.
  auto* frames = cli.add_option("--frames", opt.frames, "Quit after N frames")->check(nonNegative);
  cli.add_option("--seconds", opt.seconds, "Quit after S seconds of real time")
      ->check(nonNegative)
      ->excludes(frames);
  cli.add_option("--script", opt.script, "Run a scenario script")->check(CLI::ExistingFile);
  cli.add_option("--screenshot", opt.screenshot, "Write a PNG of the last frame");
  cli.add_option("--render-scale", opt.renderScale,
                 "The 3D view's resolution as a fraction of the window's, 0.4 to 1, over the stored one (default: the stored one, else chosen as the game runs)")
      ->check(between(sc::RenderSystem::kMinRenderScale, 1.f));
  cli.add_option("--frame-log", opt.frameLog, "Write the time between frames shown, in ms, one a line (windowed runs)");
  cli.add_option("--window-size", windowSize, "The window's size in pixels, WxH, over the stored one (default: the stored size, else 1280x720)")
      ->check([](const std::string& v) {
        int w = 0, h = 0;
        char x = 0;
        // Needs both numbers and the x between them: "1280x720" reads as 1280, 'x', 720 and
        // passes, while "1280" fills one field and is refused.
        return std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) == 3 && x == 'x' && w >= 640 && h >= 360 ? std::string()
                                                                                                        : "expected WxH, at least 640x360";
      });
  cli.add_option("--ad-network", opt.adNetwork, "Ad network profile (JSON); headless default: deterministic")
      ->check(CLI::ExistingFile);
  cli.add_option("--log-level", logLevel, "info, error, exception or off")
      ->check(CLI::IsMember({"info", "error", "exception", "off"}));
  cli.add_option("--content-dir", contentDir, "Read the game's content from this folder (default: next to the binary)")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--levels-dir", levelsDir, "Play the level files of this folder instead of the game's")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--mission", mission, "Start straight into level N (counted from 0) instead of the menu")
      ->check(between(0, INT_MAX));
  // Bound straight to the autopilot's static switch, so parsing alone turns it on.
  cli.add_flag("--autopilot", sc::MissionAutopilot::enabled, "The level's autopilot drives the car (with --mission)");
  std::string opener;
  cli.add_option("--opener", opener, "Hand web addresses to this program instead of xdg-open (tests: true)");
  cli.add_option("--scene", scene, "Open a development scene instead of the game")
      ->check(CLI::IsMember(sc::DevSceneNames()));

  // The key list for --help is built from the default table, so a changed default shows up here by
  // itself. Keys the player has rebound are not reflected.
  std::string keys = "Keys (change them in the settings panel):\n";
  const sc::Bindings defaults;
  for (const sc::Binding& b : defaults.table()) keys += fmt::format("  {:<12} {}\n", b.label, defaults.KeysText(b.action));
  keys += "  Fullscreen   F11 / Alt+Enter\n  Screenshot   F12\n"
          "Gamepad: right trigger accelerates, left trigger brakes, the left stick steers, A boosts,\n"
          "X is the handbrake, Start pauses; the D-pad or the stick and A work the menus.";
  cli.footer(keys);

  try {
    // Help and version requests arrive as exceptions too, and both types derive from ParseError.
    // They have to be caught before it, or --help would end as an error with code 2.
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Prints the help text and gives exit code 0.
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "stuntcar: %s (see --help)\n", e.what());
    return 2;
  }
  // IsMember has already limited the name to the four listed levels.
  sc::Log::ParseLevel(logLevel, opt.logLevel);
  // Can't be an option check, because it depends on three options together and so has to wait for
  // the whole line to be parsed.
  if (sc::MissionAutopilot::enabled && mission < 0 && scene.empty()) {
    std::fprintf(stderr, "stuntcar: --autopilot drives a mission or a development scene: add --mission N or --scene "
                         "NAME (see --help)\n");
    return 2;
  }
  // The search beside the binary is a fallback; a folder given by --content-dir is used as it is.
  if (contentDir.empty()) contentDir = sc::ResourceStore::FindContentDir(sc::ResourceStore::BinaryDir());
  if (contentDir.empty()) {
    std::fprintf(stderr, "stuntcar: no content found next to %s (looked for ../share/stuntcar and content); pass "
                         "--content-dir DIR\n", sc::ResourceStore::BinaryDir().c_str());
    return 1;
  }
  sc::ResourceStore::SetContentDir(contentDir);
  // The option's check has already matched this shape, so both fields are filled. Without the
  // option opt.windowSize keeps its default.
  if (!windowSize.empty()) std::sscanf(windowSize.c_str(), "%dx%d", &opt.windowSize.x, &opt.windowSize.y);
  // Records which display values came from the command line, as these are to go over the stored
  // ones.
  sc::StoredSettings::windowSizeGiven = !windowSize.empty();
  // --render-scale accepts nothing below kMinRenderScale, so a value above 0 stands for "given".
  sc::StoredSettings::renderScaleGiven = opt.renderScale > 0;
  if (!opener.empty()) sc::Device::SetOpener(opener);

  // Static so it outlives the clip preloader, which may still be making a clip as main returns.
  static const sc::art::GameArt art;
  sc::App app(opt);
  // Any code but 0 ends the program here, before scenes are registered.
  if (int code = app.Init()) return code;
  // Headless runs have no window to put an icon on.
  if (sc::Window* window = sc::Window::current()) window->SetIcon(sc::art::AppIcon(64));
  int first = sc::RegisterScenes(levelsDir);
  // The game's scenes are registered in either case; a development scene just replaces the one to
  // open first.
  if (!scene.empty()) first = sc::RegisterDevScene(scene);
  if (mission >= 0) {
    // Levels fill the indexes from FirstLevel on, so 25 registered scenes mean 20 levels, numbered
    // 0 to 19. The count exists only after registration, which is why the upper bound is tested
    // here and not with the option.
    int levels = sc::SceneLoader::sceneCountInBuildSettings() - sc::BuildIndex(sc::SceneIndexes::FirstLevel);
    if (mission >= levels) {
      std::fprintf(stderr, "stuntcar: --mission %d: no such level; the levels run from 0 to %d (see --help)\n", mission,
                   levels - 1);
      return 2;
    }
    // The level number has to be in place before the mission starts: on a switch to Gameplay,
    // LoadingManager reads it to pick the level scene, so --mission 3 loads build index 8.
    sc::S_AllLevels::Instance()->PP_CurrentLevelNumber(mission);
    sc::GameManager::startWithMission = true;
  }
  return app.Run(first);
}
