// render_sounds OUT_DIR [NAME...]: writes every synthesised clip (or only the named ones) to
// OUT_DIR/NAME.wav, 16-bit PCM, and prints length, peak, RMS and generation time of each, so
// people can listen to the game's sounds and check them (e.g. `sox OUT_DIR/blast.wav -n stat`).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "art/game_art.h"
#include "platform/audio/synth/synth.h"

// Works through a list of clips one at a time: check the name, time the synthesis, measure the
// samples, print a table row, write the WAV. An unknown name or a failed write is counted rather
// than ending the run, so the other clips are still produced and the exit status becomes 1 at the
// end. Bad usage and an uncreatable folder return before any clip is made.
int main(int argc, char** argv) {
  const sc::art::GameArt art;
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    std::fprintf(stderr, "usage: render_sounds OUT_DIR [NAME...]\nclips:");
    for (const std::string& n : sc::synth::ClipNames()) std::fprintf(stderr, " %s", n.c_str());
    std::fprintf(stderr, "\n");
    return argc < 2 ? 2 : 0;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "render_sounds: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  // The early return above guarantees argc is at least 2, so this range is valid; with only
  // OUT_DIR given it is empty, which selects all clips.
  std::vector<std::string> names(argv + 2, argv + argc);
  if (names.empty()) names = sc::synth::ClipNames();
  int failures = 0;
  double totalMs = 0.0;
  std::printf("%-24s %3s %4s %8s %6s %6s %8s\n", "clip", "ch", "loop", "seconds", "peak", "rms", "gen ms");
  for (const std::string& name : names) {
    if (!sc::synth::HasClip(name)) {
      std::fprintf(stderr, "render_sounds: no clip named '%s'\n", name.c_str());
      ++failures;
      continue;
    }
    auto t0 = std::chrono::steady_clock::now();
    sc::synth::PcmClip clip = sc::synth::Generate(name);
    // The clock is read before measuring and writing, so the figure covers Generate alone.
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    totalMs += ms;
    float peak = 0.0f;
    double sum = 0.0;
    for (float s : clip.samples) {
      peak = std::max(peak, std::fabs(s));
      // Widening to double before multiplying limits rounding error over long clips. Samples of
      // all channels are pooled: 0.5 and -0.5 sum to 0.5, giving an RMS of 0.5.
      sum += double(s) * s;
    }
    // An empty clip would otherwise divide zero by zero and print NaN.
    double rms = clip.samples.empty() ? 0.0 : std::sqrt(sum / double(clip.samples.size()));
    std::printf("%-24s %3d %4s %8.3f %6.3f %6.3f %8.2f\n", name.c_str(), clip.channels, clip.loop ? "yes" : "no",
                clip.LengthSeconds(), peak, rms, ms);
    if (!sc::synth::WriteWav(clip, dir / (name + ".wav"))) ++failures;
  }
  std::printf("total generation: %.1f ms\n", totalMs);
  return failures == 0 ? 0 : 1;
}
