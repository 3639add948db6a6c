// levelcheck [--levels DIR] [--cars car_0,car_3] [--driver autopilot|keyboard] [--reaction S] [--no-anticipation]
// [--trace]: drives every level headless with every car of the catalogue (check/level_check.h says how and what fails).
// Every drive takes well under a second of CPU: the whole set runs in one process. The autopilot
// (the default) prints the time left per level and car; the keyboard driver's table, the times
// to the Finish beside the autopilot's, is markdown for docs/levels.md.
#include "art/game_art.h"
#include "check/level_check.h"
#include "platform/log/log.h"
#include "platform/resources/resource_store.h"
#include "state/catalogue.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sc {
namespace {

std::string Seconds(double t) { return t < 0 ? std::string("--") : fmt::format("{:.1f}", t); }

void PrintTimesLeft(const std::vector<LevelCheckRow>& rows, const std::vector<std::string>& cars) {
  fmt::print("time left (s) from the spawn, per level and car\n{:<14}{:>6}", "level", "time");
  for (const auto& car : cars) fmt::print("{:>8}", car);
  fmt::print("\n");
  for (const LevelCheckRow& row : rows) {
    fmt::print("{:<14}{:>6}", row.file, row.LevelTime);
    for (double t : row.spawn) fmt::print("{:>8}", Seconds(t < 0 ? t : row.LevelTime - t));
    fmt::print("\n");
  }
}

// Markdown, for docs/levels.md: the times from the spawn beside the autopilot's, with how many
// drives from the checkpoints finished; then the times from each checkpoint.
void PrintKeyboardTables(const std::vector<LevelCheckRow>& rows, const std::vector<std::string>& cars) {
  auto header = [&](const char* first, bool counts) {
    fmt::print("| {} |", first);
    for (const auto& car : cars) fmt::print(" {} |", car);
    fmt::print("{}\n|---|---:|", counts ? " from checkpoints |" : "");
    for (size_t c = 0; c < cars.size() + counts; ++c) fmt::print("---:|");
    fmt::print("\n");
  };
  fmt::print("Seconds to the Finish from the spawn, keyboard driver (autopilot); -- did not finish\n\n");
  header("level | LevelTime", true);
  for (const LevelCheckRow& row : rows) {
    fmt::print("| {} | {} |", row.file, row.LevelTime);
    int drives = 0, finished = 0;
    for (size_t c = 0; c < cars.size(); ++c) {
      if (c >= row.spawn.size()) {  // an invalid file: no drives
        fmt::print(" -- |");
        continue;
      }
      fmt::print(" {} ({}) |", Seconds(row.spawn[c]), Seconds(row.autopilot[c]));
      for (const auto& from : row.fromGate) drives += 1, finished += from[c] >= 0;
    }
    fmt::print(" {}/{} |\n", finished, drives);
  }
  fmt::print("\nSeconds to the Finish from each checkpoint, keyboard driver\n\n");
  header("level | checkpoint", false);
  for (const LevelCheckRow& row : rows)
    for (size_t i = 0; i < row.gates.size(); ++i) {
      fmt::print("| {} | {} |", row.file, row.gates[i]);
      for (double t : row.fromGate[i]) fmt::print(" {} |", Seconds(t));
      fmt::print("\n");
    }
  fmt::print("\n");
}

}  // namespace
}  // namespace sc

int main(int argc, char** argv) {
  using namespace sc;
  CLI::App cli{"Drives every level with every car and reports the time left"};
  std::filesystem::path levels = ResourceStore::ContentDir() / "levels";
  std::vector<std::string> only;
  CheckDriver driver = CheckDriver::Autopilot;
  cli.add_option("--levels", levels, "The folder of level files")->check(CLI::ExistingDirectory);
  cli.add_option("--cars", only, "Drive only these cars (default: every car of the catalogue)")->delimiter(',');
  cli.add_option("--driver", driver, "Who drives: the autopilot, or a person's keys with a 0.25 s reaction")
      ->transform(CLI::CheckedTransformer(std::map<std::string, CheckDriver>{{"autopilot", CheckDriver::Autopilot},
                                                                             {"keyboard", CheckDriver::Keyboard}}));
  bool trace = false;
  cli.add_flag("--trace", trace, "Print where each car is ten times a second (to stderr)");
  KeyboardHabits habits;
  cli.add_option("--reaction", habits.reactionTime, "The keyboard driver's reaction time in seconds (default 0.25)")
      ->check(CLI::Range(0.0, 2.0));
  bool noAnticipation = false;
  cli.add_flag("--no-anticipation", noAnticipation,
               "The keyboard driver acts on what it saw as it was, not carried forward by its reaction time");
  CLI11_PARSE(cli, argc, argv);
  habits.anticipate = !noAnticipation;
  Log::SetLevel(Log::Level::Error);  // the drives' build lines would bury the table

  const art::GameArt art;  // the cars' sounds
  RegisterCatalogueKinds();
  auto catalogue = S_AllCars::Instance();
  if (!catalogue) {
    fmt::print(stderr, "levelcheck: the car catalogue did not load (see the log)\n");
    return 1;
  }
  std::vector<std::string> cars = only.empty() ? catalogue->vehicle_cars : only;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(levels))
    if (e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());

  std::vector<LevelCheckRow> rows;
  for (const auto& file : files) rows.push_back(CheckLevel(file, cars, driver, trace, std::nullopt, habits));
  if (driver == CheckDriver::Keyboard) PrintKeyboardTables(rows, cars);
  else PrintTimesLeft(rows, cars);
  int faults = 0;
  for (const LevelCheckRow& row : rows) faults += static_cast<int>(row.faults.size());
  for (const LevelCheckRow& row : rows)
    for (const auto& fault : row.faults) fmt::print(stderr, "{}: {}\n", row.file, fault);
  fmt::print("{} levels, {} cars: {}\n", rows.size(), cars.size(), faults ? fmt::format("{} faults", faults) : "ok");
  return faults ? 1 : 0;
}
