#include "platform/app/app.h"

#include "platform/adsdk/ad_sdk.h"
#include "platform/analytics/analytics.h"
#include "platform/appservices/app_services.h"
#include "platform/core/time.h"
#include "platform/audio/source/audio_clip.h"
#include "platform/audio/source/audio_system.h"
#include "platform/camera/orbit_camera.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/particles/particle_renderer.h"
#include "platform/physics/physics.h"
#include "platform/render/render_system.h"
#include "platform/ui/canvas_overlay.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/automation/script.h"
#include "platform/device/device.h"
#include "platform/files/files.h"
#include "platform/prefs/data_dir_lock.h"
#include "platform/prefs/prefs.h"
#include "platform/resources/resource_store.h"

#include <SDL.h>
#include <cstring>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace sc {
namespace {

// Headless runs have no device to read, but "pressed this frame" still needs its frame edge;
// a script's key, pad and window events go through the same mapping as a window's.
class HeadlessInput : public EngineSystem {
 public:
  void Input() override {
    // The new frame begins before the queued events are mapped, so their presses count as this
    // frame's. An event queued after this call waits for the next frame.
    sc::Input::BeginFrame();
    for (const SDL_Event& e : queued_) mapper_.Handle(e);
    queued_.clear();
  }
  void Queue(const SDL_Event& e) { queued_.push_back(e); }

 private:
  SdlInputMapper mapper_;
  std::vector<SDL_Event> queued_;
};

// The master volume, muted while the window is in the background.
class FocusMute : public EngineSystem {
 public:
  explicit FocusMute(AudioSystem& audio) : audio_(audio) {}
  void Input() override { audio_.SetMasterVolume(sc::Input::hasFocus() ? kVolume : 0.f); }
  // Headroom: music, engine and an effect at full volume together sum past full scale.
  static constexpr float kVolume = 0.7f;

 private:
  AudioSystem& audio_;
};

// A script's device event as SDL would deliver it; "" when made, else why not.
std::string MakeDeviceEvent(const std::string& device, const std::string& what, bool down, Uint16 mod, Uint32 window,
                            SDL_Event& e) {
  e = {};
  if (device == "key") {
    SDL_Scancode code = SDL_GetScancodeFromName(what.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) return "no key named '" + what + "'";
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mod;
    return "";
  }
  if (device == "text") {
    if (what.size() >= sizeof(e.text.text)) return "text events take at most 31 bytes";
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    std::memcpy(e.text.text, what.data(), what.size());
    return "";
  }
  if (device == "pad") {
    SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(what.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) return "no gamepad button named '" + what + "'";
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return "";
  }
  if (device == "axis") {
    std::string name = what.substr(0, what.find(' '));
    SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
    if (axis == SDL_CONTROLLER_AXIS_INVALID) return "no gamepad axis named '" + name + "'";
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(std::stof(what.substr(name.size())) * 32767.f);
    return "";
  }
  if (device == "unplug") {
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = -1;  // no pad that is open: the input system only sees it go
    return "";
  }
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window;
  e.window.event = what == "focus-lost"     ? SDL_WINDOWEVENT_FOCUS_LOST
                   : what == "focus-gained" ? SDL_WINDOWEVENT_FOCUS_GAINED
                   : what == "minimised"    ? SDL_WINDOWEVENT_MINIMIZED
                                            : SDL_WINDOWEVENT_RESTORED;
  return "";
}

// Saving stopped by a lock or a full disk resumes without waiting for the player's next write.
class SaveRetry : public EngineSystem {
 public:
  void EndOfFrame() override {
    sinceRetry_ += Time::unscaledDeltaTime();
    if (sinceRetry_ < kEverySeconds) return;
    // Starting again from zero, rather than subtracting the interval, gives one retry after a 5 s
    // frame instead of several in a row.
    sinceRetry_ = 0;
    PreferenceStore::RetryPending();
  }

 private:
  static constexpr float kEverySeconds = 2.f;
  float sinceRetry_ = 0;
};

}  // namespace

App::App(AppOptions o) : options_(std::move(o)) {}

App::~App() {
  pointerOverUI_.Reset();
  engine_.reset();  // closes the save, writing what is still pending
}

int RefuseStart(const std::string& line, bool windowed) {
  std::fprintf(stderr, "stuntcar: %s\n", line.c_str());
  if (windowed) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Stunt Car can't start", line.c_str(), nullptr);
  return 1;
}

int App::Init() {
  Log::SetLevel(options_.logLevel);
  // First: the services opened below are the engine's.
  engine_ = std::make_unique<Engine>();
  // The files named on the command line are read before the data dir is touched, so a run
  // refused for them leaves no trace.
  std::optional<std::vector<ScriptStep>> steps;
  if (!options_.script.empty()) {
    std::string error;
    steps = ParseScript(options_.script, error);
    if (!steps) {
      std::fprintf(stderr, "stuntcar: %s\n", error.c_str());
      return 2;
    }
  }
  adsdk::NetworkProfile profile = adsdk::NetworkProfile::Deterministic();
  std::string profileError;  // of the default profile: logged once the log is open
  std::filesystem::path profileFile = options_.adNetwork;
  if (profileFile.empty() && !options_.headless) profileFile = ResourceStore::ContentDir() / "ads" / "network.json";
  if (!profileFile.empty()) {
    auto loaded = adsdk::NetworkProfile::Load(profileFile, profileError);
    if (!loaded && !options_.adNetwork.empty()) {
      std::fprintf(stderr, "stuntcar: %s\n", profileError.c_str());
      return 2;
    }
    if (loaded) profile = std::move(*loaded);
  }

  if (options_.dataDir.empty()) options_.dataDir = PreferenceStore::DefaultDataDir();
  std::error_code ec;
  files::CreatePrivateDirs(options_.dataDir, ec);
  if (ec) Log::Error("cannot create the data dir {}: {}", options_.dataDir.string(), ec.message());
  // Before anything in the dir is touched: the other game owns its log and save too.
  dirLock_ = std::make_unique<DataDirLock>(options_.dataDir);
  if (dirLock_->heldElsewhere())
    return RefuseStart(fmt::format("another Stunt Car is already running on the data dir {}; close it first, or "
                                   "start this one with another --data-dir",
                                   options_.dataDir.string()),
                       !options_.headless);
  Log::Init(options_.dataDir);
  if (!dirLock_->problem().empty())
    Log::Error("cannot lock the data dir {} ({}); a second game on it would not be stopped",
               options_.dataDir.string(), dirLock_->problem());
  if (!profileError.empty()) Log::Error("{}; the ads run on the deterministic profile", profileError);
  // Only this game writes here, so any temporary file is one a killed run left.
  if (dirLock_->held()) {
    if (int n = files::RemoveStaleTemporaries(options_.dataDir))
      Log::Info("removed {} temporary files a stopped run left in {}", n, options_.dataDir.string());
  }
  PreferenceStore::Open(options_.dataDir);
  AnalyticsService::Open(options_.dataDir);

  engine_->SetDeterministicLoading(options_.headless || options_.fixedDt > 0);
  if (!options_.headless) {
    try {
      // The devices are read first in every frame, but need the renderer's window.
      auto renderer = std::make_unique<RenderSystem>(options_.windowSize);
      render_ = renderer.get();
      // A fixed frame time asks for the same pixels every run: the scale is then not adapted.
      if (options_.renderScale > 0) render_->SetRenderScale(options_.renderScale);
      else render_->AdaptRenderScale(options_.fixedDt == 0);
      engine_->AddSystem<SdlInputSystem>(render_->window());
      engine_->AdoptSystem(std::move(renderer));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "stuntcar: cannot open the game window (%s); run with --headless\n", e.what());
      return 1;
    }
  }
  HeadlessInput* headlessInput = options_.headless ? engine_->AddSystem<HeadlessInput>() : nullptr;
  PhysicsSystem::Get();  // before the first frame: systems are not added while they run
  engine_->AddSystem<FocusMute>(*engine_->AddSystem<AudioSystem>(!options_.headless));
  engine_->AddSystem<SaveRetry>();
  if (steps) {
    ScriptHooks hooks;
    hooks.textOf = [](GameObject* g) -> std::optional<std::string> {
      if (auto* t = g->GetComponent<ui::Text>()) return t->text();
      return std::nullopt;
    };
    hooks.spriteOf = [](GameObject* g) -> std::optional<std::string> {
      if (auto* i = g->GetComponent<ui::Image>()) return i->sprite;
      return std::nullopt;
    };
    // The event system comes next: the runner's presses and drags reach it in the same frame.
    hooks.tap = [](GameObject* g, std::optional<glm::vec2> at) {
      std::string why;
      ui::EventSystem* events = ui::EventSystem::current();
      bool tapped = at ? events->TapObjectAt(g, *at, &why) : events->TapObject(g, &why);
      return tapped ? std::string() : why;
    };
    hooks.pointOn = [](GameObject* g, glm::vec2 fraction, glm::vec2& at) {
      std::string why;
      return ui::EventSystem::current()->PointOn(g, fraction, at, &why) ? std::string() : why;
    };
    hooks.focused = []() -> GameObject* {
      ui::Selectable* f = ui::EventSystem::current()->focused();
      return f ? f->gameObject() : nullptr;
    };
    if (render_) hooks.screenshot = [r = render_](const std::filesystem::path& p) { return r->Screenshot(p); };
    if (render_) hooks.fullscreen = [r = render_] { return r->window().fullscreen(); };
    // Windowed, the event goes through SDL's own queue; headless, straight to the mapper.
    hooks.deviceEvent = [r = render_, headlessInput, mod = Uint16(0)](const std::string& device, const std::string& what,
                                                                       bool down) mutable {
      SDL_Event e;
      Uint32 window = r ? SDL_GetWindowID(r->window().handle()) : 0;
      if (std::string why = MakeDeviceEvent(device, what, down, mod, window, e); !why.empty()) return why;
      if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        Uint16 bit = e.key.keysym.scancode == SDL_SCANCODE_LALT   ? KMOD_LALT
                     : e.key.keysym.scancode == SDL_SCANCODE_RALT ? KMOD_RALT
                                                                  : 0;
        mod = down ? (mod | bit) : (mod & ~bit);
      }
      if (headlessInput) headlessInput->Queue(e);
      else if (SDL_PushEvent(&e) < 0) return std::string("SDL refused the event: ") + SDL_GetError();
      return std::string();
    };
    runner_ = engine_->AddSystem<ScriptRunner>(options_.script, std::move(*steps), std::move(hooks));
  }
  auto* events = engine_->AddSystem<ui::EventSystem>();
  pointerOverUI_ = OrbitCamera::RegisterPointerOverUI([events] { return events->IsPointerOverUI(); });
  if (render_) {
    particlePass_ = particles::InstallRenderer(*render_);
    canvasOverlay_ = ui::AddCanvasOverlay(*render_);
  }
  // After the event system: a full-screen ad's buttons are pressed through it.
  engine_->AddSystem<adsdk::AdSdk>(std::move(profile), options_.dataDir);
  engine_->AddSystem<appservices::AppServicesSdk>(options_.dataDir, ResourceStore::ContentDir() / "resources");
  AudioClips::Preload();  // clip lengths drive game logic, so headless runs need them too

  return 0;
}

int App::Run(int firstScene) {
  if (!SceneLoader::LoadSceneNow(firstScene)) {
    Log::Error("the first scene ({}) could not be loaded", firstScene);
    return 1;
  }
  // Zero means real time, which only a windowed run without fixedDt uses.
  const double fixed = options_.fixedDt > 0 ? options_.fixedDt : (options_.headless ? 1.0 / 60.0 : 0.0);
  using Clock = std::chrono::steady_clock;
  // Read after the scene has loaded, so the loading time does not end up in the first frame's dt.
  auto last = Clock::now();
  std::ofstream frameLog;
  if (!options_.frameLog.empty()) {
    frameLog.open(options_.frameLog);
    if (!frameLog) Log::Error("cannot write the frame log {}", options_.frameLog.string());
  }
  long shown = render_ ? render_->presentedFrames() : 0;
  auto lastShown = last;
  double elapsed = 0;
  long frame = 0;
  while (true) {
    double dt = fixed;
    if (fixed == 0) {
      auto now = Clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    engine_->Frame(dt);
    ++frame;
    // A frame of the loop may show nothing, so a line is written only when the renderer's count
    // has moved. Pictures shown at 0 and 33 ms with an unshown frame at 16 ms give one line of 33.
    if (frameLog && render_ && render_->presentedFrames() != shown) {
      shown = render_->presentedFrames();
      auto now = Clock::now();
      frameLog << std::chrono::duration<double, std::milli>(now - lastShown).count() << '\n';
      lastShown = now;
    }
    // Sums dt, so with a fixed step it counts steps rather than the wall clock. All the tests
    // below come after the frame, so at least one frame runs even when frames is 0.
    elapsed += dt;
    if (Device::QuitRequested()) break;
    if (runner_ && runner_->finished()) break;
    if (options_.frames >= 0 && frame >= options_.frames) break;
    // The small margin absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, and
    // without it a limit of 1 s would take an eleventh frame.
    if (options_.seconds >= 0 && elapsed + 1e-9 >= options_.seconds) break;
  }
  Log::Info("ran {} frames: {:.2f} s of game time, {:.2f} s of real time", frame, Time::time(), elapsed);
  // Taken after the loop, so it shows the end of the run; a failure is logged but leaves the exit
  // code alone.
  if (!options_.screenshot.empty()) {
    if (!render_ || !render_->Screenshot(options_.screenshot))
      Log::Error("no screenshot written to {}: nothing is drawn in this run", options_.screenshot.string());
  }
  int code = 0;
  if (runner_) {
    code = runner_->exitCode();
    // A frame or time limit or a quit request can end the loop before the script does. That counts
    // as failure, whatever code the runner holds.
    if (!runner_->finished()) {
      Log::Error("script {} did not finish before the run ended", options_.script.string());
      code = 1;
    }
  }
  return code;
}

}  // namespace sc
