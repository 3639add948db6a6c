#pragma once
// ParticleSystem: emits, moves and ages camera-facing particles. Settings are plain fields
// read every frame, so code may change them at any time. Simulated in game time (scaled, so a
// time scale of 0 freezes it) unless useUnscaledTime; drawn by ParticleRenderer when a window
// exists. Shapes emit around the emitter's up axis (+Y).
#include "platform/core/object.h"
#include "platform/particles/gradient.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace sc {

// Constant (min == max) or drawn uniformly between min and max for each particle.
struct Range {
  float min = 0.f, max = 0.f;
  Range() = default;
  Range(float value) : min(value), max(value) {}
  Range(float lo, float hi) : min(lo), max(hi) {}
};

// Keys (x: time 0..1 of the life, y: value) joined linearly; no keys is 1 throughout.
struct Curve {
  std::vector<glm::vec2> keys;
  float Evaluate(float t) const;
};

struct Burst {
  float time = 0.f;  // seconds into each cycle of `duration`
  int count = 0;
};

enum class SimulationSpace { Local, World };
enum class EmitterShape { Cone, Sphere, Box };
enum class ParticleBlend { Alpha, Additive };
enum class ParticleSprite { SoftDot, Square };

struct Particle {
  glm::vec3 position{0.f};  // in the simulation space
  glm::vec3 velocity{0.f};
  glm::vec4 color{1.f};     // at birth; the gradient multiplies it
  float size = 1.f;         // at birth; sizeOverLifetime multiplies it
  float rotation = 0.f;     // radians, in the view plane
  float rotationSpeed = 0.f;
  float age = 0.f;
  float lifetime = 1.f;
};

class ParticleSystem : public Component {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  // ---- main ----
  float duration = 5.f;  // one emission cycle, seconds
  bool loop = true;
  bool playOnAwake = true;  // each time the component is enabled it clears and plays afresh
  Range startLifetime{5.f};
  Range startSpeed{5.f};
  Range startSize{1.f};
  Range startRotation{0.f};  // degrees
  Range rotationSpeed{0.f};  // degrees per second
  std::vector<glm::vec4> startColors;  // each particle takes one at random; none is white
  float gravityModifier = 0.f;  // times 9.81 m/s² down the world's -Y; negative rises
  float drag = 0.f;             // fraction of speed lost per second, exponential
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;
  bool useUnscaledTime = false;
  uint32_t seed;  // a distinct value per system; set it before the first Play to replay a run

  // ---- emission ----
  float rateOverTime = 10.f;  // particles per second while emitting
  std::vector<Burst> bursts;

  // ---- shape ----
  EmitterShape shape = EmitterShape::Cone;
  float angle = 25.f;         // cone: half-angle in degrees at the rim of the base
  float radius = 1.f;         // cone: base radius; sphere: radius
  glm::vec3 boxSize{1.f};     // box: full size, emitting up

  // ---- over lifetime ----
  Curve sizeOverLifetime;

  // ---- drawing ----
  ParticleBlend blend = ParticleBlend::Additive;
  ParticleSprite sprite = ParticleSprite::SoftDot;
  float stretch = 0.f;  // > 0: drawn longer along the motion by stretch × speed (sparks)

  // Each particle that dies of age makes `deathEmitter` emit `deathEmitCount` particles where
  // it died, in its start colour (fireworks shells).
  Ref<ParticleSystem> deathEmitter;
  int deathEmitCount = 0;

  void Play();   // from the start of the cycle, unless already playing
  void Stop();   // no new particles; live ones die out
  void Clear();  // removes every particle
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }

  // Colour over each particle's lifetime, applied to live particles too.
  void SetColorGradient(Gradient gradient) { colorOverLifetime_ = std::move(gradient); }
  const Gradient& colorOverLifetime() const { return colorOverLifetime_; }

  // Emits from the shape placed at a world position, each particle in `color`.
  void EmitAt(glm::vec3 worldPosition, int count, glm::vec4 color);

  // Advances the system by dt seconds; Update calls it with the frame time.
  void Simulate(float dt);

  const std::vector<Particle>& particles() const { return particles_; }
  size_t particleCount() const { return particles_.size(); }
  // Maps particle positions to the world: the emitter's matrix in local space, else identity.
  glm::mat4 SimulationToWorld() const;

  // Enabled systems in enabling order, for the renderer.
  static const std::vector<ParticleSystem*>& Enabled();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Rng {
    uint64_t state = 0;
    void Seed(uint32_t s);
    float Next();  // [0, 1)
    float Between(Range r) { return r.min + (r.max - r.min) * Next(); }
  };

  // One particle from the shape placed by `emitterToSim`, already `age` seconds old.
  void Spawn(const glm::mat4& emitterToSim, float age, const glm::vec4* color);
  void EmitFor(float dt);
  glm::mat4 EmitterToSim(float fractionOfStep) const;

  std::vector<Particle> particles_;
  Gradient colorOverLifetime_;
  Rng rng_;
  bool seeded_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0.f;
  float emitCredit_ = 0.f;
  glm::vec3 lastEmitterPosition_{0.f};  // world, at the end of the last step
  bool haveLastPosition_ = false;
  struct Death {
    glm::vec3 position;
    glm::vec4 color;
  };
  std::vector<Death> deaths_;
};

}  // namespace sc
