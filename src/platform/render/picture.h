#pragma once
// Pictures of meshes drawn on the CPU, for art made from 3D models (the car cards, the app
// icon). They are lit as the renderer lights the world (sun, ambient and highlight from the
// same RenderSettings; no shadows, no fog) and need no GL, so build tools and headless runs
// make the same picture a window shows.
#include "platform/raster/image.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace sc {

struct PicturePart {
  std::shared_ptr<const Mesh> mesh;
  glm::mat4 model{1.f};
  bool unlit = false;  // colour as is, as a MeshRenderer's unlit
  glm::vec4 colour{1.f};  // multiplies the vertex colours, as a MeshRenderer's colour
};

// A camera in the world's conventions (left-handed: looking along its forward with +X to the
// right of the picture), with a vertical field of view.
struct PictureView {
  glm::vec3 eye{0.f, 0.f, -1.f};
  glm::vec3 target{0.f};
  float fieldOfView = 20.f;  // degrees

  // Picture pixels of a world point (origin top-left) and its depth along the view.
  glm::vec3 Project(glm::vec3 world, glm::ivec2 size) const;
  // Looking along `direction` at every vertex of the parts, near enough that they fill `size`
  // but for `margin` pixels on the tighter side, and centred.
  static PictureView Framing(const std::vector<PicturePart>& parts, glm::vec3 direction, glm::ivec2 size, float margin,
                             float fieldOfView = 20.f);
};

// Draws the parts over the image, hiding one another by depth, antialiased. Parts behind the
// eye are left out.
void DrawPicture(Image& image, const std::vector<PicturePart>& parts, const PictureView& view,
                 const RenderSettings& light);

}  // namespace sc
