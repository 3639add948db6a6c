#pragma once
// The shapes of track pieces and where their ends are. Shaped road (curves, loops, kickers,
// slopes) is a strip swept along its centreline: a deck with optional kerbs and rails, whose
// collider is the very triangles drawn, so the wheels meet the road where it is seen.
// Format and conventions: docs/levels.md.
#include "platform/render/mesh.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace sc {

struct Pose {
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};

glm::mat4 Matrix(const Pose& p);

// What a piece is, in its own frame (+X right, +Y up, +Z forward). Which fields count depends
// on the kind:
//   box, ramp, cylinder, plane  size (placed by their base centre)
//   curve   radius (of the centreline), angle (+ turns right), width, bank, rise
//   loop    radius, width
//   kicker  radius (of its arc), angle (the launch angle), width
//   slope   length, width, rise
// Shaped road (curve, loop, kicker, slope) starts at its origin, heading +Z.
struct PieceShape {
  std::string kind;
  glm::vec3 size{0.f};
  float radius = 0.f, angle = 0.f, width = 0.f, length = 0.f;
  float bank = 0.f, rise = 0.f;  // degrees; metres
  std::vector<std::string> kerbs, rails;  // edges: "left", "right" (and "front", "back" for a box's kerbs)
  bool operator==(const PieceShape&) const = default;
};

bool IsRoad(const std::string& kind);

// Where a car drives onto the piece and off it: the middle of the road's edge on the surface
// driven on, turned to head the way the car drives (a kicker's exit points up its lip). A
// piece placed at another's exit carries the road on. In the frame `placement` is given in.
struct PieceEnds {
  Pose entry, exit;
};
PieceEnds Ends(const PieceShape& shape, const Pose& placement);

// A shaped road piece in its own frame: the deck (coloured by the renderer), its kerbs (orange
// and white in vertex colours), its rails, and the solid part (deck and rails) for its collider.
struct RoadMeshes {
  std::shared_ptr<Mesh> deck, kerbs, rails;  // kerbs and rails are null when the piece has none
  std::vector<glm::vec3> solidVertices, solidNormals;
  std::vector<uint32_t> solidIndices;
};
RoadMeshes BuildRoad(const PieceShape& shape);

inline constexpr float kDeckThickness = 1.f;
inline constexpr float kRailWidth = 0.35f, kRailHeight = 0.9f;
inline constexpr float kKerbWidth = 0.8f, kKerbHeight = 0.05f;

}  // namespace sc
