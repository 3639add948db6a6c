// stuntcar: the game's entry point. Parses the command line, checks the content it needs,
// registers the game's scenes and hands over to the platform's run loop.
#include "art/app_icon.h"
#include "art/game_art.h"
#include "check/level_check.h"
#include "editor/level_editor.h"
#include "editor/level_store.h"
#include "flow/game_manager.h"
#include "menus/stored_settings.h"
#include "mission/level.h"
#include "mission/mission_autopilot.h"
#include "platform/app/app.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"
#include "platform/resources/resource_store.h"
#include "scenes/scenes.h"
#include "state/catalogue.h"

#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

namespace {

// Digits, with one point between digits for a fraction: no sign, exponent, hex, "inf" or "nan",
// which strtoll and stod would also take.
bool IsPlainDecimal(std::string_view v, bool integer) {
  // An empty piece fails here, which is what refuses "", ".5" and "5." without a separate test for
  // each.
  auto digits = [](std::string_view d) {
    return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  size_t point = v.find('.');
  // With no point the whole text must be digits. Otherwise the text splits at the first point, so
  // "1.2.3" fails because its second half, "2.3", still holds a point.
  if (point == v.npos) return digits(v);
  return !integer && digits(v.substr(0, point)) && digits(v.substr(point + 1));
}

// "WxH" in plain decimal, at least 640x360.
std::optional<glm::ivec2> WindowSize(std::string_view v) {
  size_t x = v.find('x');
  // Only the first x splits the text: "1280x720x2" leaves "720x2" as the height, which is not
  // plain digits and is refused.
  if (x == v.npos || !IsPlainDecimal(v.substr(0, x), true) || !IsPlainDecimal(v.substr(x + 1), true)) return {};
  glm::ivec2 size;
  // The digits are known to be plain by now, so from_chars can fail only on a number too large for
  // an int; that is refused too instead of wrapping round.
  if (std::from_chars(v.data(), v.data() + x, size.x).ec != std::errc() ||
      std::from_chars(v.data() + x + 1, v.data() + v.size(), size.y).ec != std::errc() || size.x < 640 || size.y < 360)
    return {};
  return size;
}

}  // namespace

// Works in stages: parse the options, check the content and files they name, then start the app
// and set up the first scene. Usage errors return 2 and unusable content or level files return
// through RefuseStart, both before the App is built.
int main(int argc, char** argv) {
  sc::AppOptions opt;
  std::string logLevel = "info";
  std::string scene;
  std::filesystem::path levelsDir;
  std::filesystem::path contentDir;
  // Stays -1 when --mission is absent. The option itself takes only 0 and up, so a negative value
  // later means that no level was asked for.
  int mission = -1;
  std::string windowSize;

  CLI::App cli{"Stunt Car: a car-stunt game", "stuntcar"};
  // A plain decimal number in [lo, hi]. Compared in the option's own type, so a float bound
  // such as 0.4f takes "0.4". A transform, so the leading zeros it drops are gone before CLI11
  // reads the number, which it would take as octal.
  auto between = []<typename T>(T lo, T hi) {
    // CLI11 takes an empty string from the validator as acceptance and any other text as the error
    // to show. The value comes by reference, so the lambda can rewrite it.
    return CLI::Validator(
        [lo, hi](std::string& v) {
          T n{};
          bool read = IsPlainDecimal(v, std::is_integral_v<T>);
          if constexpr (std::is_integral_v<T>) {
            read = read && std::from_chars(v.data(), v.data() + v.size(), n).ec == std::errc();
          } else if (read) {
            // Fractions go through double first. Casting a double beyond the target type's range
            // is undefined, so the size is compared before the cast; an overflowing text reads as
            // infinity and fails the same comparison.
            double d = std::strtod(v.c_str(), nullptr);
            read = d <= static_cast<double>(std::numeric_limits<T>::max());
            if (read) n = static_cast<T>(d);
          }
          if (read && n >= lo && n <= hi) {
            // "007" becomes "7". For "000" no other digit is found, so the size - 1 limit applies
            // and the last zero is kept, giving "0" rather than an empty text.
            if constexpr (std::is_integral_v<T>) v.erase(0, std::min(v.find_first_not_of('0'), v.size() - 1));
            return std::string();
          }
          return fmt::format("expected a number from {} to {}, got '{}'", lo, hi, v);
        },
        fmt::format("NUMBER in [{}, {}]", lo, hi));
  };
  cli.set_version_flag("--version", std::string("stuntcar ") + SC_VERSION);
  cli.add_flag("--headless", opt.headless, "No window and no sound; fixed frame time, as fast as the CPU allows");
  cli.add_option("--data-dir", opt.dataDir, "Folder for save data, log and analytics");
  cli.add_option("--fixed-dt", opt.fixedDt, "Fixed frame time in seconds (headless default 1/60)")
      ->transform(between(0.0001, 1.0));
  auto* frames = cli.add_option("--frames", opt.frames, "Quit after N frames")->transform(between(0L, 1'000'000'000'000L));
  cli.add_option("--seconds", opt.seconds, "Quit after S seconds of real time")
      ->transform(between(0.0, 1e12))
      ->excludes(frames);
  cli.add_option("--script", opt.script, "Run a scenario script")->check(CLI::ExistingFile);
  cli.add_option("--screenshot", opt.screenshot, "Write a PNG of the last frame");
  cli.add_option("--render-scale", opt.renderScale,
                 "The 3D view's resolution as a fraction of the window's, 0.4 to 1, over the stored one (default: the stored one, else chosen as the game runs)")
      ->transform(between(sc::RenderSystem::kMinRenderScale, 1.f));
  cli.add_option("--frame-log", opt.frameLog, "Write the time between frames shown, in ms, one a line (windowed runs)");
  // The check only accepts or refuses the text. The string is parsed again once the other checks
  // have passed, and that later dereference relies on this check having run.
  cli.add_option("--window-size", windowSize, "The window's size in pixels, WxH, over the stored one (default: the stored size, else 1280x720)")
      ->check([](const std::string& v) { return WindowSize(v) ? std::string() : "expected WxH, at least 640x360"; });
  cli.add_option("--ad-network", opt.adNetwork, "Ad network profile (JSON); headless default: deterministic")
      ->check(CLI::ExistingFile);
  cli.add_option("--log-level", logLevel, "info, error, exception or off")
      ->check(CLI::IsMember({"info", "error", "exception", "off"}));
  cli.add_option("--content-dir", contentDir, "Read the game's content from this folder (default: next to the binary)")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--levels-dir", levelsDir, "Play the level files of this folder instead of the game's")
      ->check(CLI::ExistingDirectory);
  // The number of levels is not known until the content folder is settled, so the range here only
  // keeps the value within an int. The real upper limit is tested further down.
  cli.add_option("--mission", mission, "Start straight into level N (counted from 0) instead of the menu")
      ->transform(between(0, INT_MAX));
  bool autopilot = false;
  auto* autopilotFlag = cli.add_flag("--autopilot", autopilot, "The level's autopilot drives the car (with --mission)");
  bool keyboardDriver = false;
  // The value itself is ignored, since the membership check lets only "keyboard" through; being
  // given at all is what sets the flag.
  cli.add_option_function<std::string>("--driver", [&](const std::string&) { keyboardDriver = true; },
                                       "keyboard: a person's keys with a 0.25 s reaction drive the car in every level "
                                       "played, from the menus or --mission (the level check's keyboard driver)")
      ->check(CLI::IsMember({"keyboard"}))
      ->excludes(autopilotFlag);
  std::string opener;
  cli.add_option("--opener", opener, "Hand web addresses to this program instead of xdg-open (tests: true)");
  std::filesystem::path editFile;
  cli.add_option("--edit", editFile, "Open the level editor on this level file (a new level when there is none)")
      ->check([](const std::string& v) {
        std::error_code ec;
        // Made absolute first because a bare "my.json" has an empty parent path, which would fail
        // the folder test below. The file itself may be missing, but its folder must exist.
        std::filesystem::path p = std::filesystem::absolute(v, ec);
        if (ec || std::filesystem::is_directory(p, ec)) return std::string("expected a level file, not a folder");
        if (!std::filesystem::is_directory(p.parent_path(), ec)) return "no folder " + p.parent_path().string();
        return std::string();
      });
  std::filesystem::path ownLevel;
  cli.add_option("--level", ownLevel, "Play this level file straight away, as a level of one's own (no campaign progress, unlocks or cash)")
      ->check(CLI::ExistingFile);
  std::filesystem::path checkLevel;
  cli.add_option("--check-level", checkLevel,
                 "Drive a level file with every car, the autopilot and the keyboard driver, and print the verdict as "
                 "JSON (the editor's check)")
      ->check(CLI::ExistingFile);
  cli.add_option("--scene", scene, "Open a development scene instead of the game")
      ->check(CLI::IsMember(sc::DevSceneNames()));

  std::string keys = "Keys (change them in the settings panel):\n";
  // A default-constructed table, so the help lists the default keys even when the player has
  // stored others.
  const sc::Bindings defaults;
  for (const sc::Binding& b : defaults.table()) keys += fmt::format("  {:<12} {}\n", b.label, defaults.KeysText(b.action));
  keys += "  Fullscreen   F11 / Alt+Enter\n  Screenshot   F12\n"
          "Gamepad: right trigger accelerates, left trigger brakes, the left stick steers, A boosts,\n"
          "X is the handbrake, Start pauses, Back restarts the level; the D-pad or the stick and A work the menus.";
  cli.footer(keys);

  // The help and version exceptions derive from ParseError, so they must be caught before it; in
  // the other order --help would be reported as an error and return 2.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "stuntcar: %s (see --help)\n", e.what());
    return 2;
  }
  sc::Log::ParseLevel(logLevel, opt.logLevel);
  // Either of two options satisfies --autopilot, so the rule is tested by hand after parsing, when
  // both values are known.
  if (autopilot && mission < 0 && scene.empty()) {
    std::fprintf(stderr, "stuntcar: --autopilot drives a mission or a development scene: add --mission N or --scene "
                         "NAME (see --help)\n");
    return 2;
  }
  // A folder given on the command line wins; the search beside the binary runs only without one,
  // and an empty result means that nothing was found.
  if (contentDir.empty()) contentDir = sc::ResourceStore::FindContentDir(sc::ResourceStore::BinaryDir());
  if (contentDir.empty())
    return sc::RefuseStart(fmt::format("no content found next to {} (looked for ../share/stuntcar and content); pass "
                                       "--content-dir DIR",
                                       sc::ResourceStore::BinaryDir().string()),
                           !opt.headless);
  sc::ResourceStore::SetContentDir(contentDir);
  // The content, and the options against it, are checked before the data dir is touched: a
  // run that can't start leaves no trace.
  sc::RegisterCatalogueKinds();
  std::string fault = sc::ContentFault();
  const int levels = static_cast<int>(sc::LevelFiles(levelsDir).size());
  // A content fault found first keeps its own message; the lack of levels is reported only when
  // the content is otherwise in order.
  if (fault.empty() && levels == 0)
    fault = fmt::format("{}: no level files (*.json) to play", sc::LevelsDir(levelsDir).string());
  if (!fault.empty()) return sc::RefuseStart(fault, !opt.headless);
  // Runs the check and leaves before any App is made. The exit status is 0 whatever the verdict
  // says, so a caller has to read the JSON.
  if (!checkLevel.empty()) {
    // A local static is built only when control reaches it, so this one and the one further down
    // never both exist in a run.
    static const sc::art::GameArt art;  // the cars' sounds
    sc::Log::SetLevel(sc::Log::Level::Error);
    std::puts(sc::VerdictJson(sc::CheckBothDrivers(checkLevel, sc::S_AllCars::Instance()->vehicle_cars)).c_str());
    return 0;
  }
  // Levels count from 0: with 3 levels, 2 is the last one accepted and 3 is refused. The unset
  // value -1 passes.
  if (mission >= levels) {
    std::fprintf(stderr, "stuntcar: --mission %d: no such level; the levels run from 0 to %d (see --help)\n", mission,
                 levels - 1);
    return 2;
  }
  // A file to edit that is there but does not read is refused, naming its field, rather than
  // opened empty and saved over.
  if (std::error_code ec; !editFile.empty() && std::filesystem::exists(editFile, ec)) {
    sc::MyLevel edited = sc::ReadMyLevel(std::filesystem::absolute(editFile));
    if (!edited.level) return sc::RefuseStart(edited.error, !opt.headless);
  }
  if (!ownLevel.empty()) {
    sc::MyLevel own = sc::ReadMyLevel(std::filesystem::absolute(ownLevel));
    if (!own.level) return sc::RefuseStart(own.error, !opt.headless);
    // Only reached when the file was read, so own.level can be dereferenced for the name.
    sc::S_AllLevels::playingOwn = sc::S_AllLevels::OwnLevel{own.file, own.level->name, own.key};
  }
  if (!windowSize.empty()) opt.windowSize = *WindowSize(windowSize);

  // Static so it outlives the clip preloader, which may still be making a clip as main returns.
  static const sc::art::GameArt art;
  sc::App app(opt);
  // A nonzero code from Init ends the program and becomes its exit status; no scene is registered
  // in that case.
  if (int code = app.Init()) return code;
  // Both ways of driving switch the autopilot on. The keyboard driver also replaces what is
  // attached to the car, and the two options exclude each other.
  sc::MissionAutopilot::run().enabled = autopilot || keyboardDriver;
  if (keyboardDriver)
    sc::MissionAutopilot::run().driver = [](sc::GameObject& car, const sc::Level& level) {
      auto* driver = car.AddComponent<sc::KeyboardDriver>();
      driver->path = level.autopilotPath;
      driver->speeds = level.autopilotSpeeds;
    };
  // Records which values came from the command line, so that the stored window size and render
  // scale don't replace them.
  sc::StoredSettings::run() = {.windowSizeGiven = !windowSize.empty(), .renderScaleGiven = opt.renderScale > 0};
  if (!opener.empty()) sc::Device::SetOpener(opener);
  // A headless run has no window, hence the test.
  if (sc::Window* window = sc::Window::current()) window->SetIcon(sc::art::AppIcon(64));
  int first = sc::RegisterScenes(levelsDir);
  // The game's scenes are registered either way; a development scene only replaces the index of
  // the one to start with.
  if (!scene.empty()) first = sc::RegisterDevScene(scene);
  // On Linux this path names the running program itself, so the editor's check uses this same
  // binary wherever it is installed.
  sc::LevelEditor::checkBinary = "/proc/self/exe";
  if (!editFile.empty()) {
    sc::LevelEditor::fileToEdit = std::filesystem::absolute(editFile);
    sc::GameManager::run().startWithEditor = true;
  }
  if (!ownLevel.empty()) sc::GameManager::run().startWithMission = true;
  if (mission >= 0) {
    // The number was tested against the level count above, and it has to be set before Run starts
    // the first scene.
    sc::S_AllLevels::Instance()->PP_CurrentLevelNumber(mission);
    sc::GameManager::run().startWithMission = true;
  }
  return app.Run(first);
}
