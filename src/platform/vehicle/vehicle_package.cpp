#include "platform/vehicle/vehicle_package.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/prefs.h"
#include "platform/render/components.h"
#include "platform/vehicle/device_controls.h"
#include "platform/vehicle/vehicle_controller.h"

#include <glm/gtc/matrix_transform.hpp>

namespace sc {
namespace {

constexpr const char* kSteeringKey = "mobileController";
constexpr const char* kWheelNames[] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
const glm::vec4 kTyre{0.11f, 0.11f, 0.13f, 1.f};
const glm::vec4 kRim{0.79f, 0.81f, 0.84f, 1.f};

std::shared_ptr<Mesh> Painted(std::shared_ptr<Mesh> m, glm::vec4 color) {
  m->colors.assign(m->positions.size(), color);
  m->Changed();
  return m;
}

// Tyre and rim, axle along X.
std::shared_ptr<Mesh> WheelMesh(const CarTemplate& t, glm::vec4 rim) {
  glm::mat4 axleX = glm::rotate(glm::mat4(1.f), glm::radians(90.f), glm::vec3(0, 0, 1));
  float r = t.wheelRadius, w = t.wheelWidth;
  return Mesh::Merge({
      {Painted(Mesh::Cylinder(r, w, 20), kTyre), axleX},
      {Painted(Mesh::Cylinder(r * 0.62f, w * 1.04f, 12), rim), axleX},
      {Painted(Mesh::Cylinder(r * 0.2f, w * 1.1f, 8), kTyre), axleX},
  });
}

glm::mat4 PartMatrix(const CarPart& p) {
  return glm::translate(glm::mat4(1.f), p.offset) * glm::mat4_cast(glm::quat(glm::radians(p.rotation)));
}

std::shared_ptr<Mesh> PartMesh(const CarTemplate& t, const CarPart& p) {
  switch (p.shape) {
    case CarPart::Shape::Box: return Painted(Mesh::Box(p.size), p.color);
    case CarPart::Shape::Wedge: return Painted(Mesh::Wedge(p.size), p.color);
    case CarPart::Shape::Cylinder: return Painted(Mesh::Cylinder(p.size.x * 0.5f, p.size.y, 16), p.color);
    case CarPart::Shape::Wheel: return WheelMesh(t, p.color == glm::vec4(1.f) ? kRim : p.color);
  }
  return nullptr;
}

void AddRenderer(GameObject* g, std::shared_ptr<Mesh> mesh, bool glow) {
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->unlit = glow;
  r->castShadows = !glow;
}

// The body as two meshes: painted and glowing (lights), each one draw.
void BuildModel(GameObject* model, const CarTemplate& t) {
  std::vector<std::pair<std::shared_ptr<Mesh>, glm::mat4>> lit, glowing;
  for (const CarPart& p : t.body) (p.glow ? glowing : lit).emplace_back(PartMesh(t, p), PartMatrix(p));
  AddRenderer(GameObject::Create("Body", model), Mesh::Merge(lit), false);
  if (!glowing.empty()) AddRenderer(GameObject::Create("Lights", model), Mesh::Merge(glowing), true);
}

GameObject* BuildCrashPiece(GameObject* parent, const CarTemplate& t, const CarPart& p, int index) {
  GameObject* rest = GameObject::Create("Rest_" + std::to_string(index), parent);
  rest->localPosition = p.offset;
  rest->localRotation = glm::quat(glm::radians(p.rotation));
  GameObject* piece = GameObject::Create("Piece_" + std::to_string(index), rest);
  piece->layer = kVehicleLayer;
  CarPart atOrigin = p;
  atOrigin.offset = atOrigin.rotation = glm::vec3(0.f);
  AddRenderer(piece, PartMesh(t, atOrigin), p.glow);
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
                                     bool registerAsPlayer, bool controllable, bool engineRunning) {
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
  if (registerAsPlayer) root->tag = "Player";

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
  for (const CarPart& p : t->colliders) {
    GameObject* g = GameObject::Create("Collider", colliders);
    g->layer = kVehicleLayer;
    g->localPosition = p.offset;
    g->localRotation = glm::quat(glm::radians(p.rotation));
    g->AddComponent<BoxCollider>()->size = p.size;
  }

  GameObject* model = GameObject::Create("Model", root);
  rb->interpolatedChild = model;
  BuildModel(model, *t);
  // Ahead of the controller, so each step's keys reach the car in that step.
  if (registerAsPlayer) root->AddComponent<DeviceControls>();
  auto* car = root->AddComponent<VehicleController>();
  car->settings = t;
  car->allowControl = controllable;
  car->engineRunning_ = engineRunning;
  car->rpm_ = engineRunning ? t->engine.idleRpm : 0.f;
  car->model_ = model;
  std::shared_ptr<Mesh> wheelMesh = WheelMesh(*t, kRim);
  for (int i = 0; i < 4; ++i) {
    GameObject* w = GameObject::Create(kWheelNames[i], model);
    AddRenderer(w, wheelMesh, false);
    car->wheels_.push_back(w);
  }
  car->soundObject_ = GameObject::Create("Sound", root);
  GameObject* pieces = GameObject::Create("CrashPieces", root);
  for (size_t i = 0; i < t->crashPieces.size(); ++i) {
    GameObject* piece = BuildCrashPiece(pieces, *t, t->crashPieces[i], static_cast<int>(i));
    car->crashPieces_.push_back({piece, piece->parent()});
  }
  if (registerAsPlayer) player_ = car;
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
  std::shared_ptr<Mesh> wheelMesh = WheelMesh(*t, kRim);
  for (int i = 0; i < 4; ++i) {
    GameObject* w = GameObject::Create(kWheelNames[i], model);
    w->localPosition = t->wheels[i].position;
    AddRenderer(w, wheelMesh, false);
  }
  return model;
}

VehicleController* VehiclePackage::playerVehicle() { return player_.get(); }

void VehiclePackage::SetMobileControls(bool mobile) { mobile_ = mobile; }
bool VehiclePackage::mobileControls() { return mobile_; }

void VehiclePackage::SetSteeringMode(int mode) {
  if (mode < Button || mode > Joystick) {
    Log::Error("SetSteeringMode: {} is not a steering mode", mode);
    return;
  }
  PreferenceStore::SetInt(kSteeringKey, mode);
}

int VehiclePackage::SteeringMode() { return PreferenceStore::GetInt(kSteeringKey, Button); }

Registration VehiclePackage::RegisterSoundHooks(SoundHooks hooks) { return soundHooks_.Add(std::move(hooks)); }

float VehiclePackage::CarSoundVolume() {
  const SoundHooks* h = soundHooks_.newest();
  return h && h->volume ? h->volume() : 1.f;
}

bool VehiclePackage::CarSoundsOn() {
  const SoundHooks* h = soundHooks_.newest();
  return !h || !h->enabled || h->enabled();
}

}  // namespace sc
