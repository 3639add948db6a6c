#pragma once
// What the level check says of a level, as the editor shows it, and its one line of JSON, which
// the check run in a child process (stuntcar --check-level) prints for the editor to read.
#include <glm/glm.hpp>

#include <optional>
#include <string>

namespace sc {

struct CheckVerdict {
  bool finishable = false;
  std::string text;  // "Finishable", or the first fault
  std::optional<glm::vec3> at;
  double autopilotTime = -1, keyboardTime = -1;  // car 0 from the spawn
  int suggestedTime = 0;                         // a LevelTime for the keyboard time, 0 when unknown
};

std::string VerdictJson(const CheckVerdict& v);
std::optional<CheckVerdict> ParseVerdict(const std::string& line);

}  // namespace sc
