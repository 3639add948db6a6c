#pragma once
// Draws every enabled ParticleSystem in one world pass: camera-facing quads instanced from one
// dynamic buffer per frame, all sorted back to front and blended premultiplied, so additive
// and alpha-blended particles share the one draw call (an additive particle has alpha 0).
// Round particles are a soft dot made in the fragment shader; no texture is needed.
#include "platform/core/registration.h"
#include "platform/particles/particle_system.h"

#include <glm/glm.hpp>

#include <vector>

namespace sc {
class RenderSystem;
}

namespace sc::particles {

// One particle as the shader reads it.
struct ParticleInstance {
  glm::vec3 position;  // world
  float size;
  glm::vec4 color;     // premultiplied; alpha 0 adds
  glm::vec3 velocity;  // world, for stretching
  float rotation;
  float stretch;
  float square;        // 1: ParticleSprite::Square
  float depth;         // eye-space z: more negative is farther
  float unused;
};

// The particles of `systems` seen through `view` (world to eye space), farthest first.
std::vector<ParticleInstance> BuildInstances(const std::vector<ParticleSystem*>& systems, const glm::mat4& view);

// Adds the world pass to the renderer; it draws while the Registration lives.
Registration InstallRenderer(RenderSystem& renderer);

}  // namespace sc::particles
