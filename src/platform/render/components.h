#pragma once
// What the renderer draws: MeshRenderers seen through the current Camera, lit as the current
// Environment says.
// The world is left-handed like the transforms: a camera looks along its forward (+Z) with its
// right (+X) to the right of the screen and its up (+Y) up.
#include "platform/core/object.h"
#include "platform/render/mesh.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace sc {

class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  glm::vec4 color{1.f};  // straight alpha; drawn opaque unless translucent
  bool castShadows = true;
  // Blended over the finished scene with color's alpha, after the opaque meshes and the sky;
  // casts no shadow and writes no depth, so its own faces all show through one another.
  bool translucent = false;
  bool unlit = false;    // colour as is: glowing gates, markers
  // Surface pattern made in the fragment shader from object coordinates (metres):
  // "" plain, "stripes" diagonal danger stripes (color and black), "checker" black and white
  // squares, "kerb" orange and white bands along the longer horizontal side, "grid" the
  // color as asphalt with faint lines. Unknown names draw plain.
  std::string pattern;
};

enum class CameraClear { Sky, SolidColor };

class Camera : public Component {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.1f;
  float farClipPlane = 1000.f;
  CameraClear clearFlags = CameraClear::Sky;
  glm::vec4 clearColor{0.f, 0.f, 0.f, 1.f};  // the background when clearFlags is SolidColor
  // Of the enabled cameras, the renderer draws through the one with the highest depth, so a
  // second camera (a cut-scene's) takes over the screen while it is enabled.
  float depth = 0.f;

  // The first enabled Camera on an active object tagged "MainCamera"; nullptr when none.
  // Without one nothing 3D is drawn: the frame is black under the overlays.
  static Camera* main();
  // The camera the renderer draws through: the enabled Camera on an active object with the
  // highest depth; on a tie the main camera, then the first made. nullptr when none.
  static Camera* current();

  glm::mat4 ViewMatrix() const;  // world to OpenGL eye space (looking down -Z)
  glm::mat4 ProjectionMatrix(float aspect) const;
  // Window pixels, origin top-left. Points behind the camera come out mirrored through the
  // centre, so check the forward side first when that matters.
  glm::vec2 WorldToScreen(glm::vec3 world, glm::ivec2 viewport) const;
};

// The look of the world: the sun, the ambient light, the sky and the fog. The defaults are a
// plain grey day of the platform's own; games bring their looks as data.
struct RenderSettings {
  glm::vec3 sunDirection{0.f, -1.f, 0.f};  // the way the light travels, unit length
  glm::vec3 sunColor{1.f};
  glm::vec3 ambientColor{0.4f};
  glm::vec3 skyTop{0.3f, 0.5f, 0.9f};
  glm::vec3 skyHorizon{0.8f, 0.9f, 1.f};
  glm::vec3 skyBottom{0.5f, 0.6f, 0.7f};
  glm::vec3 fogColor{0.8f, 0.9f, 1.f};
  float fogStart = 80.f;   // metres from the camera, linear fog up to fogEnd
  float fogEnd = 600.f;
  float shadowDistance = 60.f;  // metres of view the sun's shadow map covers

  bool operator==(const RenderSettings&) const = default;
};

// The look of the scene its object is in, so that the look unloads with the scene. The renderer
// draws with current()'s settings, or RenderSettings' defaults when there is none.
class Environment : public Component {
 public:
  RenderSettings settings;

  // The newest enabled Environment on an active object: a scene loaded over another brings
  // its own look. nullptr when none.
  static Environment* current();
};

}  // namespace sc
