// Physics and vehicle figures: one step of a level-sized scene, and the test track driven by
// the autopilot for 90 s of game time, headless.
#include "art/game_art.h"
#include "median.h"
#include "scenes/test_track.h"
#include "platform/audio/source/audio_clip.h"
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace sc {
namespace {

const sc::art::GameArt kGameArt;  // the game's pictures and sounds, registered for the run

void WarmSounds() {
  for (auto name : {synth::kEngineLoop, synth::kTyreSkid, synth::kGearChange, synth::kBoost}) AudioClips::Get(name);
}

// 300 static pieces (a 20 x 15 floor of 10 m tiles), 10 loose boxes kept awake on it, and the
// player's car lapping a circle at full throttle and lock: what a level asks of one step.
void BM_PhysicsStepLevelScene(benchmark::State& state) {
  WarmSounds();
  Engine engine;
  PhysicsSystem::Get();
  for (int x = 0; x < 20; ++x)
    for (int z = 0; z < 15; ++z) {
      GameObject* tile = GameObject::Create("Tile");
      tile->localPosition = {x * 10.f - 95.f, -0.5f, z * 10.f - 70.f};
      tile->AddComponent<BoxCollider>()->size = {10.f, 1.f, 10.f};
    }
  std::vector<Rigidbody*> boxes;
  for (int i = 0; i < 10; ++i) {
    GameObject* box = GameObject::Create("Box");
    box->localPosition = {-60.f + i * 12.f, 0.5f, 55.f};
    auto* rb = box->AddComponent<Rigidbody>();
    rb->mass = 30.f;
    box->AddComponent<BoxCollider>();
    boxes.push_back(rb);
  }
  auto* car = VehiclePackage::SpawnCar("car_0", {0, 0, -20}, glm::quat(1, 0, 0, 0),
                                       {.registerAsPlayer = true, .engineRunning = true})
                  ->GetComponent<VehicleController>();
  car->holdFullThrottle = true;
  car->holdFullRightSteering = true;
  for (int i = 0; i < 240; ++i) engine.Frame(1.0 / 120.0);
  for (Rigidbody* rb : boxes) rb->btBody()->forceActivationState(DISABLE_DEACTIVATION);

  std::vector<double> us;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    engine.Frame(1.0 / 120.0);  // exactly one fixed step, with every component's part in it
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_us"] = Median(us);
  state.counters["car_kmh"] = car->speedKmh();
}
BENCHMARK(BM_PhysicsStepLevelScene)->Unit(benchmark::kMicrosecond)->Iterations(5000);

void BM_AutopilotDrivesTheTestTrack90s(benchmark::State& state) {
  WarmSounds();
  float endZ = 0.f;
  bool finished = false;
  for (auto _ : state) {
    Engine engine;
    PhysicsSystem::Get();
    SceneLoader::Register(0, {"testtrack", BuildTestTrack});
    SceneLoader::LoadSceneNow(0);
    VehicleController* car = VehiclePackage::playerVehicle();
    auto* pilot = car->GetComponent<Autopilot>();
    pilot->SetEnabled(true);
    for (int frame = 0; frame < 90 * 60; ++frame) engine.Frame(1.0 / 60.0);
    finished = pilot->finished();
    endZ = car->gameObject()->position().z;
  }
  state.counters["finished"] = finished;
  state.counters["end_z"] = endZ;
}
BENCHMARK(BM_AutopilotDrivesTheTestTrack90s)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
}  // namespace sc

BENCHMARK_MAIN();
