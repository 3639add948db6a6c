#include "check/level_check.h"

#include "check/keyboard_driver.h"
#include "mission/level.h"
#include "mission/level_props.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/resources/content_reader.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "levelfile/level_file.h"
#include "scenes/level_builder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace sc {
namespace {

constexpr double kFrameTime = 1.0 / 60.0;
constexpr int kCheckIndex = 5;  // the level's build index while it is checked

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
  glm::vec3 at{0.f};       // where it was lost, knocked or stopped
};

// `car` at rest at `from`, driven along `path`; steps until it stops (the autopilot) or finishes
// (the keyboard), is lost or runs out of `limit` seconds. `trace` prints where it is ten times a
// second, to find where a drive goes wrong.
Drive DriveFrom(Engine& engine, CheckDriver driver, const std::string& car, const GameObject& from,
                std::vector<glm::vec3> path, std::vector<float> speeds, double limit, bool trace = false,
                KeyboardHabits habits = {}) {
  GameObject* g = VehiclePackage::SpawnCar(car, from.position(), from.rotation(),
                                           {.registerAsPlayer = true, .controllable = true, .engineRunning = true});
  g->GetComponent<VehicleController>()->canBoost = true;  // the game's boost, for who presses it
  g->SetActive(false);  // the drivers take their path as they are enabled
  auto* log = g->AddComponent<CourseLog>();
  Autopilot* pilot = nullptr;
  if (driver == CheckDriver::Autopilot) {
    pilot = g->AddComponent<Autopilot>();
    pilot->path = std::move(path);
    pilot->speeds = std::move(speeds);
  } else {
    auto* keys = g->AddComponent<KeyboardDriver>();
    keys->path = std::move(path);
    keys->speeds = std::move(speeds);
    keys->reactionTime = habits.reactionTime;
    keys->anticipate = habits.anticipate;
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
  d.at = !log->lost.empty() ? log->lostAt : !log->knockedBy.empty() ? log->knockedAt : at;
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

}  // namespace

LevelCheckRow CheckLevel(const std::filesystem::path& file, const std::vector<std::string>& cars, CheckDriver driver,
                         bool trace, std::optional<double> driveLimit, KeyboardHabits habits) {
  LevelCheckRow row;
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
  const bool keys = driver == CheckDriver::Keyboard;
  const double spare = keys ? kKeyboardSpareShare : kSpareShare;

  const double limit = driveLimit.value_or(row.LevelTime);
  auto fault = [&](std::string text, std::optional<glm::vec3> at) {
    if (row.faults.empty()) row.faultAt = at;
    row.faults.push_back(std::move(text));
  };
  // A drive given longer than LevelTime must still finish within it.
  auto late = [&](double finishedAt) { return keys && finishedAt > row.LevelTime; };

  for (size_t c = 0; c < cars.size(); ++c) {
    Build(file, course);
    const Level& level = *course.level;
    if (trace) fmt::print(stderr, "{} {} from the spawn\n", row.file, cars[c]);
    Drive d = DriveFrom(*course.engine, driver, cars[c], *level.SpawnPoint, level.autopilotPath, level.autopilotSpeeds,
                        limit, trace, habits);
    row.spawn.push_back(d.finishedAt);
    if (d.finishedAt < 0) fault(fmt::format("{} from the spawn: {}", cars[c], d.why), d.at);
    else if (late(d.finishedAt))
      fault(fmt::format("{} from the spawn: finishes in {:.1f} s, over LevelTime {} s", cars[c], d.finishedAt,
                        row.LevelTime), std::nullopt);
    if (!keys && !d.knocked.empty()) fault(fmt::format("{} from the spawn: {}", cars[c], d.knocked), d.at);
    else if (c == 0 && d.finishedAt > (1.0 - spare) * level.LevelTime && !late(d.finishedAt))
      fault(fmt::format("{} finishes in {:.1f} s: less than {:.0f} % of LevelTime {} s left", cars[c], d.finishedAt,
                        spare * 100, level.LevelTime), std::nullopt);
    if (keys) {
      Build(file, course);
      row.autopilot.push_back(DriveFrom(*course.engine, CheckDriver::Autopilot, cars[c], *course.level->SpawnPoint,
                                        course.level->autopilotPath, course.level->autopilotSpeeds, limit)
                                  .finishedAt);
    }
    for (size_t i = 0; i < gates; ++i) {
      Build(file, course);
      const GameObject& gate = *course.gates[i];
      std::vector<glm::vec3> path;
      std::vector<float> speeds;
      if (!PathFrom(*course.level, gate, path, speeds)) {
        if (c == 0) fault(fmt::format("{}: no autopilot waypoint ahead of the gate", gate.name), gate.position());
        continue;
      }
      if (trace) fmt::print(stderr, "{} {} from {}\n", row.file, cars[c], gate.name);
      Drive from = DriveFrom(*course.engine, driver, cars[c], gate, path, speeds, limit, trace, habits);
      row.fromGate[i][c] = from.finishedAt;
      if (from.finishedAt < 0) fault(fmt::format("{} from {}: {}", cars[c], gate.name, from.why), from.at);
      else if (late(from.finishedAt))
        fault(fmt::format("{} from {}: finishes in {:.1f} s, over LevelTime {} s", cars[c], gate.name,
                          from.finishedAt, row.LevelTime), std::nullopt);
      if (!keys && !from.knocked.empty()) fault(fmt::format("{} from {}: {}", cars[c], gate.name, from.knocked), from.at);
    }
  }
  return row;
}

CheckVerdict CheckBothDrivers(const std::filesystem::path& file, const std::vector<std::string>& cars) {
  CheckVerdict v;
  int levelTime = 0;
  try {
    levelTime = ReadLevelFile(file).LevelTime;
  } catch (const ContentError& e) {
    v.text = e.what();
    return v;
  }
  // Time enough to measure a course longer than its LevelTime, so that a time can be suggested.
  const double limit = std::max(2.0 * levelTime, 120.0);
  LevelCheckRow pilot = CheckLevel(file, cars, CheckDriver::Autopilot, false, limit);
  LevelCheckRow keys = CheckLevel(file, cars, CheckDriver::Keyboard, false, limit);
  if (!pilot.spawn.empty()) v.autopilotTime = pilot.spawn[0];
  if (!keys.spawn.empty()) v.keyboardTime = keys.spawn[0];
  // Car 0's time with room over both drivers' least share left, rounded up to 5 s.
  if (v.keyboardTime > 0 && v.autopilotTime > 0) {
    double need = std::max(v.keyboardTime / (1.0 - kKeyboardSpareShare), v.autopilotTime / (1.0 - kSpareShare)) * 1.1;
    v.suggestedTime = static_cast<int>(std::ceil(need / 5.0)) * 5;
  }
  v.finishable = pilot.faults.empty() && keys.faults.empty();
  if (v.finishable) {
    v.text = "Finishable";
  } else if (!pilot.faults.empty()) {
    v.text = "Autopilot: " + pilot.faults.front();
    v.at = pilot.faultAt;
  } else {
    v.text = "Keyboard: " + keys.faults.front();
    v.at = keys.faultAt;
  }
  return v;
}

}  // namespace sc
