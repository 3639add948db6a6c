/*
 * Carries a check's verdict between processes as one line of JSON: the keys one function writes
 * are those the other asks for, so they change together.
 */
#include "editor/check_verdict.h"

#include <nlohmann/json.hpp>

namespace sc {

std::string VerdictJson(const CheckVerdict& v) {
  nlohmann::json j = {{"finishable", v.finishable},
                      {"text", v.text},
                      {"autopilotTime", v.autopilotTime},
                      {"keyboardTime", v.keyboardTime},
                      {"suggestedTime", v.suggestedTime}};
  // Written when there is a place to show; without the key the reader leaves `at` empty.
  if (v.at) j["at"] = {v.at->x, v.at->y, v.at->z};
  return j.dump();
}

std::optional<CheckVerdict> ParseVerdict(const std::string& line) {
  try {
    auto j = nlohmann::json::parse(line);
    CheckVerdict v;
    v.finishable = j.at("finishable").get<bool>();
    v.text = j.at("text").get<std::string>();
    v.autopilotTime = j.at("autopilotTime").get<double>();
    v.keyboardTime = j.at("keyboardTime").get<double>();
    v.suggestedTime = j.at("suggestedTime").get<int>();
    if (j.contains("at")) v.at = glm::vec3(j["at"][0].get<float>(), j["at"][1].get<float>(), j["at"][2].get<float>());
    return v;
  } catch (const nlohmann::json::exception&) {
    // Text that is no JSON, lacks a key or holds a wrong type gives no verdict instead of an
    // exception.
    return std::nullopt;
  }
}

}  // namespace sc
