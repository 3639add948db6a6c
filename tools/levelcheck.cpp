// levelcheck [--levels DIR] [--cars car_0,car_3] [--driver autopilot|keyboard] [--trace]: drives every
// level headless with every car of the catalogue, from the spawn point and again from each
// checkpoint at rest (where a respawn leaves the car). Each drive has a fresh build of its level,
// so no drive finds the crates where an earlier one pushed them. Every drive takes well under a
// second of CPU: the whole set runs in one process.
//
// The autopilot (the default) drives with perfect analog input and no reaction time; it prints
// the time left per level and car, and fails when a level file is invalid, when car 0 cannot
// finish a level with 20 % of LevelTime left, when any car cannot finish a level at all, from the
// spawn or from any checkpoint, or when a car runs into a moving prop (a hammer, bar or gate).
//
// The keyboard driver drives as a person does (levelcheck_keyboard.h) and is the measure of what
// a player can finish: it fails when a file is invalid, when any car cannot finish a level from
// the spawn or from any checkpoint within LevelTime, or when car 0 keeps less than 25 % of it.
// Its table, the times to the Finish beside the autopilot's, is markdown for docs/levels.md.
#include "art/game_art.h"
#include "mission/level.h"
#include "mission/level_props.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/resources/content_reader.h"
#include "platform/resources/resource_store.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "scenes/level_builder.h"
#include "state/catalogue.h"

#include "levelcheck_keyboard.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sc {
namespace {

constexpr double kFrameTime = 1.0 / 60.0;
constexpr int kCheckIndex = 5;  // the level's build index while it is checked
constexpr double kSpareShare = 0.2;  // car 0 must finish with this share of LevelTime left...
constexpr double kKeyboardSpareShare = 0.25;  // ...and driven from the keyboard, this share

enum class Driver { Autopilot, Keyboard };

// What the car met on its way, in game seconds from the start of the drive.
struct CourseLog : Component {
  double start = 0;
  double finishedAt = -1;
  std::string lost;  // the tag of the first deadly volume met
  glm::vec3 lostAt{0.f};
  std::string knockedBy;  // the first moving prop the car ran into: a skilled run avoids them
  glm::vec3 knockedAt{0.f};
  void OnCollisionEnter(GameObject& other, const ContactInfo&) override {
    if (!knockedBy.empty()) return;
    for (GameObject* g = &other; g; g = g->parent()) {
      // Platforms are there to carry the car; hammers, bars and gates are there to be avoided.
      if (g->GetComponent<PropAnimator>() && !g->name.starts_with("platform")) {
        knockedBy = g->name;
        knockedAt = gameObject()->position();
        return;
      }
    }
  }
  void OnTriggerEnter(GameObject& other) override {
    if (other.tag == "Finish" && finishedAt < 0) finishedAt = Time::time() - start;
    if ((other.tag == "Respawner" || other.tag == "Hurdle") && lost.empty()) {
      lost = other.tag;
      lostAt = gameObject()->position();
    }
  }
};

struct Drive {
  double finishedAt = -1;  // -1: never reached the Finish
  std::string why;         // what stopped it, when it did not finish
  std::string knocked;     // the moving prop it ran into, if any
};

// `car` at rest at `from`, driven along `path`; steps until it stops (the autopilot) or finishes
// (the keyboard), is lost or runs out of `limit` seconds. `trace` prints where it is ten times a
// second, to find where a drive goes wrong.
Drive DriveFrom(Engine& engine, Driver driver, const std::string& car, const GameObject& from,
                std::vector<glm::vec3> path, std::vector<float> speeds, double limit, bool trace = false) {
  GameObject* g = VehiclePackage::SpawnCar(car, from.position(), from.rotation(),
                                           {.registerAsPlayer = true, .controllable = true, .engineRunning = true});
  g->GetComponent<VehicleController>()->canBoost = true;  // the game's boost, for who presses it
  g->SetActive(false);  // the drivers take their path as they are enabled
  auto* log = g->AddComponent<CourseLog>();
  Autopilot* pilot = nullptr;
  if (driver == Driver::Autopilot) {
    pilot = g->AddComponent<Autopilot>();
    pilot->path = std::move(path);
    pilot->speeds = std::move(speeds);
  } else {
    auto* keys = g->AddComponent<KeyboardDriver>();
    keys->path = std::move(path);
    keys->speeds = std::move(speeds);
  }
  g->SetActive(true);
  log->start = Time::time();
  auto done = [&] { return pilot ? pilot->finished() : log->finishedAt >= 0; };
  for (int frame = 0; frame < static_cast<int>(limit / kFrameTime) + 60; ++frame) {
    if (done() || !log->lost.empty() || Time::time() - log->start > limit) break;
    engine.Frame(kFrameTime);
    if (trace && frame % 6 == 0) {
      auto* vc = g->GetComponent<VehicleController>();
      glm::vec3 p = g->position(), v = vc->body().velocity(), f = g->forward();
      fmt::print(stderr, "{} t={:.1f} at ({:.1f}, {:.1f}, {:.1f}) {:.0f} km/h heading ({:.2f}, {:.2f}, {:.2f}) up.y {:.2f} "
                 "wheels {} throttle {:.0f} brake {:.0f} steer {:+.2f}\n",
                 car, Time::time() - log->start, p.x, p.y, p.z, glm::length(v) * 3.6f, f.x, f.y, f.z, g->up().y,
                 vc->GroundedWheelCount(), vc->throttle(), vc->brake(), vc->steer());
    }
  }
  Drive d;
  if (!log->knockedBy.empty())
    d.knocked = fmt::format("ran into {} at ({:.0f}, {:.0f}, {:.0f})", log->knockedBy, log->knockedAt.x,
                            log->knockedAt.y, log->knockedAt.z);
  glm::vec3 at = g->position();
  if (log->finishedAt >= 0 && log->lost.empty()) {
    d.finishedAt = log->finishedAt;
  } else if (!log->lost.empty()) {
    d.why = fmt::format("met a {} at ({:.0f}, {:.0f}, {:.0f})", log->lost, log->lostAt.x, log->lostAt.y, log->lostAt.z);
  } else if (pilot) {
    d.why = fmt::format("stopped short of the Finish at ({:.0f}, {:.0f}, {:.0f})", at.x, at.y, at.z);
  } else {
    d.why = fmt::format("out of time at ({:.0f}, {:.0f}, {:.0f})", at.x, at.y, at.z);
  }
  Destroy(g);
  engine.Frame(kFrameTime);
  return d;
}

// The rest of the autopilot's path from a checkpoint: the gate, then every waypoint ahead of it.
bool PathFrom(const Level& level, const GameObject& gate, std::vector<glm::vec3>& path, std::vector<float>& speeds) {
  const auto& all = level.autopilotPath;
  glm::vec3 at = gate.position();
  // From the waypoint nearest the gate: a course that turns back may pass ahead of it earlier.
  size_t next = 0;
  for (size_t i = 1; i < all.size(); ++i)
    if (glm::distance(all[i], at) < glm::distance(all[next], at)) next = i;
  while (next < all.size() && glm::dot(all[next] - at, gate.forward()) <= 0.f) ++next;
  if (next == 0 || next >= all.size()) return false;
  path = {at};
  speeds = {level.autopilotSpeeds[next - 1]};
  path.insert(path.end(), all.begin() + static_cast<long>(next), all.end());
  speeds.insert(speeds.end(), level.autopilotSpeeds.begin() + static_cast<long>(next), level.autopilotSpeeds.end());
  return true;
}

// Times are seconds to the Finish, -1 where the drive did not get there.
struct Row {
  std::string file;
  int LevelTime = 0;
  std::vector<double> spawn;      // per car, from the spawn
  std::vector<double> autopilot;  // the same by the autopilot, beside the keyboard's
  std::vector<std::string> gates;
  std::vector<std::vector<double>> fromGate;  // per gate, per car
  std::vector<std::string> faults;
};

// One build of the level, made fresh for every drive: the crates stand where the file puts them
// and the props start from their first frame, as they do for a player.
struct Course {
  std::unique_ptr<Engine> engine;
  Level* level = nullptr;
  std::vector<GameObject*> gates;
  std::string fault;  // why it did not build
};

void Build(const std::filesystem::path& file, Course& course) {
  course = {};
  course.engine = std::make_unique<Engine>();
  PhysicsSystem::Get();
  std::string invalid;
  SceneLoader::Register(kCheckIndex, {file.stem().string(), [file, &invalid](SceneBuild& b) {
    // The builder reads the whole file before anything is made: a bad one throws here.
    try {
      BuildLevelScene(b, file);
    } catch (const ContentError& e) {
      invalid = e.what();
      throw;
    }
  }});
  if (!SceneLoader::LoadSceneNow(kCheckIndex)) {
    course.fault = invalid.empty() ? "the level scene did not build (see the log)" : "invalid: " + invalid;
    return;
  }
  Scene* scene = SceneLoader::GetSceneByBuildIndex(kCheckIndex);
  course.level = scene->Find("Level")->GetComponent<Level>();
  course.level->SetEnabled(false);  // the check drives its own cars: the Level must not spawn the player's
  for (const auto& v : scene->Find("Volumes")->children())
    if (v->tag == "checkpoint") course.gates.push_back(v.get());
}

Row CheckLevel(const std::filesystem::path& file, const std::vector<std::string>& cars, Driver driver, bool trace) {
  Row row;
  row.file = file.filename().string();
  Course course;
  Build(file, course);
  if (!course.fault.empty()) {
    row.faults.push_back(course.fault);
    return row;
  }
  row.LevelTime = course.level->LevelTime;
  const size_t gates = course.gates.size();
  for (const GameObject* gate : course.gates) row.gates.push_back(gate->name);
  row.fromGate.assign(gates, std::vector<double>(cars.size(), -1));
  const bool keys = driver == Driver::Keyboard;
  const double spare = keys ? kKeyboardSpareShare : kSpareShare;

  for (size_t c = 0; c < cars.size(); ++c) {
    Build(file, course);
    const Level& level = *course.level;
    if (trace) fmt::print(stderr, "{} {} from the spawn\n", row.file, cars[c]);
    Drive d = DriveFrom(*course.engine, driver, cars[c], *level.SpawnPoint, level.autopilotPath, level.autopilotSpeeds,
                        level.LevelTime, trace);
    row.spawn.push_back(d.finishedAt);
    if (d.finishedAt < 0) row.faults.push_back(fmt::format("{} from the spawn: {}", cars[c], d.why));
    if (!keys && !d.knocked.empty()) row.faults.push_back(fmt::format("{} from the spawn: {}", cars[c], d.knocked));
    else if (c == 0 && d.finishedAt > (1.0 - spare) * level.LevelTime)
      row.faults.push_back(fmt::format("{} finishes in {:.1f} s: less than {:.0f} % of LevelTime {} s left", cars[c],
                                       d.finishedAt, spare * 100, level.LevelTime));
    if (keys) {
      Build(file, course);
      row.autopilot.push_back(DriveFrom(*course.engine, Driver::Autopilot, cars[c], *course.level->SpawnPoint,
                                        course.level->autopilotPath, course.level->autopilotSpeeds,
                                        course.level->LevelTime)
                                  .finishedAt);
    }
    for (size_t i = 0; i < gates; ++i) {
      Build(file, course);
      const GameObject& gate = *course.gates[i];
      std::vector<glm::vec3> path;
      std::vector<float> speeds;
      if (!PathFrom(*course.level, gate, path, speeds)) {
        if (c == 0) row.faults.push_back(fmt::format("{}: no autopilot waypoint ahead of the gate", gate.name));
        continue;
      }
      if (trace) fmt::print(stderr, "{} {} from {}\n", row.file, cars[c], gate.name);
      Drive from = DriveFrom(*course.engine, driver, cars[c], gate, path, speeds, course.level->LevelTime, trace);
      row.fromGate[i][c] = from.finishedAt;
      if (from.finishedAt < 0) row.faults.push_back(fmt::format("{} from {}: {}", cars[c], gate.name, from.why));
      if (!keys && !from.knocked.empty())
        row.faults.push_back(fmt::format("{} from {}: {}", cars[c], gate.name, from.knocked));
    }
  }
  return row;
}

std::string Seconds(double t) { return t < 0 ? std::string("--") : fmt::format("{:.1f}", t); }

void PrintTimesLeft(const std::vector<Row>& rows, const std::vector<std::string>& cars) {
  fmt::print("time left (s) from the spawn, per level and car\n{:<14}{:>6}", "level", "time");
  for (const auto& car : cars) fmt::print("{:>8}", car);
  fmt::print("\n");
  for (const Row& row : rows) {
    fmt::print("{:<14}{:>6}", row.file, row.LevelTime);
    for (double t : row.spawn) fmt::print("{:>8}", Seconds(t < 0 ? t : row.LevelTime - t));
    fmt::print("\n");
  }
}

// Markdown, for docs/levels.md: the times from the spawn beside the autopilot's, with how many
// drives from the checkpoints finished; then the times from each checkpoint.
void PrintKeyboardTables(const std::vector<Row>& rows, const std::vector<std::string>& cars) {
  auto header = [&](const char* first, bool counts) {
    fmt::print("| {} |", first);
    for (const auto& car : cars) fmt::print(" {} |", car);
    fmt::print("{}\n|---|---:|", counts ? " from checkpoints |" : "");
    for (size_t c = 0; c < cars.size() + counts; ++c) fmt::print("---:|");
    fmt::print("\n");
  };
  fmt::print("Seconds to the Finish from the spawn, keyboard driver (autopilot); -- did not finish\n\n");
  header("level | LevelTime", true);
  for (const Row& row : rows) {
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
  for (const Row& row : rows)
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
  Driver driver = Driver::Autopilot;
  cli.add_option("--levels", levels, "The folder of level files")->check(CLI::ExistingDirectory);
  cli.add_option("--cars", only, "Drive only these cars (default: every car of the catalogue)")->delimiter(',');
  cli.add_option("--driver", driver, "Who drives: the autopilot, or a person's keys with a 0.25 s reaction")
      ->transform(CLI::CheckedTransformer(std::map<std::string, Driver>{{"autopilot", Driver::Autopilot},
                                                                        {"keyboard", Driver::Keyboard}}));
  bool trace = false;
  cli.add_flag("--trace", trace, "Print where each car is ten times a second (to stderr)");
  CLI11_PARSE(cli, argc, argv);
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

  std::vector<Row> rows;
  for (const auto& file : files) rows.push_back(CheckLevel(file, cars, driver, trace));
  if (driver == Driver::Keyboard) PrintKeyboardTables(rows, cars);
  else PrintTimesLeft(rows, cars);
  int faults = 0;
  for (const Row& row : rows) faults += static_cast<int>(row.faults.size());
  for (const Row& row : rows)
    for (const auto& fault : row.faults) fmt::print(stderr, "{}: {}\n", row.file, fault);
  fmt::print("{} levels, {} cars: {}\n", rows.size(), cars.size(), faults ? fmt::format("{} faults", faults) : "ok");
  return faults ? 1 : 0;
}
