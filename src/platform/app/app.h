#pragma once
// The run of one game: services, the engine with its systems, and the frame loop.
#include "platform/core/engine.h"
#include "platform/core/registration.h"
#include "platform/log/log.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace sc {

struct AppOptions {
  bool headless = false;
  std::filesystem::path dataDir;   // empty: the default data dir
  double fixedDt = 0;              // 0: real frame time (headless: 1/60)
  long frames = -1;                // quit after this many frames (-1: no limit)
  double seconds = -1;             // quit after this much real time (-1: no limit)
  std::filesystem::path script;    // scenario script to run
  std::filesystem::path screenshot;  // picture of the last frame
  glm::ivec2 windowSize{1280, 720};  // the window's pixels when it opens
  float renderScale = 0;  // of the 3D part; 0: the renderer picks it (below 1 only on slow renderers)
  std::filesystem::path frameLog;  // one line per frame shown: ms since the last one shown
  Log::Level logLevel = Log::Level::Info;
  // The ad network's profile; empty: the deterministic one headless, content/ads/network.json
  // in a window.
  std::filesystem::path adNetwork;
};

// Tells the player why the game can't start: the line on stderr and, in a window, a message
// box. Returns 1, the exit code of a start that failed.
int RefuseStart(const std::string& line, bool windowed);

class DataDirLock;
class RenderSystem;
class ScriptRunner;

class App {
 public:
  explicit App(AppOptions options);
  ~App();
  // Opens the services and the engine. 0, or the exit code (with a line on stderr) when the run
  // can't start: 2 for a script or ad network profile that doesn't read (checked before the
  // data dir is touched), 1 when there is no window to open or another game already uses the
  // data dir (also told in a message box when windowed).
  int Init();
  // Loads the first scene now and runs frames until something ends the run. Returns the exit code.
  int Run(int firstScene);
  Engine& engine() { return *engine_; }
  const AppOptions& options() const { return options_; }

 private:
  AppOptions options_;
  std::unique_ptr<DataDirLock> dirLock_;
  std::unique_ptr<Engine> engine_;
  ScriptRunner* runner_ = nullptr;
  RenderSystem* render_ = nullptr;
  Registration pointerOverUI_;  // asks the engine's event system, so it goes before the engine
  Registration particlePass_, canvasOverlay_;
};

}  // namespace sc
