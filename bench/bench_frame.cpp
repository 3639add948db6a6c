// The whole frame at 1280x720 on Mesa's software GL: 500 meshes with sun shadows, 200 UI
// widgets under a moving finger and 2,000 live particles, 300 frames with no frame cap, median
// and 95th percentile; the UI's share of those frames (touch routing in the input phase, the
// canvas overlay's layout, draw list and submission); and the CPU an idle menu screen takes
// over 10 s under the normal frame cap and vsync.
//
// The UI's layout and routing on their own, without a window, are bench_ui's
// BM_LayoutAndRouting200Widgets; this one measures them inside real frames.
//
// Needs an X display; under Xvfb (LIBGL_ALWAYS_SOFTWARE=1 is set here):
//   Xvfb :42 -screen 0 1280x720x24 -nolisten tcp &  DISPLAY=:42 ./bench/bench_frame
// or: xvfb-run -s "-screen 0 1280x720x24" ./bench/bench_frame
#include "art/game_art.h"
#include "art/theme.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/particles/particle_renderer.h"
#include "platform/particles/presets.h"
#include "platform/render/components.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"
#include "platform/ui/canvas_overlay.h"
#include "platform/ui/event_system.h"
#include "platform/ui/widgets.h"

#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const sc::art::GameArt kGameArt;  // the game's pictures and sounds, registered for the run

using namespace sc;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double, std::milli>(to - from).count(); }

struct Spread {
  double median, p95;
};
Spread Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[v.size() * 95 / 100]};
}

// Marks the time in the input phase; one before and one after the event system bracket its routing.
class Stamp : public EngineSystem {
 public:
  explicit Stamp(Clock::time_point& at) : at_(at) {}
  void Input() override { at_ = Clock::now(); }

 private:
  Clock::time_point& at_;
};

// 500 pieces in a 10 x 50 block ahead of the camera, all casting shadows: deck slabs, kerbs,
// ramps, pillars and balls, a few meshes shared between many pieces as in a level.
void BuildWorld() {
  MakeEnvironment("day");
  auto box = Mesh::Box(glm::vec3(1.f));
  auto wedge = Mesh::Wedge(glm::vec3(1.f));
  auto pillar = Mesh::Cylinder(0.5f, 1.f, 24);
  auto ball = Mesh::Sphere(0.5f, 16);
  for (int i = 0; i < 500; ++i) {
    GameObject* g = GameObject::Create("Piece" + std::to_string(i));
    auto* r = g->AddComponent<MeshRenderer>();
    float x = static_cast<float>(i % 10) * 4.f - 18.f, z = static_cast<float>(i / 10) * 4.f + 4.f;
    switch (i % 5) {
      case 0: r->mesh = box, r->pattern = "grid", r->color = {0.36f, 0.38f, 0.42f, 1}, g->localScale = {4, 0.4f, 4}; break;
      case 1: r->mesh = box, r->pattern = "kerb", g->localScale = {3, 0.2f, 0.6f}, g->localPosition.y = 0.3f; break;
      case 2: r->mesh = wedge, r->pattern = "stripes", r->color = {1, 0.54f, 0, 1}, g->localScale = {2.5f, 1.2f, 3}; break;
      case 3: r->mesh = pillar, r->color = {0.6f, 0.65f, 0.72f, 1}, g->localScale = {0.8f, 3, 0.8f}, g->localPosition.y = 1.5f; break;
      case 4: r->mesh = ball, r->color = {0.94f, 0.27f, 0.22f, 1}, g->localPosition.y = 0.5f; break;
    }
    g->localPosition.x = x;
    g->localPosition.z = z;
  }
  GameObject* cam = GameObject::Create("MainCamera");
  cam->tag = "MainCamera";
  cam->localPosition = {0, 8, -10};
  cam->localRotation = glm::angleAxis(glm::radians(18.f), glm::vec3(1, 0, 0));
  cam->AddComponent<Camera>();
}

// 2,000 live particles at steady state: as many born as die each frame.
ParticleSystem* BuildParticles() {
  auto* ps = GameObject::Create("Fire")->AddComponent<ParticleSystem>();
  ps->gameObject()->localPosition = {0, 1, 14};
  particles::Fire(*ps);
  ps->startLifetime = 1.f;
  ps->rateOverTime = 2000.f;
  ps->maxParticles = 4000;
  ps->seed = 1;
  return ps;
}

// 200 widgets: 100 level buttons with labels in a scroll view, 50 texts and 50 images on a panel.
void BuildUi() {
  ui::Canvas* canvas = ui::MakeCanvas("Canvas");
  ui::ScrollRect* scroll = ui::MakeScrollView(canvas->gameObject(), "Levels");
  scroll->GetComponent<ui::RectTransform>()->Place({0.5f, 0.f}, {1200, 230}, {0, 20});
  scroll->content->sizeDelta.x = 50 * 110;
  for (int i = 0; i < 100; ++i) {
    ui::Button* b = ui::MakeButton(scroll->content->gameObject(), "Level" + std::to_string(i), std::to_string(i + 1));
    b->GetComponent<ui::RectTransform>()->Place({0, i % 2 ? 0.f : 1.f}, {100, 100}, {110.f * static_cast<float>(i / 2), 0});
  }
  GameObject* panel = ui::MakePanel(canvas->gameObject(), "Panel");
  panel->GetComponent<ui::RectTransform>()->Place({0.f, 1.f}, {600, 380}, {20, -20});
  for (int i = 0; i < 50; ++i) {
    float x = 20.f + 115.f * static_cast<float>(i % 5), y = -20.f - 34.f * static_cast<float>(i / 5);
    ui::Text* t = ui::MakeText(panel, "Text" + std::to_string(i), "Label " + std::to_string(i), ui::TextStyle::Small);
    t->GetComponent<ui::RectTransform>()->Place({0, 1}, {80, 30}, {x + 34, y});
    ui::Image* im = ui::MakeImage(panel, "Image" + std::to_string(i), "star", ui::theme::Success);
    im->GetComponent<ui::RectTransform>()->Place({0, 1}, {30, 30}, {x, y});
  }
}

void FullFrames() {
  Engine engine;
  Clock::time_point beforeRouting, afterRouting, beforeOverlay, afterOverlay;
  engine.AddSystem<Stamp>(beforeRouting);
  engine.AddSystem<ui::EventSystem>();
  engine.AddSystem<Stamp>(afterRouting);
  auto* renderer = engine.AddSystem<RenderSystem>();
  renderer->window().SetFrameCap(0);
  Registration passes[] = {
      particles::InstallRenderer(*renderer),
      renderer->AddOverlay(99, [&](glm::ivec2) { beforeOverlay = Clock::now(); }),
      ui::AddCanvasOverlay(*renderer, 100),
      renderer->AddOverlay(101, [&](glm::ivec2) { afterOverlay = Clock::now(); }),
  };
  ParticleSystem* fire = nullptr;
  {
    BuildScope scope;
    BuildWorld();
    BuildUi();
    fire = BuildParticles();
  }

  std::vector<double> frame, routing, overlay;
  for (int i = 0; i < 330; ++i) {
    // A finger cycles over the level buttons: press, drag the scroll view, lift.
    int phase = i % 20;
    TouchPhase p = phase == 0 ? TouchPhase::Began : phase == 19 ? TouchPhase::Ended : TouchPhase::Moved;
    Input::SetTouches({{0, glm::vec2(300.f + 10.f * static_cast<float>(phase), 600.f), {10, 0}, p}});
    auto t0 = Clock::now();
    engine.Frame(1.0 / 60.0);
    auto t1 = Clock::now();
    if (i < 30) continue;  // uploads, font bakes and the particles' build-up
    frame.push_back(Ms(t0, t1));
    routing.push_back(Ms(beforeRouting, afterRouting));
    overlay.push_back(Ms(beforeOverlay, afterOverlay));
  }
  Input::SetTouches({});
  const RenderStats& s = renderer->stats();
  Spread f = Of(frame), r = Of(routing), o = Of(overlay);
  fmt::print("full frame, {} frames: median {:.2f} ms, p95 {:.2f} ms ({} meshes drawn, {} culled, {} shadow casters, "
             "{} draw calls; {} particles)\n",
             frame.size(), f.median, f.p95, s.visible, s.culled, s.shadowCasters, s.drawCalls, fire->particleCount());
  fmt::print("  of which UI touch routing: median {:.3f} ms, p95 {:.3f} ms\n", r.median, r.p95);
  fmt::print("  of which UI overlay (layout, draw list, submission): median {:.3f} ms, p95 {:.3f} ms\n", o.median, o.p95);
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A menu screen left alone: backdrop, panel, title and buttons, no 3D, paced as the game is.
void IdleMenu() {
  Engine engine;
  engine.AddSystem<ui::EventSystem>();
  auto* renderer = engine.AddSystem<RenderSystem>();
  Registration overlay = ui::AddCanvasOverlay(*renderer);
  {
    BuildScope scope;
    ui::Canvas* canvas = ui::MakeCanvas("Canvas");
    ui::MakeBackdrop(canvas->gameObject(), "Backdrop");
    GameObject* panel = ui::MakePanel(canvas->gameObject(), "MenuPanel");
    ui::MakeText(panel, "Title", "Stunt Car", ui::TextStyle::Title)->GetComponent<ui::RectTransform>()->Place({0.5f, 1.f}, {600, 70}, {0, -24});
    const char* labels[] = {"Play", "Garage", "Settings"};
    for (int i = 0; i < 3; ++i)
      ui::MakeButton(panel, labels[i] + std::string("Button"), labels[i], i == 0 ? ui::ButtonKind::Primary : ui::ButtonKind::Secondary)
          ->GetComponent<ui::RectTransform>()
          ->Place({0.5f, 0.5f}, {280, 64}, {0, 40.f - 80.f * static_cast<float>(i)});
  }
  for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60.0);

  auto wall0 = Clock::now();
  double cpu0 = CpuSeconds();
  int frames = 0;
  auto last = wall0;
  while (Clock::now() - wall0 < std::chrono::seconds(10)) {
    auto now = Clock::now();
    engine.Frame(std::chrono::duration<double>(now - last).count());
    last = now;
    ++frames;
  }
  double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
  fmt::print("idle menu, 10 s: {:.1f} fps, CPU (user + sys) {:.1f} % of one core (vsync {})\n", frames / wall,
             100.0 * (CpuSeconds() - cpu0) / wall, renderer->window().vsync() ? "on" : "off, frame cap 60");
}

}  // namespace

int main() {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  Log::SetLevel(Log::Level::Error);
  try {
    Window probe;
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_frame: cannot open a window ({}); run it under Xvfb, see the top of bench_frame.cpp\n", e.what());
    return 2;
  }
  FullFrames();
  IdleMenu();
}
