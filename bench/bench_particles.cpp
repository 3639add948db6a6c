// Particles: one 60 Hz simulation step of a system holding 2,000 live particles (steady state:
// as many born as die each step), and building the sorted draw list for the same 2,000.
// 9 repetitions; the median is the figure to read.
#include "platform/core/engine.h"
#include "platform/particles/particle_renderer.h"
#include "platform/particles/presets.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

namespace {

sc::ParticleSystem* TwoThousand() {
  sc::BuildScope scope;
  auto* ps = sc::GameObject::Create("Emitter")->AddComponent<sc::ParticleSystem>();
  sc::particles::Fire(*ps);
  ps->startLifetime = 1.f;
  ps->rateOverTime = 2000.f;
  ps->maxParticles = 4000;
  ps->seed = 1;
  return ps;
}

void BM_Simulate2000(benchmark::State& state) {
  sc::Engine engine;
  sc::ParticleSystem* ps = TwoThousand();
  for (int i = 0; i < 120; ++i) ps->Simulate(1.f / 60.f);
  for (auto _ : state) {
    ps->Simulate(1.f / 60.f);
    benchmark::DoNotOptimize(ps->particles().data());
  }
  state.counters["particles"] = static_cast<double>(ps->particleCount());
}
BENCHMARK(BM_Simulate2000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DrawList2000(benchmark::State& state) {
  sc::Engine engine;
  sc::ParticleSystem* ps = TwoThousand();
  for (int i = 0; i < 120; ++i) ps->Simulate(1.f / 60.f);
  glm::mat4 view = glm::lookAt(glm::vec3(0, 2, -8), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0));
  for (auto _ : state) benchmark::DoNotOptimize(sc::particles::BuildInstances({ps}, view));
  state.counters["particles"] = static_cast<double>(ps->particleCount());
}
BENCHMARK(BM_DrawList2000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
