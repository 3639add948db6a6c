#pragma once
// The world around a level's course: the ground or sea far below, a ring of distant scenery,
// clouds above and below the track, and at night lamps along it. A handful of large meshes
// in all, so that software GL draws it as cheaply as the track.
#include "platform/core/object.h"
#include "platform/render/mesh.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace sc {

struct WorldLook {
  enum class Scenery { Islands, Mesas, City, Hills };
  Scenery scenery = Scenery::Hills;
  glm::vec4 ground{1.f};   // sea or land
  glm::vec4 farRidge{1.f}, nearRidge{1.f};
  glm::vec4 cloud{1.f};
  bool lamps = false;      // lamp posts along the track with pools of light, windows in the city
};

// A stretch of track that lamps line at night: a box piece's pose (its base centre) and size.
struct LampRun {
  glm::mat4 pose{1.f};
  glm::vec3 size{0.f};
};

// Builds the world under a "World" object around `course`, the box around every track piece.
// `seed` varies the scenery from level to level.
void BuildWorld(const WorldLook& look, const Bounds& course, const std::vector<LampRun>& runs, uint32_t seed);

}  // namespace sc
