/*
 * Steps particle systems through simulated frames and checks how many particles live, where they
 * are and how old they are. MakeSystem builds an emitter that gives off nothing by itself, each
 * test turns on the few settings it is about, and the test world then advances time by a fixed
 * frame. A system has to be made after its world, and emission and ageing show up only once a
 * frame has run. Some expected counts depend on the exact frame length, so changing one means
 * working out the other again.
 */
#include "platform/particles/particle_system.h"

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/particles/presets.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace sc {
namespace {

// Frame times that are exact in binary, so ages land exactly on lifetimes.
constexpr double kFrame = 0.125;

// A system on a fresh object, configured before it wakes. Game frames are at most 0.25 s.
ParticleSystem* MakeSystem(const std::function<void(ParticleSystem&)>& configure, GameObject* parent = nullptr) {
  // The scope lasts until the return, so the system wakes with its final settings. The quiet
  // defaults come first, which lets configure override any of them.
  BuildScope scope;
  auto* ps = GameObject::Create("Emitter", parent)->AddComponent<ParticleSystem>();
  ps->rateOverTime = 0.f;
  ps->startSpeed = 0.f;
  ps->shape = EmitterShape::Box;  // a point at the emitter
  ps->boxSize = glm::vec3(0.f);
  ps->seed = 7;
  configure(*ps);
  return ps;
}

TEST(ParticleSystem, ParticleDiesExactlyAtItsLifetime) {
  testkit::World world(kFrame);
  auto* ps = MakeSystem([](ParticleSystem& p) {
    p.loop = false;
    p.duration = 0.5f;
    p.startLifetime = 1.f;
    p.bursts = {{0.f, 1}};
  });
  // Seven frames of 0.125 s make 0.875 s. The burst at time 0 happens at the start of the first
  // frame, so its particle ages through all of that frame.
  world.Frames(7);
  ASSERT_EQ(ps->particleCount(), 1u);
  EXPECT_FLOAT_EQ(ps->particles()[0].age, 0.875f);
  EXPECT_TRUE(ps->isPlaying()) << "a single cycle plays until its last particle is gone";
  // The eighth frame brings the age to exactly 1, and a particle is gone on reaching its lifetime,
  // not only after passing it.
  world.Frames(1);
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isAlive());
}

TEST(ParticleSystem, BurstsFireOncePerCycleWhateverTheFrameTime) {
  struct Case {
    double frame;
    double seconds;
    size_t expected;
  };
  // Bursts of 5 at 0 s and 3 at 0.5 s in a 1 s loop; frames that land on, or step over, a burst.
  for (Case c : {Case{0.125, 0.875, 8}, Case{0.2, 0.8, 8}, Case{0.25, 1.0, 8}, Case{0.25, 1.25, 13},
                 Case{0.125, 2.0, 16}, Case{1.0 / 60.0, 0.4, 5}}) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << " for " << c.seconds << " s");
    testkit::World world(c.frame);
    auto* ps = MakeSystem([](ParticleSystem& p) {
      p.duration = 1.f;
      // Nothing dies within the test, so the live count equals the number ever born.
      p.startLifetime = 100.f;
      p.bursts = {{0.f, 5}, {0.5f, 3}};
    });
    world.Seconds(c.seconds);
    // With 0.2 s frames, the burst at 0.5 s falls between 0.4 and 0.6 and still fires. At exactly
    // 1.0 s the count is 8, because the next cycle's first burst belongs to the following frame;
    // by 1.25 s it is 5 + 3 + 5 = 13.
    EXPECT_EQ(ps->particleCount(), c.expected);
  }
}

TEST(ParticleSystem, RateEmitsEvenlyAndRespectsMaxParticles) {
  testkit::World world(1.0 / 60.0);
  auto* ps = MakeSystem([](ParticleSystem& p) {
    p.rateOverTime = 30.f;
    p.startLifetime = 100.f;
  });
  world.Seconds(2.0);
  // 30 a second for 2 s is 60, give or take one because 1/60 is not exact in binary.
  EXPECT_NEAR(static_cast<double>(ps->particleCount()), 60.0, 1.0);
  // Another 2 s would bring the total to about 120, so the limit, changed while the system runs,
  // is what holds it at 70.
  ps->maxParticles = 70;
  world.Seconds(2.0);
  EXPECT_EQ(ps->particleCount(), 70u);
}

TEST(ParticleSystem, StopLetsLiveParticlesDieOut) {
  testkit::World world(kFrame);
  auto* ps = MakeSystem([](ParticleSystem& p) {
    p.rateOverTime = 40.f;
    p.startLifetime = 1.f;
  });
  world.Seconds(0.5);
  size_t live = ps->particleCount();
  ASSERT_GT(live, 0u);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isAlive());
  world.Frames(1);
  EXPECT_LE(ps->particleCount(), live) << "no new particles after Stop";
  // With the frame above, more than the 1 s lifetime has passed since Stop, so even the last
  // particle born is gone.
  world.Seconds(1.0);
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->isAlive());

  ps->Play();
  world.Seconds(0.5);
  EXPECT_GT(ps->particleCount(), 0u);
  // Clear removes the live particles but, unlike Stop, leaves the system playing.
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_TRUE(ps->isPlaying());
}

// World position of the only particle.
glm::vec3 WorldOf(const ParticleSystem& ps) {
  // Stored positions are in the system's own simulation space, so they need this matrix before the
  // two spaces can be compared. at() throws if there is no particle.
  return glm::vec3(ps.SimulationToWorld() * glm::vec4(ps.particles().at(0).position, 1.f));
}

TEST(ParticleSystem, WorldSpaceParticlesStayWhereBornLocalOnesFollow) {
  for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
    SCOPED_TRACE(space == SimulationSpace::World ? "world" : "local");
    testkit::World world(kFrame);
    GameObject* car = GameObject::Create("Car");
    GameObject* other = GameObject::Create("Other");
    other->localPosition = {0.f, 0.f, 50.f};
    auto* ps = MakeSystem(
        [&](ParticleSystem& p) {
          p.simulationSpace = space;
          p.startLifetime = 100.f;
          p.bursts = {{0.f, 1}};
          // The system loops, so a long cycle keeps the burst from firing a second time.
          p.duration = 100.f;
        },
        car);
    world.Frames(1);
    ASSERT_EQ(ps->particleCount(), 1u);
    EXPECT_NEAR(glm::length(WorldOf(*ps)), 0.f, 1e-5f);

    car->localPosition = {10.f, 0.f, 0.f};  // the parent drives off
    world.Frames(1);
    glm::vec3 expected = space == SimulationSpace::World ? glm::vec3(0.f) : glm::vec3(10.f, 0.f, 0.f);
    EXPECT_NEAR(glm::distance(WorldOf(*ps), expected), 0.f, 1e-4f);

    ps->gameObject()->SetParent(other, false);  // re-parented: local pose kept under the new parent
    world.Frames(1);
    expected = space == SimulationSpace::World ? glm::vec3(0.f) : glm::vec3(0.f, 0.f, 50.f);
    EXPECT_NEAR(glm::distance(WorldOf(*ps), expected), 0.f, 1e-4f);
  }
}

TEST(ParticleSystem, FastWorldSpaceEmitterLeavesATrailNotClumps) {
  testkit::World world(0.1);
  auto* ps = MakeSystem([](ParticleSystem& p) {
    p.simulationSpace = SimulationSpace::World;
    p.rateOverTime = 100.f;
    p.startLifetime = 100.f;
  });
  // This frame gives the emitter a previous position at the origin to move from. Its own particles
  // are then cleared so that only the moving frame is measured.
  world.Frames(1);
  ps->Clear();
  ps->gameObject()->localPosition.x = 10.f;  // 10 m in one frame
  world.Frames(1);
  std::vector<float> xs;
  for (const Particle& p : ps->particles()) xs.push_back(p.position.x);
  std::sort(xs.begin(), xs.end());
  ASSERT_EQ(xs.size(), 10u);
  // 100 a second for 0.1 s is ten births, spread evenly over the 10 m covered: the first at 1 m
  // and the last at 10 m, where the frame ends.
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], 1.f * (i + 1), 1e-3f);
}

TEST(ParticleSystem, ABurstPlayedAfterAMoveIsBornWhereItPlays) {
  testkit::World world(0.1);
  auto* ps = MakeSystem([](ParticleSystem& p) {
    p.simulationSpace = SimulationSpace::World;
    p.playOnAwake = false;
    p.loop = false;
    p.bursts = {{0.f, 20}};
    p.startLifetime = 100.f;
  });
  // The move after these idle frames must not count as travel during emission, or the burst would
  // be spread between the origin and the new place as the trail above is.
  world.Frames(3);  // idle at the origin
  ps->gameObject()->localPosition = {50.f, 2.f, 0.f};
  ps->Play();
  world.Frames(1);
  ASSERT_EQ(ps->particles().size(), 20u);
  for (const Particle& p : ps->particles()) EXPECT_NEAR(glm::distance(p.position, glm::vec3(50.f, 2.f, 0.f)), 0.f, 1e-3f);
}

// Runs the Fire preset for 1.5 s in a world of its own. The seed is set after the preset so that
// the preset cannot replace it, and the particles are returned by value because the world ends
// with the function.
std::vector<Particle> RunFireworks(uint32_t seed) {
  testkit::World world(1.0 / 60.0);
  auto* ps = MakeSystem([&](ParticleSystem& p) {
    particles::Fire(p);
    p.seed = seed;
  });
  world.Seconds(1.5);
  return ps->particles();
}

TEST(ParticleSystem, SameSeedSameRun) {
  auto a = RunFireworks(11), b = RunFireworks(11), c = RunFireworks(12);
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  // Another seed may change the number of particles or just their positions; either counts as a
  // different run.
  bool differs = a.size() != c.size();
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].size, b[i].size);
    if (i < c.size() && a[i].position != c[i].position) differs = true;
  }
  EXPECT_TRUE(differs);
}

TEST(ParticleSystem, TimeScaleZeroFreezesUnlessUnscaled) {
  testkit::World world(kFrame);
  auto* scaled = MakeSystem([](ParticleSystem& p) {
    p.rateOverTime = 20.f;
    p.startSpeed = 2.f;
    p.startLifetime = 10.f;
  });
  auto* unscaled = MakeSystem([](ParticleSystem& p) {
    p.rateOverTime = 20.f;
    p.startLifetime = 10.f;
    p.useUnscaledTime = true;
  });
  world.Seconds(0.5);
  // A copy, since the system's own list is what the frozen second is checked against.
  std::vector<Particle> before = scaled->particles();
  size_t unscaledBefore = unscaled->particleCount();
  Time::SetTimeScale(0.f);
  world.Seconds(1.0);
  ASSERT_EQ(scaled->particleCount(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(scaled->particles()[i].position, before[i].position);
    EXPECT_EQ(scaled->particles()[i].age, before[i].age);
  }
  EXPECT_GT(unscaled->particleCount(), unscaledBefore);
  // The time scale is static and would carry over into the next test.
  Time::SetTimeScale(1.f);
}

TEST(ParticleSystem, DyingParticleMakesTheDeathEmitterBurstInItsColour) {
  testkit::World world(kFrame);
  ParticleSystem* shells = MakeSystem([](ParticleSystem& p) {
    // The shells never play by themselves, so the particles counted below come from the rocket's
    // death.
    p.playOnAwake = false;
    p.simulationSpace = SimulationSpace::World;
    p.startLifetime = 10.f;
  });
  auto* rockets = MakeSystem([&](ParticleSystem& p) {
    p.simulationSpace = SimulationSpace::World;
    p.startSpeed = 8.f;
    p.startLifetime = 0.5f;
    p.bursts = {{0.f, 1}};
    p.loop = false;
    p.startColors = {{1.f, 0.f, 0.5f, 1.f}};
    p.deathEmitter = shells;
    p.deathEmitCount = 25;
  });
  world.Frames(3);
  ASSERT_EQ(rockets->particleCount(), 1u);
  // At 0.375 s the rocket is one frame short of its 0.5 s lifetime. At 8 m/s another step would
  // carry it about 1 m, so the tight tolerance below shows that the burst uses this position and
  // not one moved on by the dying frame.
  glm::vec3 last = rockets->particles()[0].position;
  world.Frames(1);
  EXPECT_EQ(rockets->particleCount(), 0u);
  ASSERT_EQ(shells->particleCount(), 25u);
  for (const Particle& p : shells->particles()) {
    EXPECT_EQ(p.color, glm::vec4(1.f, 0.f, 0.5f, 1.f));
    EXPECT_NEAR(glm::distance(p.position, last), 0.f, 1e-5f) << "where the rocket was last";
  }
}

TEST(ParticleSystem, EnablingAgainRestartsAPlayOnAwakeSystem) {
  testkit::World world(kFrame);
  auto* ps = MakeSystem([](ParticleSystem& p) {
    particles::Confetti(p);
    p.playOnAwake = true;
  });
  world.Frames(1);
  EXPECT_EQ(ps->particleCount(), 150u);
  EXPECT_EQ(ParticleSystem::Enabled(), std::vector<ParticleSystem*>{ps});
  ps->gameObject()->SetActive(false);
  EXPECT_TRUE(ParticleSystem::Enabled().empty());
  ps->gameObject()->SetActive(true);
  // Enabling drops the old particles at once, but the new burst waits for a frame. The count then
  // returns to 150 rather than reaching 300.
  EXPECT_EQ(ps->particleCount(), 0u);
  world.Frames(1);
  EXPECT_EQ(ps->particleCount(), 150u);
}

}  // namespace
}  // namespace sc
