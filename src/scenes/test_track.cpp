/*
 * Lays out one drivable course along +Z, centred on x = 0, from generated boxes and wedges.
 * BuildTestTrack hands the SceneBuild a single step that places the environment, the road pieces,
 * the trigger volumes, the camera and then the car. Road and Ramp use the same dimensions for the
 * mesh and its collider, so what is seen is what the wheels meet. Kerbs and the finish arch are
 * drawn only, and volumes are the reverse: colliders with nothing drawn.
 */
#include "scenes/test_track.h"

#include "art/theme.h"
#include "platform/camera/player_camera.h"
#include "platform/physics/colliders.h"
#include "platform/render/components.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_package.h"

#include <string>

namespace sc {
namespace {

const glm::vec4 kAsphalt{0.27f, 0.29f, 0.32f, 1.f};
const glm::vec4 kKerb{1.f, 0.54f, 0.f, 1.f};
const glm::vec4 kRamp{1.f, 0.54f, 0.f, 1.f};

void Draw(GameObject* g, std::shared_ptr<Mesh> mesh, glm::vec4 color, std::string pattern = "") {
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->color = color;
  r->pattern = std::move(pattern);
}

// A slab whose top is at `top`, spanning z0..z1, with kerbs along both edges.
void Road(const std::string& name, float width, float z0, float z1, float top = 0.f) {
  GameObject* g = GameObject::Create(name);
  glm::vec3 size{width, 1.f, z1 - z0};
  // The box is centred on its object, so a slab 1 thick with its top at 0 sits at y = -0.5; z from
  // -15 to 170 gives a centre of 77.5.
  g->localPosition = {0.f, top - 0.5f, (z0 + z1) * 0.5f};
  g->AddComponent<BoxCollider>()->size = size;
  Draw(g, Mesh::Box(size), kAsphalt, "grid");
  for (float side : {-1.f, 1.f}) {
    GameObject* k = GameObject::Create("Kerb", g);
    // Relative to the slab's centre, its top is at 0.5, so a kerb 0.04 thick centred at 0.52 rests
    // on it. The 0.3 is half the kerb's width and keeps its outer side flush with the road's edge:
    // x = ±6.7 on a road 14 wide.
    k->localPosition = {side * (width * 0.5f - 0.3f), 0.52f, 0.f};
    Draw(k, Mesh::Box({0.6f, 0.04f, z1 - z0}), kKerb, "kerb");
  }
}

// A ramp on the ground rising `height` over z0..z1 (towards +Z), or falling when `down`.
void Ramp(const std::string& name, float width, float z0, float z1, float height, bool down) {
  GameObject* g = GameObject::Create(name);
  glm::vec3 size{width, height, z1 - z0};
  g->localPosition = {0.f, 0.f, (z0 + z1) * 0.5f};
  // The wedge is modelled rising towards +Z; half a turn about Y brings its high end to z0.
  if (down) g->localRotation = glm::angleAxis(glm::radians(180.f), glm::vec3(0, 1, 0));
  float w = width * 0.5f, l = size.z * 0.5f;
  g->AddComponent<ConvexHullCollider>()->points = {{-w, 0, -l}, {w, 0, -l}, {-w, 0, l},
                                                   {w, 0, l},   {-w, height, l}, {w, height, l}};
  Draw(g, Mesh::Wedge(size), kRamp, "stripes");
}

void Volume(const std::string& name, const std::string& tag, glm::vec3 center, glm::vec3 size) {
  GameObject* g = GameObject::Create(name);
  g->tag = tag;
  g->localPosition = center;
  auto* c = g->AddComponent<BoxCollider>();
  c->isTrigger = true;
  c->size = size;
}

void FinishArch(float z, float width) {
  GameObject* arch = GameObject::Create("FinishArch");
  arch->localPosition = {0.f, 0.f, z};
  for (float side : {-1.f, 1.f}) {
    GameObject* post = GameObject::Create("Post", arch);
    // On a road 14 wide the posts stand at ±7.4, their inner faces 0.1 outside the road.
    post->localPosition = {side * (width * 0.5f + 0.4f), 3.f, 0.f};
    Draw(post, Mesh::Box({0.6f, 6.f, 0.6f}), glm::vec4(1.f), "checker");
  }
  GameObject* banner = GameObject::Create("Banner", arch);
  banner->localPosition = {0.f, 6.4f, 0.f};
  Draw(banner, Mesh::Box({width + 1.4f, 1.f, 0.4f}), glm::vec4(1.f), "checker");
}

}  // namespace

void BuildTestTrack(SceneBuild& build) {
  build.Step([] {
    MakeEnvironment("day");
    constexpr float kWidth = 14.f;
    Road("Straight", kWidth, -15.f, 170.f);
    // Overlaps the last 14 of the straight, so its lip, 3 high, is exactly where the road ends.
    Ramp("Kicker", kWidth, 156.f, 170.f, 3.f, false);
    // 12 m gap, then a wider landing that runs down to the ground.
    Ramp("Landing", kWidth + 6.f, 182.f, 207.f, 2.5f, true);
    Road("RunOut", kWidth, 207.f, 340.f);
    Volume("Void", "Respawner", {0.f, -30.f, 160.f}, {400.f, 20.f, 800.f});
    Volume("Finish", "Finish", {0.f, 2.f, 300.f}, {kWidth, 6.f, 3.f});
    FinishArch(300.f, kWidth);

    GameObject* cam = GameObject::Create("MainCamera");
    cam->tag = "MainCamera";
    cam->localPosition = {0.f, 3.f, -8.f};
    cam->AddComponent<Camera>();
    cam->AddComponent<PlayerCamera>();

    GameObject* car = VehiclePackage::SpawnCar("car_0", {0.f, 0.f, 0.f}, glm::quat(1, 0, 0, 0),
                                               {.registerAsPlayer = true, .controllable = true, .engineRunning = true});
    if (!car) return;
    auto* pilot = car->AddComponent<Autopilot>();
    // One speed per waypoint. The heights follow the ramps, and the last speed, 0, is for z = 325,
    // short of the road's end at 340.
    pilot->path = {{0, 0, 0}, {0, 0, 150}, {0, 3, 170}, {0, 2.5f, 184}, {0, 0, 207}, {0, 0, 290}, {0, 0, 325}};
    pilot->speeds = {90, 90, 90, 90, 80, 80, 0};
    pilot->SetEnabled(false);  // `--autopilot` turns it on
  });
}

}  // namespace sc
