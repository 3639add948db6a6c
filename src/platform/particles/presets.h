#pragma once
// The game's particle looks. Each sets every setting of the system it is given (emission,
// shape, motion, colour and drawing) and leaves playOnAwake, useUnscaledTime and seed alone.
// Sizes are in metres, for effects seen from a chase camera a few metres away.
#include "platform/particles/particle_system.h"

namespace sc::particles {

// A spray of hot streaks cooling into `colour` and fading out; loops until stopped. The colour
// is all in the gradient, so SetColorGradient recolours it.
void Sparks(ParticleSystem& ps, glm::vec4 colour);
// Flames licking up from a burning car; world space, so they trail when it moves.
void Fire(ParticleSystem& ps);
// Dark smoke rising and spreading.
void Smoke(ParticleSystem& ps);
// Rockets rising and bursting into shells of coloured sparks. The shells come from a second
// system on a child named "FireworksBurst", made here (or reused on a second call).
void Fireworks(ParticleSystem& ps);
// A single pop of spinning paper squares in the UI colours, fluttering down.
void Confetti(ParticleSystem& ps);
// Dust kicked up from the ground.
void Dust(ParticleSystem& ps);

}  // namespace sc::particles
