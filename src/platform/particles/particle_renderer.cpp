/*
 * Gathers the live particles of the enabled systems into one sorted instance array each frame and
 * draws them with a single instanced call. InstallRenderer registers a world pass whose draw
 * callback shares one Gpu object; Draw builds the batch through BuildInstances, then asks
 * Gpu::Ready for GL objects that suit the current context, then uploads and draws.
 * ParticleInstance is the contract between the CPU and shader sides, so its layout, the attribute
 * setup and the vertex shader's inputs must change together. Draw sets no blend or depth state of
 * its own.
 */
#include "platform/particles/particle_renderer.h"

#include "platform/log/log.h"
#include "platform/render/gl_program.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>

namespace sc::particles {

namespace {

// Corner offsets are added after the view transform, which is what keeps quads facing the camera.
// Streaks use only the on-screen part of the velocity; the speed threshold avoids dividing by
// zero. With size 1, stretch 0.5 and speed 4, the length is 3 and the quad runs from -2.5 behind
// the particle to 0.5 ahead, so the head stays where an unstretched one would be.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;  // -0.5 .. 0.5
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iVelocityRotation;
layout(location = 4) in vec2 iStretchSquare;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
flat out float vSquare;
void main() {
  vec3 center = (uView * vec4(iPositionSize.xyz, 1.0)).xyz;
  float size = iPositionSize.w;
  vec2 c = aCorner;
  vec2 motion = (mat3(uView) * iVelocityRotation.xyz).xy;
  float speed = length(motion);
  vec2 offset;
  if (iStretchSquare.x > 0.0 && speed > 1e-4) {
    // A streak with its head on the particle and its tail behind it.
    vec2 axis = motion / speed;
    float len = size + iStretchSquare.x * speed;
    offset = axis * (c.x * len - 0.5 * (len - size)) + vec2(-axis.y, axis.x) * (c.y * size);
  } else {
    float r = iVelocityRotation.w;
    // Squares tumble: one side shortens and grows as a flat scrap turns over.
    if (iStretchSquare.y > 0.5) c.y *= 0.3 + 0.7 * abs(cos(r * 1.7));
    offset = vec2(cos(r) * c.x - sin(r) * c.y, sin(r) * c.x + cos(r) * c.y) * size;
  }
  gl_Position = uProjection * vec4(center + vec3(offset, 0.0), 1.0);
  vUv = aCorner * 2.0;
  vColor = iColor;
  vSquare = iStretchSquare.y;
}
)";

// Coverage scales all four channels, so colours stay premultiplied and an additive particle's
// alpha stays 0. Halfway out from a dot's centre r2 is 0.25 and coverage 0.75 squared, about 0.56.
// Squares fade over about a pixel at the edge, using screen derivatives.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in float vSquare;
out vec4 fragColor;
void main() {
  float coverage;
  if (vSquare > 0.5) {
    vec2 inside = 1.0 - abs(vUv);
    float w = max(fwidth(vUv.x) + fwidth(vUv.y), 1e-4);
    coverage = clamp(min(inside.x, inside.y) / w, 0.0, 1.0);
  } else {
    float r2 = dot(vUv, vUv);
    if (r2 >= 1.0) discard;
    float f = 1.0 - r2;
    coverage = f * f;
  }
  fragColor = vColor * coverage;
}
)";

// GL objects of the current context; made again when the context is new.
struct Gpu {
  unsigned generation = 0;
  GLuint program = 0, vao = 0, corners = 0, instances = 0;
  GLint view = -1, projection = -1;
  GLsizeiptr capacity = 0;
  unsigned drawn = 0;  // the context it has drawn in

  bool Ready() {
    unsigned now = Window::contextGeneration();
    if (now == 0) return false;
    if (generation == now) return program != 0;
    // Recorded before the build, so a failed program is logged once per context and not retried
    // every frame.
    generation = now;
    program = BuildProgram("particles", kVertex, kFragment);
    if (!program) {
      Log::Error("particles: no shader program; particles are not drawn");
      return false;
    }
    view = glGetUniformLocation(program, "uView");
    projection = glGetUniformLocation(program, "uProjection");

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    // Corners in triangle strip order; this attribute keeps divisor 0, so it advances per vertex.
    const float quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenBuffers(1, &corners);
    glBindBuffer(GL_ARRAY_BUFFER, corners);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    glGenBuffers(1, &instances);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    capacity = 0;
    // glVertexAttribPointer captures the buffer bound at the time, so `instances` must be bound
    // before these calls. Divisor 1 advances the attribute once per particle.
    auto attribute = [](GLuint index, GLint count, size_t offset) {
      glEnableVertexAttribArray(index);
      glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                            reinterpret_cast<const void*>(offset));
      glVertexAttribDivisor(index, 1);
    };
    attribute(1, 4, offsetof(ParticleInstance, position));
    attribute(2, 4, offsetof(ParticleInstance, color));
    attribute(3, 4, offsetof(ParticleInstance, velocity));
    attribute(4, 2, offsetof(ParticleInstance, stretch));
    glBindVertexArray(0);
    return true;
  }
};

// Each of these pairs is read as one attribute, so the second member must directly follow the
// first.
static_assert(offsetof(ParticleInstance, size) == offsetof(ParticleInstance, position) + 12);
static_assert(offsetof(ParticleInstance, rotation) == offsetof(ParticleInstance, velocity) + 12);
static_assert(offsetof(ParticleInstance, square) == offsetof(ParticleInstance, stretch) + 4);
static_assert(sizeof(ParticleInstance) == 64);

void Draw(Gpu& gpu, const ViewInfo& view) {
  std::vector<ParticleInstance> batch = BuildInstances(ParticleSystem::Enabled(), view.view);
  if (batch.empty() && gpu.drawn == Window::contextGeneration()) return;
  if (!gpu.Ready()) return;
  // The first frame draws one particle of no size, so the program is built and the software
  // rasterizer compiles it then (the menu), not at the first boost or crash of a run.
  if (batch.empty()) batch.emplace_back();
  gpu.drawn = gpu.generation;
  glUseProgram(gpu.program);
  glUniformMatrix4fv(gpu.view, 1, GL_FALSE, glm::value_ptr(view.view));
  glUniformMatrix4fv(gpu.projection, 1, GL_FALSE, glm::value_ptr(view.projection));
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.instances);
  auto bytes = static_cast<GLsizeiptr>(batch.size() * sizeof(ParticleInstance));
  // Doubling keeps a slowly growing batch from changing the size every frame: at 6400 bytes (100
  // particles), a 101st needs 6464 and capacity becomes 12800.
  if (bytes > gpu.capacity) gpu.capacity = std::max<GLsizeiptr>(bytes, gpu.capacity * 2);
  glBufferData(GL_ARRAY_BUFFER, gpu.capacity, nullptr, GL_STREAM_DRAW);  // orphans last frame's
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, batch.data());
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.size()));
  glBindVertexArray(0);
}

}  // namespace

std::vector<ParticleInstance> BuildInstances(const std::vector<ParticleSystem*>& systems, const glm::mat4& view) {
  std::vector<ParticleInstance> out;
  for (const ParticleSystem* ps : systems) {
    const glm::mat4 toWorld = ps->SimulationToWorld();
    // The 3x3 part drops the translation, which must not affect a velocity.
    const glm::mat3 turn(toWorld);
    const bool additive = ps->blend == ParticleBlend::Additive;
    for (const Particle& p : ps->particles()) {
      float t = p.age / p.lifetime;
      glm::vec4 c = p.color * ps->colorOverLifetime().Evaluate(t);
      ParticleInstance inst;
      inst.position = glm::vec3(toWorld * glm::vec4(p.position, 1.f));
      inst.size = p.size * ps->sizeOverLifetime.Evaluate(t);
      // Colour (1, 0.5, 0) at alpha 0.5 becomes (0.5, 0.25, 0), with alpha 0 if additive or 0.5 if
      // blended.
      inst.color = glm::vec4(glm::vec3(c) * c.a, additive ? 0.f : c.a);
      inst.velocity = turn * p.velocity;
      inst.rotation = p.rotation;
      inst.stretch = ps->stretch;
      inst.square = ps->sprite == ParticleSprite::Square ? 1.f : 0.f;
      inst.depth = (view * glm::vec4(inst.position, 1.f)).z;
      inst.unused = 0.f;
      out.push_back(inst);
    }
  }
  // Eye-space z is negative ahead of the camera, so ascending order puts -20 before -5. Sorting
  // spans all systems, since blended particles of different systems may overlap.
  std::sort(out.begin(), out.end(), [](const ParticleInstance& a, const ParticleInstance& b) { return a.depth < b.depth; });
  return out;
}

Registration InstallRenderer(RenderSystem& renderer) {
  // Owned by the draw callback's capture; no GL call happens until the first draw.
  auto gpu = std::make_shared<Gpu>();
  return renderer.AddWorldPass([gpu](const ViewInfo& view) { Draw(*gpu, view); },
                               [] {
                                 for (const ParticleSystem* ps : ParticleSystem::Enabled())
                                   if (ps->particleCount() > 0) return true;
                                 return false;
                               });
}

}  // namespace sc::particles
