// Core loop: one frame with 5,000 live objects and 10,000 running routines.
// Cold start: `stuntcar --headless --frames 1`, spawned as a player would.
#include "platform/core/engine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

struct Spinner : sc::Component {
  float angle = 0;
  void Update() override { angle += sc::Time::deltaTime(); }
};

struct Waiter : sc::Component {
  int ticks = 0;
  // Each Waiter starts two endless coroutines, so 5,000 of them give the 10,000 routines. Blink
  // mostly waits on its half-second timer, while EveryFrame asks to resume on the next frame, so
  // both kinds of wait are loaded.
  void Start() override {
    StartRoutine(Blink(0.5f));
    StartRoutine(EveryFrame());
  }
  sc::Routine Blink(float s) {
    while (true) co_await sc::WaitForSeconds{s};
  }
  sc::Routine EveryFrame() {
    while (true) {
      ++ticks;
      co_await sc::NextFrame{};
    }
  }
};

void BM_Frame5000Objects10000Routines(benchmark::State& state) {
  sc::Engine engine;
  for (int i = 0; i < 5000; ++i) {
    sc::GameObject* g = sc::GameObject::Create(std::string("o").append(std::to_string(i)));
    g->AddComponent<Spinner>();
    g->AddComponent<Waiter>();
  }
  // One frame runs before the timed loop, which keeps first-frame work out of the figure.
  engine.Frame(1.0 / 60.0);
  for (auto _ : state) engine.Frame(1.0 / 60.0);
  state.counters["routines"] = static_cast<double>(engine.runningRoutineCount());
}
BENCHMARK(BM_Frame5000Objects10000Routines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ColdStartHeadlessOneFrame(benchmark::State& state) {
  std::string cmd = std::string(SC_STUNTCAR_BIN) + " --headless --frames 1 --log-level off --data-dir /tmp/sc_bench_cold";
  for (auto _ : state) {
    // std::system goes through a shell, so the time covers the shell, process start, the frame and
    // exit.
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("stuntcar failed");
  }
}
// Fixed counts give 20 x 5 = 100 launches, and only the aggregates over the five repetitions are
// printed.
BENCHMARK(BM_ColdStartHeadlessOneFrame)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
