#include "platform/vehicle/vehicle_package.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/prefs.h"
#include "platform/render/components.h"
#include "platform/vehicle/car_model.h"
#include "platform/vehicle/device_controls.h"
#include "platform/vehicle/hold_driver.h"
#include "platform/vehicle/vehicle_controller.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace sc {
namespace {

constexpr const char* kSteeringKey = "mobileController";
constexpr const char* kWheelNames[] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
constexpr float kOverhangRise = 20.f;  // degrees

void AddRenderer(GameObject* g, std::shared_ptr<Mesh> mesh, bool glow) {
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->unlit = glow;
  r->castShadows = !glow;
}

// The body and its lights, each one draw, and the four wheels sharing one mesh.
std::vector<GameObject*> BuildModel(GameObject* model, const CarTemplate& t) {
  CarMeshes meshes = BuildCarMeshes(t);
  AddRenderer(GameObject::Create("Body", model), meshes.body, false);
  if (meshes.lights) AddRenderer(GameObject::Create("Lights", model), meshes.lights, true);
  std::vector<GameObject*> wheels;
  for (int i = 0; i < 4; ++i) {
    GameObject* w = GameObject::Create(kWheelNames[i], model);
    w->localPosition = t.wheels[i].position;
    AddRenderer(w, meshes.wheel, false);
    wheels.push_back(w);
  }
  return wheels;
}

// A collider box as boxes whose underside steps up beyond each axle as a real car's rises: in a
// loop the road curves up ahead of the front wheels and behind the rear ones, towards the car's
// ends. The step clears a rise of kOverhangRise from the axle to the end. The boxes fill the
// box's bounds, so the car's inertia (from the bounds) is the box's, and boxes meet the road's
// edges as firmly as one box does.
struct ColliderBox {
  glm::vec3 size, centre;
};
std::vector<ColliderBox> ColliderBoxes(const CarTemplate& t, const CarPart& p) {
  if (p.rotation != glm::vec3(0.f)) return {{p.size, glm::vec3(0.f)}};
  glm::vec3 h = p.size * 0.5f;
  float front = t.wheels[0].position.z - p.offset.z, rear = t.wheels[2].position.z - p.offset.z;
  float rise = std::tan(glm::radians(kOverhangRise));
  std::vector<ColliderBox> boxes;
  auto add = [&](float from, float to, float lift) {
    if (to - from > 1e-3f) boxes.push_back({{p.size.x, p.size.y - lift, to - from}, {0.f, lift * 0.5f, (from + to) * 0.5f}});
  };
  float ahead = std::clamp(front, -h.z, h.z), behind = std::clamp(rear, -h.z, ahead);
  add(behind, ahead, 0.f);
  add(ahead, h.z, std::min((h.z - front) * rise, h.y));
  add(-h.z, behind, std::min((h.z + rear) * rise, h.y));
  return boxes;
}

GameObject* BuildCrashPiece(GameObject* parent, const CarTemplate& t, const CarPart& p, int index) {
  GameObject* rest = GameObject::Create("Rest_" + std::to_string(index), parent);
  rest->localPosition = p.offset;
  rest->localRotation = glm::quat(glm::radians(p.rotation));
  GameObject* piece = GameObject::Create("Piece_" + std::to_string(index), rest);
  piece->layer = kVehicleLayer;
  CarPart atOrigin = p;
  atOrigin.offset = atOrigin.rotation = glm::vec3(0.f);
  AddRenderer(piece, BuildPartMesh(t, atOrigin), p.glow);
  auto* rb = piece->AddComponent<Rigidbody>();
  rb->mass = p.mass;
  rb->SetKinematic(true);
  if (p.shape == CarPart::Shape::Wheel || p.shape == CarPart::Shape::Cylinder) {
    GameObject* shape = GameObject::Create("Shape", piece);
    shape->layer = kVehicleLayer;
    auto* c = shape->AddComponent<CylinderCollider>();
    if (p.shape == CarPart::Shape::Wheel) {
      shape->localRotation = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1));
      c->radius = t.wheelRadius;
      c->height = t.wheelWidth;
    } else {
      c->radius = p.size.x * 0.5f;
      c->height = p.size.y;
    }
  } else {
    auto* c = piece->AddComponent<BoxCollider>();
    c->size = p.size;
    if (p.shape == CarPart::Shape::Wedge) c->center = {0, p.size.y * 0.5f, 0};
  }
  piece->SetActive(false);
  return piece;
}

}  // namespace

GameObject* VehiclePackage::SpawnCar(std::string_view templateName, glm::vec3 position, glm::quat rotation,
                                     SpawnOptions options) {
  std::shared_ptr<const CarTemplate> t;
  try {
    t = VehicleTemplates::Load(templateName);
  } catch (const ContentError& e) {
    Log::Error("SpawnCar: {}", e.what());
    return nullptr;
  }

  BuildScope scope;  // everything wakes together, once it is all in place
  GameObject* root = GameObject::Create(t->name);
  root->localPosition = position;
  root->localRotation = rotation;
  root->layer = kVehicleLayer;
  if (options.registerAsPlayer) root->tag = "Player";

  auto* rb = root->AddComponent<Rigidbody>();
  rb->mass = t->mass;
  rb->centerOfMass = t->centerOfMass;
  rb->angularDrag = 0.05f;
  // What the car hits bounces off its bodywork by what that thing gives back (a crate does, the
  // track and walls give nothing): a dead stop would leave a crate against the front, pushed.
  rb->restitution = 0.8f;
  rb->interpolate = true;

  GameObject* colliders = GameObject::Create("Colliders", root);
  colliders->layer = kVehicleLayer;
  for (const CarPart& p : t->colliders)
    for (const ColliderBox& box : ColliderBoxes(*t, p)) {
      GameObject* g = GameObject::Create("Collider", colliders);
      g->layer = kVehicleLayer;
      g->localRotation = glm::quat(glm::radians(p.rotation));
      g->localPosition = p.offset + g->localRotation * box.centre;
      g->AddComponent<BoxCollider>()->size = box.size;
    }

  GameObject* model = GameObject::Create("Model", root);
  rb->interpolatedChild = model;
  std::vector<GameObject*> wheels = BuildModel(model, *t);
  // Ahead of the controller, so each step's hold and keys reach the car in that step.
  root->AddComponent<HoldDriver>();
  if (options.registerAsPlayer) root->AddComponent<DeviceControls>();
  auto* car = root->AddComponent<VehicleController>();
  car->settings = t;
  car->allowControl = options.controllable;
  car->engineRunning_ = options.engineRunning;
  car->rpm_ = options.engineRunning ? t->engine.idleRpm : 0.f;
  car->model_ = model;
  car->wheels_ = std::move(wheels);
  car->soundObject_ = GameObject::Create("Sound", root);
  GameObject* pieces = GameObject::Create("CrashPieces", root);
  for (size_t i = 0; i < t->crashPieces.size(); ++i) {
    GameObject* piece = BuildCrashPiece(pieces, *t, t->crashPieces[i], static_cast<int>(i));
    car->crashPieces_.push_back({piece, piece->parent()});
  }
  if (options.registerAsPlayer) player_ = car;
  return root;
}

GameObject* VehiclePackage::BuildCarModel(std::string_view templateName, GameObject* parent) {
  std::shared_ptr<const CarTemplate> t;
  try {
    t = VehicleTemplates::Load(templateName);
  } catch (const ContentError& e) {
    Log::Error("BuildCarModel: {}", e.what());
    return nullptr;
  }
  GameObject* model = GameObject::Create("Model", parent);
  BuildModel(model, *t);
  return model;
}

VehicleController* VehiclePackage::playerVehicle() { return player_.get(); }

void VehiclePackage::SetMobileControls(bool mobile) { mobile_ = mobile; }
bool VehiclePackage::mobileControls() { return mobile_; }

void VehiclePackage::SetSteeringMode(int mode) {
  // Relies on Button being the lowest mode and Joystick the highest. A rejected value leaves the
  // stored choice as it was.
  if (mode < Button || mode > Joystick) {
    Log::Error("SetSteeringMode: {} is not a steering mode", mode);
    return;
  }
  PreferenceStore::SetInt(kSteeringKey, mode);
}

int VehiclePackage::SteeringMode() { return PreferenceStore::GetInt(kSteeringKey, Button); }

Registration VehiclePackage::RegisterSoundHooks(SoundHooks hooks) { return soundHooks_.Add(std::move(hooks)); }

// Only the newest hooks are asked: if they have no volume function the result is full volume, not
// the answer of older hooks.
float VehiclePackage::CarSoundVolume() {
  const SoundHooks* h = soundHooks_.newest();
  return h && h->volume ? h->volume() : 1.f;
}

bool VehiclePackage::CarSoundsOn() {
  const SoundHooks* h = soundHooks_.newest();
  // Sounds are on unless the newest hooks have an enabled function that returns false.
  return !h || !h->enabled || h->enabled();
}

}  // namespace sc
