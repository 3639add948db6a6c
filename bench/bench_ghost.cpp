// The ghost's costs: recording a frame's sample, replaying a frame's pose, the file a minute
// of driving makes and takes to save, and (with a display) drawing the translucent car.
//   bench_ghost
//   xvfb-run -s "-screen 0 1280x720x24" bench_ghost   (adds the drawing cost, software GL: frames
//   with and without the ghost alternate, and the figure is the median of their differences)
#include "art/game_art.h"
#include "art/theme.h"
#include "median.h"
#include "mission/ghost.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/components.h"
#include "platform/render/render_system.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const sc::art::GameArt kGameArt;

double Micros(Clock::time_point from) { return std::chrono::duration<double, std::micro>(Clock::now() - from).count(); }

// A minute of driving recorded from a real car, one sample per 60 Hz frame asked for.
sc::GhostRun RecordAMinute(double& usPerFrame) {
  sc::Engine engine;
  auto* car = sc::VehiclePackage::SpawnCar("car_0", {0, 0, 0}, glm::quat(1, 0, 0, 0),
                                           {.registerAsPlayer = true, .engineRunning = true})
                  ->GetComponent<sc::VehicleController>();
  engine.Frame(1.0 / 60);
  sc::GhostRecorder recorder;
  recorder.Begin("car_0");
  constexpr int kFrames = 3600;
  auto t0 = Clock::now();
  for (int i = 0; i < kFrames; ++i) recorder.Sample(*car, static_cast<float>(i) / 60.f);
  usPerFrame = Micros(t0) / kFrames;
  return recorder.run();
}

double ReplayMicrosPerFrame(const sc::GhostRun& run) {
  sc::Engine engine;
  sc::GameObject* ghost = sc::SpawnGhost(run);
  auto* car = ghost->GetComponent<sc::GhostCar>();
  constexpr int kFrames = 3600;
  auto t0 = Clock::now();
  for (int i = 0; i < kFrames; ++i) car->Apply(static_cast<float>(i) / 60.f);
  return Micros(t0) / kFrames;
}

struct DrawCost {
  double frameMs = 0;  // median frame without the ghost, wall time
  double wallMs = 0;   // median of (frame with - frame without), wall time
  double cpuMs = 0;    // the same in CPU time of the whole process, the rasterizer's threads included
  int drawCalls = 0;   // added by the ghost
};

double ProcessCpuMillis() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A small course with the player's car and the ghost `ahead` metres in front of it, drawn with
// the ghost shown and hidden on alternate frames of one engine: a drift in the shared machine's
// speed then moves both halves of each pair alike.
DrawCost MeasureDrawing(const sc::GhostRun& run, float ahead, float renderScale) {
  sc::Engine engine;
  auto* renderer = engine.AddSystem<sc::RenderSystem>();
  renderer->window().SetFrameCap(0);
  renderer->SetRenderScale(renderScale);
  sc::MakeEnvironment("day");
  sc::GameObject* floor = sc::GameObject::Create("Floor");
  auto* mesh = floor->AddComponent<sc::MeshRenderer>();
  mesh->mesh = sc::Mesh::Plane({60.f, 200.f});
  mesh->pattern = "grid";
  sc::VehiclePackage::SpawnCar("car_0", {2, 0, 3}, glm::quat(1, 0, 0, 0), {.registerAsPlayer = true});
  sc::GameObject* ghost = sc::SpawnGhost(run);
  ghost->localPosition = {2, 0, 3 + ahead};
  sc::GameObject* cam = sc::GameObject::Create("MainCamera");
  cam->tag = "MainCamera";
  cam->localPosition = {0, 3, -6};
  cam->localRotation = glm::angleAxis(glm::radians(14.f), glm::vec3(1, 0, 0));
  cam->AddComponent<sc::Camera>();
  for (int i = 0; i < 20; ++i) {  // both looks compiled and warm
    ghost->SetActive(i % 2 == 0);
    engine.Frame(1.0 / 60);
  }
  std::vector<double> without, wallDiff, cpuDiff;
  int calls[2] = {};
  for (int pair = 0; pair < 400; ++pair) {
    double wall[2], cpu[2];
    for (int shown = 0; shown < 2; ++shown) {
      ghost->SetActive(shown == 1);
      auto t0 = Clock::now();
      double c0 = ProcessCpuMillis();
      engine.Frame(1.0 / 60);
      cpu[shown] = ProcessCpuMillis() - c0;
      wall[shown] = Micros(t0) / 1000.0;
      calls[shown] = renderer->stats().drawCalls;
    }
    without.push_back(wall[0]);
    wallDiff.push_back(wall[1] - wall[0]);
    cpuDiff.push_back(cpu[1] - cpu[0]);
  }
  return {Median(without), Median(wallDiff), Median(cpuDiff), calls[1] - calls[0]};
}

}  // namespace

int main() {
  sc::Log::SetLevel(sc::Log::Level::Error);
  double recordUs = 0;
  sc::GhostRun run = RecordAMinute(recordUs);
  fmt::print("{:<40} {:8.3f} us\n", "record, per 60 Hz frame", recordUs);
  fmt::print("{:<40} {:8.3f} us\n", "replay pose, per frame", ReplayMicrosPerFrame(run));
  size_t bytes = sc::ghost_file::Encode(0, run).size();
  fmt::print("{:<40} {:8.1f} KB ({} samples)\n", "file, per minute of driving", bytes / 1024.0, run.samples.size());
  std::filesystem::path file = std::filesystem::temp_directory_path() / fmt::format("sc_bench_ghost_{}.bin", ::getpid());
  auto t0 = Clock::now();
  sc::ghost_file::Save(file, 0, run);
  fmt::print("{:<40} {:8.2f} ms\n", "save a minute (write, fsync, rename)", Micros(t0) / 1000.0);
  t0 = Clock::now();
  auto loaded = sc::ghost_file::Load(file, 0);
  fmt::print("{:<40} {:8.2f} ms\n", "load and check a minute", Micros(t0) / 1000.0);
  std::filesystem::remove(file);
  if (!loaded) return 1;

  if (!std::getenv("DISPLAY")) {
    fmt::print("no DISPLAY: drawing not measured (run under xvfb-run -s \"-screen 0 1280x720x24\")\n");
    return 0;
  }
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  // At full resolution and at the smallest render scale, which slow machines draw at.
  for (float scale : {1.f, sc::RenderSystem::kMinRenderScale}) {
    // The nearest the game draws it (inside the car it is not drawn), over most of the car's
    // pixels; and mid-level.
    for (float ahead : {sc::GhostCar::kInsideTheCar, 25.f}) {
      DrawCost cost = MeasureDrawing(run, ahead, scale);
      fmt::print("{:<40} {:+8.3f} ms wall, {:+.3f} ms CPU (frame {:.2f} ms, {:+d} draw calls)\n",
                 fmt::format("draw, ghost {:g} m ahead, scale {:.2f}", ahead, scale), cost.wallMs, cost.cpuMs,
                 cost.frameMs, cost.drawCalls);
    }
  }
}
