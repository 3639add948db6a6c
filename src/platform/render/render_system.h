#pragma once
// The forward renderer: owns the window and draws each frame. Only windowed runs create it;
// nothing else may depend on it existing (headless runs have none).
//
// A frame: the sun's shadow map (drawn again only where something changed), opaque MeshRenderers (instanced
// by mesh, frustum-culled), the sky gradient where no mesh is, world passes, overlays in order
// (Draw2D flushed after each), swap. World passes (particles) start with depth test on, depth
// write off, no face culling and premultiplied blending (ONE, ONE_MINUS_SRC_ALPHA: alpha 0
// adds). World passes and overlays only draw: Screenshot runs them again. Overlays draw only
// through Draw2D: their lists are gathered before any GL call and drawn after the 3D part.
//
// Only what changed is drawn: when the camera, every mesh instance, the render settings, the
// overlays' draw lists and the window are as last shown and no world pass is active, the
// frame is not drawn again; the game's frame runs as usual and Render only paces it. A damaged
// window (exposed, resized) and a screenshot always draw.
//
// Meshes instance only when shared: give pieces of one shape the same Mesh and size them with
// the transform's scale (patterns are laid in scaled object metres, so they keep their size).
#include "platform/core/engine.h"
#include "platform/core/registration.h"
#include "platform/render/adaptive_scale.h"
#include "platform/render/window.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace sc {

struct ViewInfo {
  glm::mat4 view{1.f};
  glm::mat4 projection{1.f};
  glm::vec3 cameraPosition{0.f};
  glm::ivec2 viewport{0};
};

// Counts from the last frame.
struct RenderStats {
  int visible = 0;      // MeshRenderers drawn
  int culled = 0;       // outside the view
  int shadowCasters = 0;
  int shadowDrawn = 0;       // casters drawn into the shadow map
  bool shadowWhole = false;  // the whole shadow map was drawn
  int programsBuilt = 0;     // lit program variants built (once each, as their scene loads)
  int drawCalls = 0;
};

class RenderSystem : public EngineSystem {
 public:
  // Opens the window; throws std::runtime_error without a display or OpenGL 3.3.
  explicit RenderSystem(glm::ivec2 size = {1280, 720});
  ~RenderSystem() override;

  void Render() override;

  // Each pass or overlay draws while its Registration lives: keep it as a member of its owner.
  // World passes run in the order they were added, overlays by order and then so. `active` says
  // whether the pass has something in motion of its own this frame (live particles); without
  // one the pass counts as always in motion, so every frame is drawn.
  Registration AddWorldPass(std::function<void(const ViewInfo&)> pass, std::function<bool()> active = nullptr);
  Registration AddOverlay(int order, std::function<void(glm::ivec2 viewport)> overlay);

  // The frame as last shown, as a PNG; false (logged) when none was drawn yet or it can't be
  // written. Drawn again for the purpose, so call it between frames.
  bool Screenshot(const std::filesystem::path& path);

  // The 3D part's resolution as a fraction of the window's (kMinRenderScale..1, drawn smaller
  // and scaled up); the UI always draws at full resolution. SetRenderScale fixes it.
  static constexpr float kMinRenderScale = 0.4f;
  void SetRenderScale(float scale);
  // Lets the renderer pick the scale: 1 on hardware. On a software rasterizer it starts from a
  // quick measurement of the fill rate and, with `followFrames`, then follows the frames
  // (AdaptiveScale), so the 3D part keeps the display rate as the machine's load comes and goes.
  void AdaptRenderScale(bool followFrames);
  float renderScale() const;

  Window& window() { return window_; }
  const RenderStats& stats() const { return stats_; }
  // The renderer of the open window; nullptr in headless runs.
  static RenderSystem* current();
  long presentedFrames() const { return presented_; }  // frames put on screen so far

 private:
  struct Gpu;
  // Draws the frame unless it would show exactly what the window shows already (nothing moved,
  // no text or input changed); `force` draws anyway. True when drawn.
  bool DrawFrame(bool force);
  std::optional<float> MeasureRenderScale();  // none on hardware
  Window window_;
  std::unique_ptr<Gpu> gpu_;
  RenderStats stats_;
  long presented_ = 0;
  std::optional<AdaptiveScale> adaptive_;  // while the renderer picks the scale
};

}  // namespace sc
