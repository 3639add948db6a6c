// Frame time of the renderer at 1280x720: a course of 500 meshes with sun shadows, once with
// meshes shared between pieces (instanced) and once with every piece its own mesh; and the
// CPU an idle menu frame loop takes under the frame cap.
// Usage: xvfb-run -s "-screen 0 1280x720x24" bench_render   (Mesa's software GL is forced)
#include "art/theme.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/components.h"
#include "platform/render/draw2d.h"
#include "platform/render/render_system.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// Yaw comes from the position alone, 0.3 degrees per unit of z: a slab at z = 300 is turned 90
// degrees. Both runs therefore get the same layout, whichever way meshes are shared.
void Place(std::shared_ptr<sc::Mesh> mesh, glm::vec3 at, glm::vec3 scale, glm::vec4 color, const char* pattern) {
  sc::GameObject* g = sc::GameObject::Create("Piece");
  g->localPosition = at;
  g->localScale = scale;
  g->localRotation = glm::angleAxis(glm::radians(at.z * 0.3f), glm::vec3(0, 1, 0));
  auto* r = g->AddComponent<sc::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->color = color;
  r->pattern = pattern;
}

// 500 pieces along a winding 600 m course: deck slabs with kerbs, ramps, pillars and cars.
void BuildCourse(bool shareMeshes) {
  sc::MakeEnvironment("day");
  auto box = sc::Mesh::Box(glm::vec3(1));
  auto wedge = sc::Mesh::Wedge(glm::vec3(1));
  auto pillar = sc::Mesh::Cylinder(0.5f, 1, 24);
  auto car = sc::Mesh::Merge({{sc::Mesh::Box({1.8f, 0.6f, 4}), glm::translate(glm::mat4(1), {0, 0.5f, 0})},
                              {sc::Mesh::Box({1.5f, 0.5f, 2}), glm::translate(glm::mat4(1), {0, 1.05f, -0.3f})},
                              {sc::Mesh::Cylinder(0.35f, 0.3f, 16), glm::rotate(glm::translate(glm::mat4(1), {0.9f, 0.35f, 1.3f}), 1.57f, {0, 0, 1})}});
  // With sharing on, the 500 pieces point at just four mesh objects. With it off, each call copies
  // the source into a new object, so the geometry is equal but no two pieces hold the same
  // pointer.
  auto own = [&](const std::shared_ptr<sc::Mesh>& m) { return shareMeshes ? m : std::make_shared<sc::Mesh>(*m); };
  for (int i = 0; i < 500; ++i) {
    // Integer division puts five consecutive pieces in one row: 0 to 4 at z = 0, 5 to 9 at z = 6,
    // and the last five at z = 594.
    float z = static_cast<float>(i / 5) * 6.f;
    float x = std::sin(z * 0.01f) * 30.f;
    switch (i % 5) {
      case 0: Place(own(box), {x, -0.5f, z}, {14, 1, 6}, {0.36f, 0.38f, 0.42f, 1}, "grid"); break;
      case 1: Place(own(box), {x - 7, 0.1f, z}, {0.6f, 0.2f, 6}, glm::vec4(1), "kerb"); break;
      case 2: Place(own(box), {x + 7, 0.1f, z}, {0.6f, 0.2f, 6}, glm::vec4(1), "kerb"); break;
      case 3:
        // Within this case i % 10 is 3 or 8, so rows alternate: piece 3 is a ramp, piece 8 a
        // pillar, 50 of each in all.
        if (i % 10 == 3) Place(own(wedge), {x, 0, z}, {4, 1.5f, 5}, {1, 0.54f, 0, 1}, "stripes");
        else Place(own(pillar), {x - 9, -10, z}, {1.5f, 20, 1.5f}, {0.6f, 0.65f, 0.72f, 1}, "");
        break;
      case 4: Place(own(car), {x + 3, 0, z + 2}, glm::vec3(1), {0.91f, 0.25f, 0.17f, 1}, ""); break;
    }
  }
  // Neither the camera nor the course is moved afterwards, so the timed frames all show one view
  // and their spread is not due to changing content.
  sc::GameObject* cam = sc::GameObject::Create("MainCamera");
  cam->tag = "MainCamera";
  cam->localPosition = {0, 5, -8};
  cam->localRotation = glm::angleAxis(glm::radians(14.f), glm::vec3(1, 0, 0));
  cam->AddComponent<sc::Camera>();
}

void FrameTimes(const char* what, bool shareMeshes) {
  sc::Engine engine;
  auto* renderer = engine.AddSystem<sc::RenderSystem>();
  // Zero lifts the frame cap; otherwise the times would include the wait that paces frames.
  renderer->window().SetFrameCap(0);
  BuildCourse(shareMeshes);
  for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60);  // uploads, warm caches
  std::vector<double> ms;
  for (int i = 0; i < 200; ++i) {
    auto t0 = Clock::now();
    engine.Frame(1.0 / 60);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  // Sorting lets the percentiles be read by index: of 200 samples, 100 is the median and 190 the
  // 95th percentile.
  std::sort(ms.begin(), ms.end());
  // Read once after the loop, so the counts are not averages over the timed frames.
  const sc::RenderStats& s = renderer->stats();
  fmt::print("{:<34} median {:6.2f} ms  p95 {:6.2f} ms  ({} drawn, {} culled, {} casters, {} draw calls)\n", what,
             ms[ms.size() / 2], ms[ms.size() * 95 / 100], s.visible, s.culled, s.shadowCasters, s.drawCalls);
}

// User plus system time of the whole process, its threads included. Only differences between two
// calls matter.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A menu: no 3D, a backdrop and a few panels, paced by vsync or the frame cap.
void IdleCpu() {
  sc::Engine engine;
  auto* renderer = engine.AddSystem<sc::RenderSystem>();
  // Declared after the engine, so it is destroyed first, while the renderer it was registered with
  // still exists.
  sc::Registration overlay = renderer->AddOverlay(0, [](glm::ivec2 size) {
    sc::Draw2D::Quad({0, 0, static_cast<float>(size.x), static_cast<float>(size.y)}, nullptr, {0, 0, 1, 1},
                     {0.06f, 0.09f, 0.16f, 1});
    for (int i = 0; i < 6; ++i)
      sc::Draw2D::Quad({100.f + i * 180.f, 300, 160, 120}, nullptr, {0, 0, 1, 1}, {0.11f, 0.16f, 0.22f, 1});
  });
  double wall0 = std::chrono::duration<double>(Clock::now().time_since_epoch()).count(), cpu0 = CpuSeconds();
  int frames = 0;
  auto end = Clock::now() + std::chrono::seconds(10);
  // The frame cap is left as it is here and the loop has no sleep, so any pacing happens inside
  // Frame. The deadline is checked between frames, so the last one may overrun it; the results
  // divide by the measured time, not by 10.
  while (Clock::now() < end) {
    engine.Frame(1.0 / 60);
    ++frames;
  }
  double wall = std::chrono::duration<double>(Clock::now().time_since_epoch()).count() - wall0;
  // Half a second of CPU over 10 s prints as 5 %; several busy threads can push it above 100.
  fmt::print("{:<34} {:.1f} fps, CPU {:.1f} % of one core (vsync {})\n", "idle menu loop, 10 s", frames / wall,
             100 * (CpuSeconds() - cpu0) / wall, renderer->window().vsync() ? "on" : "off");
}

}  // namespace

int main() {
  if (!std::getenv("DISPLAY")) {
    fmt::print("no DISPLAY: run under xvfb-run -s \"-screen 0 1280x720x24\"\n");
    return 0;
  }
  // Must be set before the first RenderSystem is created, since Mesa reads it while setting up GL.
  // The final 1 overwrites a value already in the environment.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  sc::Log::SetLevel(sc::Log::Level::Error);
  FrameTimes("500 meshes, shared (instanced)", true);
  FrameTimes("500 meshes, each its own", false);
  IdleCpu();
}
