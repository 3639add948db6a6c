#pragma once
// The level check: builds a level headless and drives it with every car given, from the spawn
// point and again from each checkpoint at rest (where a respawn leaves the car). Each drive has
// a fresh build of its level, so no drive finds the crates where an earlier one pushed them.
//
// The autopilot drives with perfect analog input and no reaction time; a level fails when car 0
// cannot finish with 20 % of LevelTime left, when any car cannot finish from the spawn or from
// any checkpoint, or when a car runs into a moving prop (a hammer, bar or gate). The keyboard
// driver drives as a person does (keyboard_driver.h) and is the measure of what a player can
// finish: a level fails when any car does not finish within LevelTime from the spawn or a
// checkpoint, or when car 0 keeps less than 25 % of it.
//
// It makes its own Engine: call it where no other engine runs (a tool, a child process).
#include "check/keyboard_driver.h"
#include "editor/check_verdict.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sc {

enum class CheckDriver { Autopilot, Keyboard };

inline constexpr double kSpareShare = 0.2;          // car 0 must finish with this share of LevelTime left...
inline constexpr double kKeyboardSpareShare = 0.25;  // ...and driven from the keyboard, this share

// Times are seconds to the Finish, -1 where the drive did not get there.
struct LevelCheckRow {
  std::string file;
  int LevelTime = 0;
  std::vector<double> spawn;      // per car, from the spawn
  std::vector<double> autopilot;  // the same by the autopilot, beside the keyboard's
  std::vector<std::string> gates;
  std::vector<std::vector<double>> fromGate;  // per gate, per car
  std::vector<std::string> faults;
  std::optional<glm::vec3> faultAt;  // where the first fault happened, when it was on the course
};

// `driveLimit`: game seconds each drive may take, LevelTime when absent. `trace` prints where
// each car is ten times a second (to stderr). `habits` are the keyboard driver's.
LevelCheckRow CheckLevel(const std::filesystem::path& file, const std::vector<std::string>& cars, CheckDriver driver,
                         bool trace = false, std::optional<double> driveLimit = std::nullopt,
                         KeyboardHabits habits = {});

// Both drivers' verdict on a level file, as the editor shows it.
CheckVerdict CheckBothDrivers(const std::filesystem::path& file, const std::vector<std::string>& cars);

}  // namespace sc
