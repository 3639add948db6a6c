/*
 * Steps particle systems through time and keeps the list of enabled ones that the renderer reads.
 * Simulate first ages and moves the live particles, then EmitFor spawns the ones born during the
 * step, and last the recorded deaths are passed to the death emitter. Spawn is the single place
 * where particles are made, for timed emission and EmitAt alike. Random values come from one
 * generator per system, so the order of draws is part of what makes a run repeatable.
 */
#include "platform/particles/particle_system.h"

#include "platform/core/time.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sc {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kMinDuration = 0.01f;  // a shorter cycle would spin the emission loop

// Holds plain pointers and owns nothing; OnDisable and the destructor both remove the entry, and
// removing an absent one does nothing.
std::vector<ParticleSystem*>& registry() {
  static std::vector<ParticleSystem*> systems;
  return systems;
}

void Unregister(ParticleSystem* ps) { std::erase(registry(), ps); }

}  // namespace

// Keys must already be in time order, as nothing sorts them here. With keys (0, 0.5), (0.2, 1) and
// (1, 0.15), t = 0.6 lies half way along the last span and gives 0.575.
float Curve::Evaluate(float t) const {
  if (keys.empty()) return 1.f;
  if (t <= keys.front().x) return keys.front().y;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t > keys[i].x) continue;
    glm::vec2 a = keys[i - 1], b = keys[i];
    float span = b.x - a.x;
    return span > 0.f ? a.y + (b.y - a.y) * (t - a.x) / span : b.y;
  }
  return keys.back().y;
}

// PCG32: small, fast, and the same sequence on every platform.
void ParticleSystem::Rng::Seed(uint32_t s) {
  state = 0;
  Next();
  state += s;
  Next();
}

float ParticleSystem::Rng::Next() {
  uint64_t old = state;
  state = old * 6364136223846793005ULL + 1442695040888963407ULL;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns a left shift by 32 into 0 when rot is 0; shifting a 32-bit value by 32 is
  // undefined.
  uint32_t bits = (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
  // Keeps 24 bits, which a float holds exactly, so the largest result is just under 1 and never
  // rounds up to it.
  return static_cast<float>(bits >> 8) * (1.f / 16777216.f);
}

ParticleSystem::ParticleSystem() {
  static uint32_t created = 0;
  // The multiplier is odd, so different counts give different seeds until the counter wraps. The
  // value depends on the order in which systems are created.
  seed = 0x9E3779B9u * ++created;
}

ParticleSystem::~ParticleSystem() { Unregister(this); }

// This is the live list: enabling or disabling a system while looping over it invalidates the
// loop.
const std::vector<ParticleSystem*>& ParticleSystem::Enabled() { return registry(); }

void ParticleSystem::OnEnable() {
  registry().push_back(this);
  haveLastPosition_ = false;
  if (playOnAwake) {
    Clear();
    // Play returns early while this is set, so a system disabled in mid-cycle would otherwise not
    // restart.
    playing_ = false;
    Play();
  }
}

void ParticleSystem::OnDisable() { Unregister(this); }

void ParticleSystem::Update() { Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void ParticleSystem::Play() {
  if (playing_) return;
  // Seeded once only: a later Play continues the random sequence, and changing seed after that has
  // no effect.
  if (!seeded_) {
    rng_.Seed(seed);
    seeded_ = true;
  }
  playing_ = emitting_ = true;
  haveLastPosition_ = false;  // where it stood idle is no trail: a burst is born where it plays
  cycleTime_ = 0.f;
  emitCredit_ = 0.f;
}

void ParticleSystem::Stop() { playing_ = emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

glm::mat4 ParticleSystem::SimulationToWorld() const {
  return simulationSpace == SimulationSpace::Local ? gameObject()->WorldMatrix() : glm::mat4(1.f);
}

// Only the position is blended; the rotation is the current one. An emitter that moved from x = 0
// to x = 2 gives x = 0.5 at fraction 0.25.
glm::mat4 ParticleSystem::EmitterToSim(float fractionOfStep) const {
  if (simulationSpace == SimulationSpace::Local) return glm::mat4(1.f);
  glm::mat4 m = gameObject()->WorldMatrix();
  // Particles born during the step start along the emitter's path, so a fast emitter
  // leaves a trail rather than clumps at each frame's position.
  if (haveLastPosition_) m[3] = glm::vec4(glm::mix(lastEmitterPosition_, glm::vec3(m[3]), fractionOfStep), 1.f);
  return m;
}

void ParticleSystem::Spawn(const glm::mat4& emitterToSim, float age, const glm::vec4* color) {
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  // EmitAt can get here on a system that was never played, such as a death emitter.
  if (!seeded_) {
    rng_.Seed(seed);
    seeded_ = true;
  }
  constexpr float kTau = 2.f * std::numbers::pi_v<float>;
  glm::vec3 pos(0.f), dir(0.f, 1.f, 0.f);
  switch (shape) {
    case EmitterShape::Cone: {
      // A point of the base disc; its direction leans out by the cone angle at the rim.
      float r = std::sqrt(rng_.Next()), phi = kTau * rng_.Next();
      // The square root above spreads points evenly over the disc's area. With an angle of 25, a
      // point half way out leans 12.5 degrees.
      float tilt = glm::radians(angle) * r;
      pos = glm::vec3(std::cos(phi), 0.f, std::sin(phi)) * (r * radius);
      dir = {std::sin(tilt) * std::cos(phi), std::cos(tilt), std::sin(tilt) * std::sin(phi)};
      break;
    }
    case EmitterShape::Sphere: {
      float z = 2.f * rng_.Next() - 1.f, phi = kTau * rng_.Next();
      float s = std::sqrt(std::max(0.f, 1.f - z * z));
      dir = {s * std::cos(phi), z, s * std::sin(phi)};
      // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius.
      pos = dir * (radius * std::cbrt(rng_.Next()));
      break;
    }
    case EmitterShape::Box: {
      float x = rng_.Next(), y = rng_.Next(), z = rng_.Next();
      pos = (glm::vec3(x, y, z) - 0.5f) * boxSize;
      dir = {0.f, 1.f, 0.f};
      break;
    }
  }
  Particle p;
  p.lifetime = rng_.Between(startLifetime);
  float speed = rng_.Between(startSpeed);
  p.size = rng_.Between(startSize);
  p.rotation = glm::radians(rng_.Between(startRotation));
  p.rotationSpeed = glm::radians(rng_.Between(rotationSpeed));
  // Drawn even when a colour is passed in, so each particle uses up the same number of draws
  // either way.
  float pick = rng_.Next();
  if (color) p.color = *color;
  else if (!startColors.empty())
    p.color = startColors[std::min(startColors.size() - 1, static_cast<size_t>(pick * startColors.size()))];
  if (age >= p.lifetime) return;  // born and gone within the step
  glm::vec3 d = glm::mat3(emitterToSim) * dir;
  float len = glm::length(d);
  // Normalising removes the emitter's scale, so startSpeed holds whatever the scale.
  p.velocity = (len > 0.f ? d / len : glm::vec3(0.f, 1.f, 0.f)) * speed;
  p.position = glm::vec3(emitterToSim * glm::vec4(pos, 1.f)) + p.velocity * age;
  p.age = age;
  particles_.push_back(p);
}

void ParticleSystem::EmitAt(glm::vec3 worldPosition, int count, glm::vec4 color) {
  glm::mat4 placed = glm::translate(glm::mat4(1.f), worldPosition) * glm::mat4_cast(gameObject()->rotation());
  glm::mat4 m = simulationSpace == SimulationSpace::Local ? glm::inverse(gameObject()->WorldMatrix()) * placed : placed;
  for (int i = 0; i < count; ++i) Spawn(m, 0.f, &color);
}

// Splits the step where a cycle ends: with a 1 s cycle at 0.9 s, a 0.3 s step runs as 0.1 s and
// then 0.2 s of the next cycle.
void ParticleSystem::EmitFor(float dt) {
  const float cycle = std::max(duration, kMinDuration);
  float done = 0.f;
  while (emitting_ && done < dt) {
    float start = cycleTime_;
    float seg = std::min(dt - done, cycle - start);
    if (seg <= 0.f) break;
    float end = start + seg;
    // A particle born `t` seconds into this segment is dt - (done + t) old at the step's end.
    for (const Burst& b : bursts) {
      // The end is excluded, so a burst on a boundary fires once, and one timed at or past the
      // cycle length does not fire.
      if (b.time < start || b.time >= end) continue;
      float birth = done + (b.time - start);
      glm::mat4 m = EmitterToSim(birth / dt);
      for (int i = 0; i < b.count; ++i) Spawn(m, dt - birth, nullptr);
    }
    if (rateOverTime > 0.f) {
      // At 10 per second with 0.6 in credit, 0.1 s makes 1.6: one particle, born 0.04 s in, and
      // 0.6 carried over.
      float credit = emitCredit_ + rateOverTime * seg;
      int n = static_cast<int>(std::floor(credit));
      for (int k = 1; k <= n; ++k) {
        float birth = done + (k - emitCredit_) / rateOverTime;
        Spawn(EmitterToSim(birth / dt), std::max(0.f, dt - birth), nullptr);
      }
      emitCredit_ = credit - static_cast<float>(n);
    }
    done += seg;
    cycleTime_ = end;
    if (cycleTime_ >= cycle) {
      cycleTime_ = 0.f;
      if (!loop) emitting_ = false;
    }
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0.f) return;
  glm::vec3 gravity(0.f, -kGravity * gravityModifier, 0.f);
  if (simulationSpace == SimulationSpace::Local) gravity = glm::inverse(gameObject()->rotation()) * gravity;
  const float keep = std::exp(-drag * dt);
  const bool spawnsOnDeath = deathEmitter && deathEmitCount > 0;
  const glm::mat4 toWorld = SimulationToWorld();

  // Runs before EmitFor, because newborn particles already carry their age and travel for this
  // step.
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      if (spawnsOnDeath) deaths_.push_back({glm::vec3(toWorld * glm::vec4(p.position, 1.f)), p.color});
      // The last particle fills the gap and i stays put, so that one is stepped next; order is not
      // kept.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.rotationSpeed * dt;
    ++i;
  }

  if (emitting_) EmitFor(dt);
  // Must follow EmitFor, which still needs the previous position.
  lastEmitterPosition_ = gameObject()->position();
  haveLastPosition_ = true;
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;  // a finished single cycle

  // Waits until the loop is done, since deathEmitter may be this same system and spawning would
  // grow the vector being walked.
  if (spawnsOnDeath)
    for (const Death& d : deaths_) deathEmitter->EmitAt(d.position, deathEmitCount, d.color);
  deaths_.clear();
}

}  // namespace sc
