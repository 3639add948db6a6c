/*
 * Configures a given ParticleSystem as one of six effects. Each preset calls Defaults first and
 * then overrides what it needs, so nothing carries over from an earlier preset. Live particles are
 * not cleared, and nothing here starts playback. Fireworks is the one preset that needs two
 * systems, linking the rockets to a child that emits the shells.
 */
#include "platform/particles/presets.h"

#include "platform/core/engine.h"

namespace sc::particles {

namespace {

// Takes 0xRRGGBB: 0xFF8A00 becomes about (1, 0.54, 0), with alpha 1.
glm::vec4 Rgb(int hex) {
  return {((hex >> 16) & 0xFF) / 255.f, ((hex >> 8) & 0xFF) / 255.f, (hex & 0xFF) / 255.f, 1.f};
}

// Every setting back to its default, so a preset says only what makes its look.
void Defaults(ParticleSystem& ps) {
  // These values repeat the initialisers in ParticleSystem by hand. Keep the two in step, and add
  // new settings here too, or one preset's value will leak into the next.
  ps.duration = 5.f;
  ps.loop = true;
  ps.startLifetime = 5.f;
  ps.startSpeed = 5.f;
  ps.startSize = 1.f;
  ps.startRotation = 0.f;
  ps.rotationSpeed = 0.f;
  ps.startColors.clear();
  ps.gravityModifier = 0.f;
  ps.drag = 0.f;
  ps.simulationSpace = SimulationSpace::Local;
  ps.maxParticles = 1000;
  ps.rateOverTime = 10.f;
  ps.bursts.clear();
  ps.shape = EmitterShape::Cone;
  ps.angle = 25.f;
  ps.radius = 1.f;
  ps.boxSize = glm::vec3(1.f);
  ps.sizeOverLifetime.keys.clear();
  ps.blend = ParticleBlend::Additive;
  ps.sprite = ParticleSprite::SoftDot;
  ps.stretch = 0.f;
  // Unlinks the shells when a fireworks system is given another look; the child object itself
  // stays.
  ps.deathEmitter.reset();
  ps.deathEmitCount = 0;
  ps.SetColorGradient(Gradient());
}

}  // namespace

void Sparks(ParticleSystem& ps, glm::vec4 colour) {
  Defaults(ps);
  ps.duration = 0.6f;
  ps.simulationSpace = SimulationSpace::World;
  ps.startLifetime = {0.35f, 0.8f};
  ps.startSpeed = {3.f, 8.f};
  ps.startSize = {0.04f, 0.09f};
  ps.gravityModifier = 1.2f;
  ps.drag = 1.5f;
  ps.rateOverTime = 70.f;
  // The burst repeats with every 0.6 s cycle, on top of about 42 particles from the steady rate.
  ps.bursts = {{0.f, 40}};
  ps.shape = EmitterShape::Sphere;
  ps.radius = 0.15f;
  ps.sizeOverLifetime.keys = {{0.f, 1.f}, {1.f, 0.4f}};
  // A spark moving at 5 m/s across the view is drawn 0.3 m longer than its size.
  ps.stretch = 0.06f;
  ps.maxParticles = 400;
  // The tint lives in the gradient alone, so a new gradient (the garage's per-car colour)
  // recolours the sparks completely. They start white-hot and cool into the colour.
  glm::vec3 c(colour);
  // The first key is 60% of the way to white: (1, 0.5, 0) starts as (1, 0.8, 0.4) and reaches the
  // plain colour at 30% of life.
  ps.SetColorGradient(Gradient({{glm::mix(c, glm::vec3(1.f), 0.6f), 0.f}, {c, 0.3f}},
                               {{colour.a, 0.f}, {colour.a, 0.5f}, {0.f, 1.f}}));
}

void Fire(ParticleSystem& ps) {
  Defaults(ps);
  ps.simulationSpace = SimulationSpace::World;
  ps.startLifetime = {0.6f, 1.1f};
  ps.startSpeed = {1.f, 2.2f};
  ps.startSize = {0.3f, 0.6f};
  ps.startRotation = {0.f, 360.f};
  ps.rotationSpeed = {-60.f, 60.f};
  // Negative, so flames accelerate upwards at about 4.4 m/s² while drag holds them back.
  ps.gravityModifier = -0.45f;
  ps.drag = 0.8f;
  ps.rateOverTime = 140.f;
  ps.shape = EmitterShape::Cone;
  ps.angle = 8.f;
  ps.radius = 0.45f;
  ps.sizeOverLifetime.keys = {{0.f, 0.5f}, {0.2f, 1.f}, {1.f, 0.15f}};
  // At 140 per second and at most 1.1 s of life, about 154 are alive at once, so the cap leaves
  // room.
  ps.maxParticles = 300;
  ps.SetColorGradient(Gradient({{{1.f, 0.9f, 0.55f}, 0.f},
                                {{1.f, 0.55f, 0.12f}, 0.3f},
                                {{0.8f, 0.18f, 0.03f}, 0.65f},
                                {{0.3f, 0.05f, 0.02f}, 1.f}},
                               {{0.f, 0.f}, {0.42f, 0.1f}, {0.3f, 0.55f}, {0.f, 1.f}}));
}

void Smoke(ParticleSystem& ps) {
  Defaults(ps);
  ps.simulationSpace = SimulationSpace::World;
  // Additive blending can only brighten, so dark grey has to be alpha blended to show over a
  // bright background.
  ps.blend = ParticleBlend::Alpha;
  ps.startLifetime = {2.f, 3.5f};
  ps.startSpeed = {0.6f, 1.4f};
  ps.startSize = {0.6f, 1.f};
  ps.startRotation = {0.f, 360.f};
  ps.rotationSpeed = {-25.f, 25.f};
  ps.gravityModifier = -0.06f;
  ps.drag = 0.4f;
  ps.rateOverTime = 14.f;
  ps.shape = EmitterShape::Cone;
  ps.angle = 18.f;
  ps.radius = 0.35f;
  // A puff born at size 1 is drawn at 0.7 first and at 3.2 by the end.
  ps.sizeOverLifetime.keys = {{0.f, 0.7f}, {1.f, 3.2f}};
  ps.maxParticles = 200;
  ps.SetColorGradient(Gradient({{glm::vec3(0.18f), 0.f}, {glm::vec3(0.42f), 1.f}},
                               {{0.f, 0.f}, {0.55f, 0.15f}, {0.3f, 0.6f}, {0.f, 1.f}}));
}

void Fireworks(ParticleSystem& ps) {
  Defaults(ps);
  ps.simulationSpace = SimulationSpace::World;
  ps.duration = 2.4f;
  ps.rateOverTime = 0.f;
  // Six rockets per cycle. Times must stay below the duration of 2.4, because EmitFor skips later
  // ones.
  ps.bursts = {{0.f, 2}, {0.55f, 1}, {1.1f, 2}, {1.7f, 1}};
  ps.startLifetime = {1.1f, 1.5f};
  ps.startSpeed = {15.f, 19.f};
  ps.startSize = 0.2f;
  // Besides tinting the rocket, the colour picked here is handed to its shell through EmitAt when
  // it dies.
  ps.startColors = {Rgb(0xFF8A00), Rgb(0x32D583), Rgb(0xFDB022), Rgb(0xF04438), Rgb(0x53B1FD), Rgb(0xF670C7)};
  ps.gravityModifier = 1.f;
  ps.shape = EmitterShape::Cone;
  ps.angle = 14.f;
  ps.radius = 3.f;
  ps.stretch = 0.05f;
  ps.maxParticles = 32;
  // The rocket itself is a pale streak; its colour shows in the shell.
  ps.SetColorGradient(Gradient({{{1.f, 0.9f, 0.75f}, 0.f}}, {{0.9f, 0.f}, {0.6f, 1.f}}));

  BuildScope scope;  // the shells wake once configured
  GameObject* child = ps.gameObject()->Find("FireworksBurst");
  if (!child) child = GameObject::Create("FireworksBurst", ps.gameObject());
  auto* shells = child->GetComponent<ParticleSystem>();
  if (!shells) shells = child->AddComponent<ParticleSystem>();
  Defaults(*shells);
  // Defaults leaves this flag alone, so it has to be set here. EmitAt works on a system that is
  // not playing, and Simulate still moves and ages what it made.
  shells->playOnAwake = false;  // emits only when a rocket bursts
  shells->simulationSpace = SimulationSpace::World;
  shells->rateOverTime = 0.f;
  shells->shape = EmitterShape::Sphere;
  shells->radius = 0.2f;
  shells->startLifetime = {1.4f, 2.f};
  shells->startSpeed = {7.f, 8.5f};
  shells->startSize = {0.35f, 0.5f};
  shells->gravityModifier = 0.35f;
  shells->drag = 1.1f;
  shells->stretch = 0.05f;
  shells->sizeOverLifetime.keys = {{0.f, 1.f}, {1.f, 0.5f}};
  // Room for 13 full shells of 110 (1430 particles); a 14th at the same time would get only 70.
  shells->maxParticles = 1500;
  // White leaves the rocket's colour as it is, since the gradient multiplies each particle's start
  // colour.
  shells->SetColorGradient(Gradient({{glm::vec3(1.f), 0.f}}, {{1.f, 0.f}, {1.f, 0.45f}, {0.f, 1.f}}));
  ps.deathEmitter = shells;
  ps.deathEmitCount = 110;
}

void Confetti(ParticleSystem& ps) {
  Defaults(ps);
  ps.simulationSpace = SimulationSpace::World;
  ps.blend = ParticleBlend::Alpha;
  ps.sprite = ParticleSprite::Square;
  // Emission ends after the 1 s cycle, but the system counts as playing until the last piece dies,
  // up to about 4 s in. Until then Play does nothing unless Stop comes first.
  ps.loop = false;
  ps.duration = 1.f;
  ps.rateOverTime = 0.f;
  ps.bursts = {{0.f, 150}};
  ps.startLifetime = {2.5f, 4.f};
  ps.startSpeed = {6.f, 11.f};
  ps.startSize = {0.08f, 0.15f};
  ps.startRotation = {0.f, 360.f};
  // The angle drives both the spin in the view plane and the tumbling that the vertex shader gives
  // squares.
  ps.rotationSpeed = {-540.f, 540.f};
  ps.startColors = {Rgb(0xFF8A00), Rgb(0x32D583), Rgb(0xFDB022), Rgb(0xF04438), Rgb(0x53B1FD), Rgb(0xF9FAFB)};
  ps.gravityModifier = 0.5f;
  // With half gravity this settles the fall at roughly 4.9 / 2.2, or 2.2 m/s.
  ps.drag = 2.2f;
  ps.shape = EmitterShape::Cone;
  ps.angle = 35.f;
  ps.radius = 0.3f;
  ps.maxParticles = 300;
  ps.SetColorGradient(Gradient({{glm::vec3(1.f), 0.f}}, {{1.f, 0.f}, {1.f, 0.8f}, {0.f, 1.f}}));
}

void Dust(ParticleSystem& ps) {
  Defaults(ps);
  ps.simulationSpace = SimulationSpace::World;
  ps.blend = ParticleBlend::Alpha;
  ps.startLifetime = {0.8f, 1.6f};
  ps.startSpeed = {0.5f, 1.6f};
  ps.startSize = {0.35f, 0.7f};
  ps.startRotation = {0.f, 360.f};
  ps.rotationSpeed = {-40.f, 40.f};
  ps.gravityModifier = 0.04f;
  // Drag stops the dust quickly: leaving at 1.6 m/s, it drifts no more than about 1 m from its own
  // speed.
  ps.drag = 1.6f;
  ps.rateOverTime = 28.f;
  ps.shape = EmitterShape::Cone;
  // Dust born at the rim leaves 65 degrees from the up axis, so it spreads more sideways than up.
  ps.angle = 65.f;
  ps.radius = 0.4f;
  ps.sizeOverLifetime.keys = {{0.f, 0.8f}, {1.f, 2.6f}};
  ps.maxParticles = 200;
  ps.SetColorGradient(Gradient({{{0.78f, 0.7f, 0.56f}, 0.f}, {{0.66f, 0.6f, 0.5f}, 1.f}},
                               {{0.f, 0.f}, {0.45f, 0.15f}, {0.f, 1.f}}));
}

}  // namespace sc::particles
