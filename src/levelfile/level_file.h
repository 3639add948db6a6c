#pragma once
// A level file as its author wrote it (format: docs/levels.md): the values of its fields, with
// what was left out still left out, so that the builder resolves the theme's defaults and the
// editor saves back only what the author set. ReadLevelFile checks every field and names the
// file and field of a mistake (ContentError); WriteLevelFile gives the canonical text: fields in
// one fixed order, numbers in their shortest form, so an unchanged level saves byte for byte
// the same.
#include "levelfile/road_pieces.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

inline const std::vector<std::string_view> kPieceKinds = {"box",   "ramp", "cylinder", "plane",
                                                          "curve", "loop", "kicker",   "slope"};
inline const std::vector<std::string_view> kVolumeTags = {"checkpoint", "Respawner", "Finish", "Hurdle"};
inline const std::vector<std::string_view> kPropKinds = {"cutscene", "obstacle", "animated", "fireworks"};
inline const std::vector<std::string_view> kPropLooks = {"platform", "hammer", "bar", "gate"};

// `position` and `rotation` as [yaw, pitch, roll] in degrees.
struct Placement {
  glm::vec3 position{0.f};
  glm::vec3 rotation{0.f};
  bool operator==(const Placement&) const = default;
};

// The spawn and finish points.
struct LevelPoint {
  glm::vec3 position{0.f};
  float yaw = 0.f;
  bool operator==(const LevelPoint&) const = default;
};

struct LevelPiece : PieceShape {
  Placement placement;
  std::optional<std::string> colour, pattern;  // absent: the kind's and theme's default
  bool operator==(const LevelPiece&) const = default;
};

struct LevelVolume {
  std::string tag;  // empty for a prop's zone
  Placement placement;
  glm::vec3 size{0.f};
  bool operator==(const LevelVolume&) const = default;
};

struct PropCamera {
  glm::vec3 position{0.f}, lookAt{0.f, 0.f, 1.f};
  std::optional<float> fieldOfView;
  bool operator==(const PropCamera&) const = default;
};

// The fields a prop's kind takes; the others stay empty.
struct LevelProp {
  std::string kind;
  Placement placement;
  glm::vec3 size{0.f};               // all but fireworks
  std::optional<PropCamera> camera;  // cutscene
  std::optional<float> mass;         // obstacle
  std::optional<std::string> sound;  // obstacle
  std::optional<std::string> colour;  // obstacle, animated
  std::string look;                   // animated
  std::optional<std::string> anim, trigger;
  std::optional<float> animationSpeed;
  std::optional<LevelVolume> zone;
  bool operator==(const LevelProp&) const = default;
};

struct LevelFile {
  std::string name;
  std::string theme = "day";
  int LevelReward = 0;
  int LevelTime = 60;
  LevelPoint SpawnPoint, FinishPoint;
  std::vector<LevelPiece> pieces;
  std::vector<LevelVolume> volumes;
  std::vector<glm::vec3> autopilotPath;
  std::vector<float> autopilotSpeeds;
  std::vector<LevelProp> props;
  bool operator==(const LevelFile&) const = default;
};

// Throws ContentError naming `file` and the field.
LevelFile ReadLevelFile(const std::filesystem::path& file);
// `file` names the text in errors.
LevelFile ParseLevelFile(std::string_view text, const std::string& file);
std::string WriteLevelFile(const LevelFile& level);

// [yaw, pitch, roll] in degrees as the turn it makes: roll first, yaw last.
glm::quat Rotation(glm::vec3 yawPitchRoll);
Pose ToPose(const Placement& p);

}  // namespace sc
