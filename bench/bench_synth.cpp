// Synthesis timing: the whole catalogue (what start-up would pay if it generated everything
// eagerly) and each clip on its own; 5 repetitions, the median is the figure to read.
#include <benchmark/benchmark.h>

#include "art/game_art.h"
#include "platform/audio/synth/synth.h"

namespace {

const sc::art::GameArt kGameArt;  // the game's pictures and sounds, registered for the run

void BM_GenerateAll(benchmark::State& state) {
  size_t samples = 0;
  for (auto _ : state) {
    samples = 0;
    for (const std::string& name : sc::synth::ClipNames()) {
      sc::synth::PcmClip clip = sc::synth::Generate(name);
      samples += clip.samples.size();
      benchmark::DoNotOptimize(clip.samples.data());
    }
  }
  state.counters["samples"] = double(samples);
}
BENCHMARK(BM_GenerateAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GenerateOne(benchmark::State& state, std::string name) {
  for (auto _ : state) {
    sc::synth::PcmClip clip = sc::synth::Generate(name);
    benchmark::DoNotOptimize(clip.samples.data());
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const std::string& name : sc::synth::ClipNames())
    benchmark::RegisterBenchmark(("BM_Generate/" + name).c_str(), BM_GenerateOne, name)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
