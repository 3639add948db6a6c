#pragma once
// The world around a level's course: the ground or sea far below, a ring of distant scenery,
// clouds above and below the track, and at night lamps along it. A handful of large meshes
// in all, so that software GL draws it as cheaply as the track.
#include "art/theme.h"
#include "platform/core/object.h"
#include "platform/render/mesh.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace sc {

// A stretch of track that lamps line at night: a box piece's pose (its base centre) and size.
struct LampRun {
  glm::mat4 pose{1.f};
  glm::vec3 size{0.f};
};

// Builds the world under a "World" object around `course`, the box around every track piece.
// `seed` varies the scenery from level to level.
void BuildWorld(const WorldLook& look, const Bounds& course, const std::vector<LampRun>& runs, uint32_t seed);

}  // namespace sc
