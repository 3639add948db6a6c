// Generated-art timing: every sprite (what start-up pays to draw them all), each sprite on its
// own, and baking each font face at the small, heading and title sizes; 5 repetitions, the
// median is the figure to read.
#include <benchmark/benchmark.h>

#include "art/game_art.h"
#include "platform/raster/font.h"
#include "platform/raster/sprites.h"

namespace {

const sc::art::GameArt kGameArt;  // the game's pictures and sounds, registered for the run

const sc::FontLibrary::FacePaths kFaces = sc::FontLibrary::SystemFaces();
const char* const kFaceNames[] = {"Sans", "SansBold", "MonoBold"};

void Measured(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

void BM_MakeAllSprites(benchmark::State& state) {
  // The countdown pictures share the process-wide fonts; bake them outside the timing.
  sc::sprites::Get("countdown_0");
  sc::sprites::Get("countdown_1");
  size_t pixels = 0;
  for (auto _ : state) {
    pixels = 0;
    for (const std::string& name : sc::sprites::Names()) {
      sc::Image image = sc::sprites::Make(name);
      pixels += image.rgba.size() / 4;
      benchmark::DoNotOptimize(image.rgba.data());
    }
  }
  state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_MakeAllSprites)->Apply(Measured);

void BM_MakeSprite(benchmark::State& state, std::string name) {
  sc::sprites::Get("countdown_0");
  sc::sprites::Get("countdown_1");
  for (auto _ : state) {
    sc::Image image = sc::sprites::Make(name);
    benchmark::DoNotOptimize(image.rgba.data());
  }
}

void BM_BakeFont(benchmark::State& state, int face, int size) {
  int atlasPixels = 0;
  for (auto _ : state) {
    auto font = sc::Font::Load(kFaces[face], static_cast<float>(size));
    if (!font) {
      state.SkipWithError("font did not load");
      return;
    }
    atlasPixels = font->AtlasWidth() * font->AtlasHeight();
    benchmark::DoNotOptimize(font->AtlasCoverage().data());
  }
  state.counters["atlas_px"] = atlasPixels;
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const std::string& name : sc::sprites::Names())
    benchmark::RegisterBenchmark(("BM_MakeSprite/" + name).c_str(), BM_MakeSprite, name)->Apply(Measured);
  for (int face = 0; face < 3; ++face)
    for (int size : {18, 30, 44})
      benchmark::RegisterBenchmark(("BM_BakeFont/" + std::string(kFaceNames[face]) + "/" + std::to_string(size)).c_str(),
                                   BM_BakeFont, face, size)
          ->Apply(Measured);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
