#pragma once
// A car's look, built from its template: what the vehicle package draws, the ghost replays and
// the car pictures show. In the car's frame (see car_template.h).
#include "platform/render/mesh.h"
#include "platform/vehicle/car_template.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace sc {

struct CarMeshes {
  std::shared_ptr<Mesh> body;    // every lit part in its colours: one draw
  std::shared_ptr<Mesh> lights;  // the glowing parts, drawn unlit; nullptr when there are none
  std::shared_ptr<Mesh> wheel;   // one tyre and rim at the origin, its axle along X
};

CarMeshes BuildCarMeshes(const CarTemplate& t);
// One part at the origin of its own frame, in its colour: a crash piece.
std::shared_ptr<Mesh> BuildPartMesh(const CarTemplate& t, const CarPart& p);
// Where a part sits on the car: its offset and rotation.
glm::mat4 PartMatrix(const CarPart& p);
// What keeps a hull from being built, "" when nothing does: the template reader's check.
std::string HullProblem(const CarPart& hull);

}  // namespace sc
