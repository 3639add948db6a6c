// UI per frame with 200 widgets (100 buttons with labels, 50 texts, 50 images, in a scroll view
// and a panel): layout of every rectangle plus routing a finger that presses, drags and lifts;
// and, separately, building the overlay's draw list (headless: Draw2D collects, nothing uploads).
#include "art/game_art.h"
#include "platform/input/input.h"
#include "platform/render/draw2d.h"
#include "platform/ui/canvas_overlay.h"
#include "platform/ui/event_system.h"
#include "platform/ui/walk.h"
#include "platform/ui/widgets.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const sc::art::GameArt kGameArt;  // the game's pictures and sounds, registered for the run

using namespace sc;

struct Scene200 {
  Engine engine;
  ui::EventSystem* events = engine.AddSystem<ui::EventSystem>();
  ui::Canvas* canvas = ui::MakeCanvas("Canvas");
  int clicks = 0;

  Scene200() {
    ui::ScrollRect* scroll = ui::MakeScrollView(canvas->gameObject(), "Levels");
    scroll->GetComponent<ui::RectTransform>()->Place({0.5f, 0.f}, {1200, 320}, {0, 20});
    scroll->content->sizeDelta.x = 50 * 110;
    for (int i = 0; i < 100; ++i) {
      ui::Button* b = ui::MakeButton(scroll->content->gameObject(), "Level" + std::to_string(i), std::to_string(i + 1));
      b->GetComponent<ui::RectTransform>()->Place({0, i % 2 ? 0.f : 1.f}, {100, 100}, {110.f * (i / 2), 0});
      b->onClick.AddListener([this] { ++clicks; });
    }
    GameObject* panel = ui::MakePanel(canvas->gameObject(), "Panel");
    panel->GetComponent<ui::RectTransform>()->Place({0.5f, 1.f}, {1200, 360}, {0, -10});
    for (int i = 0; i < 50; ++i) {
      ui::Text* t = ui::MakeText(panel, "Text" + std::to_string(i), "Label " + std::to_string(i), ui::TextStyle::Small);
      t->GetComponent<ui::RectTransform>()->Place({0, 1}, {110, 30}, {10.f + 118.f * (i % 10), -10.f - 70.f * (i / 10)});
      ui::Image* im = ui::MakeImage(panel, "Image" + std::to_string(i), "star", ui::theme::Success);
      im->GetComponent<ui::RectTransform>()->Place({0, 1}, {30, 30}, {10.f + 118.f * (i % 10), -42.f - 70.f * (i / 10)});
    }
    engine.Frame(1.0 / 60.0);
  }
};

// Every frame: the finger's touch routed (raycasts through all canvases) and every rectangle
// placed, as the overlay's walk does.
void BM_LayoutAndRouting200Widgets(benchmark::State& state) {
  Scene200 s;
  int frame = 0;
  size_t nodes = 0;
  for (auto _ : state) {
    // A finger cycles: press on a level button, drag the scroll view, lift.
    int phase = frame++ % 20;
    glm::vec2 at{200.f + 10.f * phase, 560.f};
    TouchPhase p = phase == 0 ? TouchPhase::Began : phase == 19 ? TouchPhase::Ended : TouchPhase::Moved;
    Input::SetTouches({{0, at, {10, 0}, p}});
    s.events->Input();
    nodes = 0;
    for (ui::Canvas* c : ui::Canvas::InDrawOrder())
      ui::WalkCanvas(*c, [&](const ui::UiNode& n) { benchmark::DoNotOptimize(n.place.rect); ++nodes; });
  }
  state.counters["objects"] = static_cast<double>(nodes);
  Input::SetTouches({});
}
BENCHMARK(BM_LayoutAndRouting200Widgets)->Unit(benchmark::kMicrosecond);

// The overlay's CPU side: draw list for every graphic, texts from their cached layouts.
void BM_DrawList200Widgets(benchmark::State& state) {
  Scene200 s;
  size_t vertices = 0;
  for (auto _ : state) {
    ui::DrawCanvases({1280, 720});
    vertices = Draw2D::pending().vertices.size();
    Draw2D::Flush();
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_DrawList200Widgets)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
