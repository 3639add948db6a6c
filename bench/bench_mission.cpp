// Whole missions driven by the autopilot, through the real binary: wall time against game time
// for each level headless, and the peak memory of a windowed mission when a display is there.
//   bench_mission            (headless only)
//   DISPLAY=:N LIBGL_ALWAYS_SOFTWARE=1 bench_mission   (adds the windowed run)
#include "median.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

struct Run {
  double wall = 0, game = 0;
  long maxRssKb = 0;
  bool ok = false;
};

// Plays one level in a child process and reads the game time back from its log. The level is
// zero-based; game stays 0 if the log has no matching line.
Run Mission(int level, bool headless) {
  fs::path dir = fs::temp_directory_path() / "sc_bench_mission";
  // Emptying the directory keeps an earlier run's log from being read as this one's.
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path script = dir / "finish.txt";
  // Events count from one, so level 0 waits for level_complete1. The temporary stream closes at
  // the end of this statement, so the script is on disk before the fork.
  std::ofstream(script) << "wait-until event level_complete" << level + 1 << " timeout 400\nquit\n";
  std::vector<std::string> args = {SC_STUNTCAR_BIN, "--mission", std::to_string(level), "--autopilot",
                                   "--data-dir", dir.string(), "--script", script.string(), "--log-level", "info"};
  if (headless) args.push_back("--headless");
  else args.insert(args.end(), {"--fixed-dt", "0.0166666667"});
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    freopen("/dev/null", "w", stderr);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the parent's exit handlers and copied stdio
    // buffers, and 127 makes the run count as not ok.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this child alone, so earlier runs cannot raise its peak memory.
  wait4(pid, &status, 0, &usage);
  Run r;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.maxRssKb = usage.ru_maxrss;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::ifstream log(dir / "stuntcar.log");
  std::string line;
  // A line such as "ran 5400 frames: 90.0 s of game time" yields 90.0; if several match, the last
  // wins.
  std::regex ran(R"(ran \d+ frames: ([0-9.]+) s of game time)");
  std::smatch m;
  while (std::getline(log, line))
    if (std::regex_search(line, m, ran)) r.game = std::stod(m[1]);
  return r;
}

int main() {
  std::printf("%-6s %10s %10s %8s\n", "level", "game s", "wall s", "ratio");
  for (int level = 0; level < 3; ++level) {
    std::vector<double> walls;
    double game = 0;
    bool ok = true;
    for (int i = 0; i < 5; ++i) {
      Run r = Mission(level, true);
      ok = ok && r.ok;
      walls.push_back(r.wall);
      // Wall time is the median of five runs, but game time is simply the last run's.
      game = r.game;
    }
    double wall = Median(walls);
    // The ratio is game seconds per wall second: 60 s played in 0.5 s prints 120x.
    std::printf("%-6d %10.1f %10.3f %7.0fx%s\n", level + 1, game, wall, game / wall, ok ? "" : "  (not finished)");
  }
  if (std::getenv("DISPLAY")) {
    Run r = Mission(0, false);
    std::printf("windowed level 1: %.1f s of game time, peak memory %.1f MB%s\n", r.game, r.maxRssKb / 1024.0,
                r.ok ? "" : " (not finished)");
  }
}
