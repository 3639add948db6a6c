#include "scenes/level_builder.h"

#include "art/content_checks.h"
#include "art/sounds.h"
#include "art/theme.h"
#include "levelfile/level_file.h"
#include "mission/level.h"
#include "mission/level_props.h"
#include "platform/anim/animator.h"
#include "platform/audio/source/audio_clip.h"
#include "platform/audio/source/audio_source.h"
#include "platform/camera/player_camera.h"
#include "platform/log/log.h"
#include "platform/particles/particle_system.h"
#include "platform/particles/presets.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/resources/content_reader.h"
#include "platform/ui/widgets.h"
#include "scenes/level_world.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sc {
namespace {

constexpr size_t kPiecesPerStep = 10;
constexpr int kMaxSpikesAlongASide = 64;   // a hurdle's crown
// The void starts this far below the lowest piece and reaches this far beyond the course.
constexpr float kVoidDrop = 6.f;
constexpr float kVoidDepth = 60.f;
constexpr float kVoidMargin = 40.f;

struct Piece : PieceShape {
  Pose pose;
  glm::vec4 colour{1.f};
  std::string pattern;
};

struct Volume {
  std::string tag;
  Pose pose;
  glm::vec3 size{0.f};
};

// A cut-scene volume, an obstacle, an animated prop or the fireworks.
struct Prop {
  std::string kind;
  Pose pose;
  glm::vec3 size{0.f};
  glm::vec4 colour{1.f};
  // cutscene: where its camera stands and what it films
  Pose camera;
  float fieldOfView = 50.f;
  // obstacle
  float mass = 0.f;
  std::string sound;
  // animated
  std::string look;
  std::shared_ptr<const AnimatorController> anim;
  std::string trigger;
  float animationSpeed = 1.f;
  std::optional<Volume> zone;  // fires `trigger` each time the car enters it
};

struct LevelContent {
  std::string name;
  Theme theme;
  int LevelReward = 0;
  int LevelTime = 0;
  Pose SpawnPoint, FinishPoint;
  std::vector<Piece> pieces;
  std::vector<Volume> volumes;
  std::vector<Prop> props;
  std::vector<glm::vec3> autopilotPath;
  std::vector<float> autopilotSpeeds;
};

const glm::vec4 kGateGlow = Hex(0x2ef2ff);
const glm::vec4 kHurdleRed = Hex(0xe0201b);
const glm::vec4 kSpikeSteel = Hex(0xd0d4dc);
const glm::vec4 kCrateWood = Hex(0xb07a3c);
const glm::vec4 kPropSteel = Hex(0x9aa3b2);
const glm::vec4 kGateAmber = Hex(0xffa41b);
const glm::vec4 kRailSteel = Hex(0xc4c9d2);

// Yaw and pitch that turn +Z from `from` towards `to`; the reader made sure they differ.
glm::quat LookAt(glm::vec3 from, glm::vec3 to) {
  glm::vec3 d = glm::normalize(to - from);
  return Rotation({glm::degrees(std::atan2(d.x, d.z)), glm::degrees(std::asin(std::clamp(d.y, -1.f, 1.f))), 0.f});
}

glm::vec4 Colour(const std::optional<std::string>& text, glm::vec4 fallback) {
  return text ? Hex(static_cast<unsigned>(std::stoul(text->substr(1), nullptr, 16))) : fallback;
}

Volume ToVolume(const LevelVolume& v) { return {v.tag, ToPose(v.placement), v.size}; }

// The file's values with the theme's and the kinds' defaults filled in.
LevelContent Resolve(const LevelFile& file) {
  LevelContent level;
  level.name = file.name;
  level.theme = LoadTheme(file.theme);
  const Theme& theme = level.theme;
  level.LevelReward = file.LevelReward;
  level.LevelTime = file.LevelTime;
  level.SpawnPoint = {file.SpawnPoint.position, Rotation({file.SpawnPoint.yaw, 0.f, 0.f})};
  level.FinishPoint = {file.FinishPoint.position, Rotation({file.FinishPoint.yaw, 0.f, 0.f})};
  for (const LevelPiece& from : file.pieces) {
    Piece p;
    static_cast<PieceShape&>(p) = from;
    p.pose = ToPose(from.placement);
    bool ramped = p.kind == "ramp" || p.kind == "kicker";
    p.colour = Colour(from.colour, ramped                ? theme.ramp
                                   : p.kind == "cylinder" ? theme.cylinder
                                   : p.kind == "plane"    ? theme.plane
                                                          : theme.asphalt);
    p.pattern = from.pattern.value_or(ramped ? "stripes" : p.kind == "cylinder" || p.kind == "plane" ? "" : "grid");
    level.pieces.push_back(std::move(p));
  }
  for (const LevelVolume& v : file.volumes) level.volumes.push_back(ToVolume(v));
  for (const LevelProp& from : file.props) {
    Prop p;
    p.kind = from.kind;
    p.pose = ToPose(from.placement);
    p.size = from.size;
    if (from.camera) {
      p.camera = {from.camera->position, LookAt(from.camera->position, from.camera->lookAt)};
      p.fieldOfView = from.camera->fieldOfView.value_or(50.f);
    }
    p.mass = from.mass.value_or(40.f);
    p.sound = from.sound.value_or(std::string(art::kObstacleHit));
    p.look = from.look;
    if (p.kind == "animated") {
      p.anim = AnimatorController::Load(from.anim.value_or("prop_" + p.look));
      p.trigger = from.trigger.value_or("start");
      p.animationSpeed = from.animationSpeed.value_or(1.f);
    }
    p.colour = Colour(from.colour, p.kind == "obstacle"   ? kCrateWood
                                   : p.look == "platform" ? theme.ramp
                                   : p.look == "gate"     ? kGateAmber
                                                          : kPropSteel);
    if (from.zone) p.zone = ToVolume(*from.zone);
    level.props.push_back(std::move(p));
  }
  level.autopilotPath = file.autopilotPath;
  level.autopilotSpeeds = file.autopilotSpeeds;
  return level;
}

GameObject* Place(GameObject* parent, std::string name, const Pose& pose) {
  GameObject* g = MakeObject(parent, std::move(name));
  g->localPosition = pose.position;
  g->localRotation = pose.rotation;
  return g;
}

MeshRenderer* Show(GameObject* g, std::shared_ptr<Mesh> mesh, glm::vec4 colour, std::string pattern = "") {
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->color = colour;
  r->pattern = std::move(pattern);
  return r;
}

// A box whose base (not centre) sits at `base`, in the parent's frame.
std::pair<std::shared_ptr<Mesh>, glm::mat4> BoxOnBase(glm::vec3 size, glm::vec3 base) {
  return {Mesh::Box(size), glm::translate(glm::mat4(1.f), base + glm::vec3(0.f, size.y * 0.5f, 0.f))};
}

// The renderer takes a pattern's direction from world axes (the kerb's longer side, a face's
// normal) but lays it out in object coordinates, so on a turned object stripes and kerb bands
// would run the wrong way. Patterned parts are drawn on a child that cancels the turn, with
// the mesh turned instead.
MeshRenderer* ShowUnturned(GameObject* parent, std::string name, glm::quat turn,
                           std::vector<std::pair<std::shared_ptr<Mesh>, glm::mat4>> parts, glm::vec4 colour,
                           std::string pattern) {
  GameObject* g = GameObject::Create(std::move(name), parent);
  g->localRotation = glm::inverse(turn);
  for (auto& part : parts) part.second = glm::mat4_cast(turn) * part.second;
  return Show(g, Mesh::Merge(parts), colour, std::move(pattern));
}

bool HasSide(const std::vector<std::string>& sides, std::string_view side) {
  return std::find(sides.begin(), sides.end(), side) != sides.end();
}

// Kerbs lie inside the rails; front and back kerbs stop short of the side kerbs so no two overlap.
void AddKerbs(GameObject* g, const Piece& p) {
  glm::vec3 h = p.size * 0.5f;
  float left = HasSide(p.rails, "left") ? kRailWidth : 0.f, right = HasSide(p.rails, "right") ? kRailWidth : 0.f;
  for (const auto& side : p.kerbs) {
    bool lengthwise = side == "left" || side == "right";
    float sign = side == "right" || side == "front" ? 1.f : -1.f;
    float inset = side == "left" ? left : right;
    float across = p.size.x - 2.f * kKerbWidth - left - right;
    glm::vec3 size = lengthwise ? glm::vec3(kKerbWidth, kKerbHeight, p.size.z) : glm::vec3(across, kKerbHeight, kKerbWidth);
    glm::vec3 base = lengthwise ? glm::vec3(sign * (h.x - inset - kKerbWidth * 0.5f), p.size.y, 0.f)
                                : glm::vec3((left - right) * 0.5f, p.size.y, sign * (h.z - kKerbWidth * 0.5f));
    ShowUnturned(g, "kerb_" + side, p.pose.rotation, {BoxOnBase(size, base)}, glm::vec4(1.f), "kerb")->castShadows =
        false;
  }
}

// Low barriers along a box's edges, solid to the car.
void AddRails(GameObject* g, const Piece& p) {
  for (const auto& side : p.rails) {
    GameObject* rail = GameObject::Create("rail_" + side, g);
    float sign = side == "right" ? 1.f : -1.f;
    glm::vec3 size(kRailWidth, kRailHeight, p.size.z);
    rail->localPosition = {sign * (p.size.x - kRailWidth) * 0.5f, p.size.y + kRailHeight * 0.5f, 0.f};
    Show(rail, Mesh::Box(size), kRailSteel);
    rail->AddComponent<BoxCollider>()->size = size;
  }
}

// Shaped road: the deck, its rails and kerbs, and one collider of the drawn deck and rails.
void BuildRoadPiece(GameObject* g, const Piece& p) {
  RoadMeshes road = BuildRoad(p);
  Show(g, road.deck, p.colour, p.pattern);
  if (road.rails) Show(GameObject::Create("rails", g), road.rails, kRailSteel);
  if (road.kerbs) Show(GameObject::Create("kerbs", g), road.kerbs, glm::vec4(1.f))->castShadows = false;
  auto* c = g->AddComponent<MeshCollider>();
  c->vertices = std::move(road.solidVertices);
  c->indices = std::move(road.solidIndices);
  c->normals = std::move(road.solidNormals);
}

// Pieces are static: colliders without a Rigidbody, on the object the meshes are on.
void BuildPiece(const Piece& p, size_t index, GameObject* track) {
  GameObject* g = Place(track, fmt::format("{}_{:02}", p.kind, index), p.pose);
  glm::vec3 middle(0.f, p.size.y * 0.5f, 0.f);
  if (p.kind == "box") {
    Show(g, Mesh::Merge({BoxOnBase(p.size, glm::vec3(0.f))}), p.colour, p.pattern);
    auto* c = g->AddComponent<BoxCollider>();
    c->size = p.size;
    c->center = middle;
    AddKerbs(g, p);
    AddRails(g, p);
  } else if (IsRoad(p.kind)) {
    BuildRoadPiece(g, p);
  } else if (p.kind == "ramp") {
    auto wedge = Mesh::Wedge(p.size);
    Show(g, wedge, p.colour, p.pattern);
    // Its own triangles: the wheels' rays meet the drawn slope exactly (a convex hull would
    // sit Bullet's collision margin above it).
    auto* c = g->AddComponent<MeshCollider>();
    c->vertices = wedge->positions;
    c->indices = wedge->indices;
  } else if (p.kind == "cylinder") {
    auto mesh = Mesh::Cylinder(p.size.x * 0.5f, p.size.y, 40);
    Show(g, Mesh::Merge({{mesh, glm::translate(glm::mat4(1.f), middle)}}), p.colour, p.pattern);
    auto* c = g->AddComponent<CylinderCollider>();
    c->radius = p.size.x * 0.5f;
    c->height = p.size.y;
    c->center = middle;
  } else {
    Show(g, Mesh::Plane({p.size.x, p.size.z}), p.colour, p.pattern)->castShadows = false;
  }
}

// Glowing posts standing on the track's edges, a bar across the top and a line on the ground,
// all inside the volume: make it as wide as the track.
void DressCheckpoint(GameObject* g, glm::vec3 size) {
  float post = 0.45f, x = size.x * 0.5f - post * 0.5f;
  auto mesh = Mesh::Merge({BoxOnBase({post, size.y, post}, {-x, 0.f, 0.f}),
                           BoxOnBase({post, size.y, post}, {x, 0.f, 0.f}),
                           BoxOnBase({size.x, post, post}, {0.f, size.y - post, 0.f}),
                           BoxOnBase({size.x, 0.02f, 0.5f}, {0.f, 0.01f, 0.f})});
  Show(g, mesh, kGateGlow)->unlit = true;
}

// A trigger the chase camera keeps out of but the car passes through: a box standing on `base`.
void CameraBlocker(GameObject* parent, const std::string& name, glm::vec3 size, glm::vec3 base) {
  GameObject* g = GameObject::Create(name, parent);
  g->layer = kCameraBlockerLayer;
  auto* c = g->AddComponent<BoxCollider>();
  c->isTrigger = true;
  c->size = size;
  c->center = base + glm::vec3(0.f, size.y * 0.5f, 0.f);
}

// A chequered arch over the line, and the line itself, inside the volume like a gate.
void DressFinish(GameObject* g, glm::vec3 size) {
  float pillar = 1.2f, x = size.x * 0.5f - pillar * 0.5f;
  glm::vec3 post(pillar, size.y, pillar), bar(size.x, 1.6f, pillar);
  glm::vec3 left(-x, 0.f, 0.f), right(x, 0.f, 0.f), top(0.f, size.y - bar.y, 0.f);
  auto arch = Mesh::Merge({BoxOnBase(post, left), BoxOnBase(post, right), BoxOnBase(bar, top)});
  Show(g, arch, glm::vec4(1.f), "checker")->unlit = true;  // the goal stands out in any light
  CameraBlocker(g, "left_post", post, left);
  CameraBlocker(g, "right_post", post, right);
  CameraBlocker(g, "bar", bar, top);
  GameObject* line = GameObject::Create("line", g);
  Show(line, Mesh::Merge({BoxOnBase({size.x, 0.02f, 2.f}, {0.f, 0.01f, 0.f})}), glm::vec4(1.f), "checker")
      ->castShadows = false;
}

// A four-sided spike standing on its base at the origin, flat-shaded.
std::shared_ptr<Mesh> Spike(float width, float height) {
  auto m = std::make_shared<Mesh>();
  float w = width * 0.5f;
  glm::vec3 tip(0.f, height, 0.f);
  glm::vec3 corners[4] = {{-w, 0.f, -w}, {w, 0.f, -w}, {w, 0.f, w}, {-w, 0.f, w}};
  for (int i = 0; i < 4; ++i) {
    glm::vec3 a = corners[i], b = corners[(i + 3) % 4];
    glm::vec3 n = glm::normalize(glm::cross(b - a, tip - a));
    for (glm::vec3 p : {a, b, tip}) {
      m->positions.push_back(p);
      m->normals.push_back(n);
    }
    uint32_t first = static_cast<uint32_t>(m->positions.size()) - 3;
    m->indices.insert(m->indices.end(), {first, first + 1, first + 2});
  }
  m->Changed();
  return m;
}

// A danger-striped block with a crown of steel spikes: it has to read as deadly at a glance.
void DressHurdle(GameObject* g, glm::vec3 size, glm::quat turn) {
  float block = size.y * 0.55f;
  // Unlit, like the gates: danger red must read the same in every theme's light.
  ShowUnturned(g, "block", turn, {BoxOnBase({size.x, block, size.z}, glm::vec3(0.f))}, kHurdleRed, "stripes")->unlit =
      true;
  float width = std::min({size.x, size.z, 1.f}) * 0.8f;
  int alongX = std::clamp(static_cast<int>(size.x / (width * 1.25f)), 1, kMaxSpikesAlongASide);
  int alongZ = std::clamp(static_cast<int>(size.z / (width * 1.25f)), 1, kMaxSpikesAlongASide);
  auto spike = Spike(width, size.y - block);
  std::vector<std::pair<std::shared_ptr<Mesh>, glm::mat4>> spikes;
  for (int i = 0; i < alongX; ++i) {
    for (int k = 0; k < alongZ; ++k) {
      glm::vec3 at((i + 0.5f) / alongX * size.x - size.x * 0.5f, block, (k + 0.5f) / alongZ * size.z - size.z * 0.5f);
      spikes.push_back({spike, glm::translate(glm::mat4(1.f), at)});
    }
  }
  GameObject* crown = GameObject::Create("spikes", g);
  Show(crown, Mesh::Merge(spikes), kSpikeSteel);
}

void BuildVolume(const Volume& v, const std::string& name, GameObject* parent) {
  GameObject* g = Place(parent, name, v.pose);
  g->tag = v.tag;
  auto* trigger = g->AddComponent<BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = v.size;
  trigger->center = {0.f, v.size.y * 0.5f, 0.f};
  if (v.tag == "Hurdle") g->layer = kCameraBlockerLayer;
  if (v.tag == "checkpoint") DressCheckpoint(g, v.size);
  else if (v.tag == "Finish") DressFinish(g, v.size);
  else if (v.tag == "Hurdle") DressHurdle(g, v.size, v.pose.rotation);
}

// A slow-motion volume with its camera, placed where the file says and hidden until it films.
void BuildCutScene(const Prop& p, const std::string& name, GameObject* parent) {
  GameObject* g = Place(parent, name, p.pose);
  auto* trigger = g->AddComponent<BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = p.size;
  trigger->center = {0.f, p.size.y * 0.5f, 0.f};
  auto* cutScene = g->AddComponent<CutScene>();
  GameObject* cam = SC_MAKE(cutScene, CutSceneCamera, MakeObject, g);
  cam->SetPosition(p.camera.position);
  cam->SetRotation(p.camera.rotation);
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = p.fieldOfView;
  camera->depth = 1.f;  // over the main camera while both are on
  cam->SetActive(false);
}

// A crate the car can hit and push: a dynamic body with its hit sound.
void BuildObstacle(const Prop& p, const std::string& name, GameObject* parent) {
  GameObject* g = Place(parent, name, p.pose);
  Show(g, Mesh::Merge({BoxOnBase(p.size, glm::vec3(0.f))}), p.colour, "grid");
  auto* c = g->AddComponent<BoxCollider>();
  c->size = p.size;
  c->center = {0.f, p.size.y * 0.5f, 0.f};
  auto* body = g->AddComponent<Rigidbody>();
  body->mass = p.mass;
  // Wood: it bounces off the car that hits it rather than riding on its front, and grips the
  // road enough to tumble.
  body->restitution = 0.8f;
  body->friction = 0.8f;
  auto* audio = g->AddComponent<AudioSource>();
  audio->clip = AudioClips::Get(p.sound);
  audio->playOnAwake = false;
  g->AddComponent<ObstacleSound>();
  g->AddComponent<PropStart>();
}

// One solid part of an animated prop: a box whose base sits at `base` in the prop's frame.
void PropPart(GameObject* prop, const std::string& name, glm::vec3 size, glm::vec3 base, glm::vec4 colour,
              const std::string& pattern) {
  GameObject* g = GameObject::Create(name, prop);
  g->localPosition = base;
  Show(g, Mesh::Merge({BoxOnBase(size, glm::vec3(0.f))}), colour, pattern);
  auto* c = g->AddComponent<BoxCollider>();
  c->size = size;
  c->center = {0.f, size.y * 0.5f, 0.f};
}

// A kinematic body moved by its animation in the fixed step, so that it carries the car and
// knocks it. The prop's origin is what the animation moves and turns about:
//   platform  a slab standing on its base
//   hammer    hangs from its origin (the pivot): an arm size[1] long and a head size[0] x size[2]
//   bar       a post size[1] high with a bar size[0] long across its top, turning about the post
//   gate      a wall standing on its base
void BuildAnimated(const Prop& p, const std::string& name, GameObject* parent) {
  GameObject* g = Place(parent, name, p.pose);
  auto* body = g->AddComponent<Rigidbody>();
  body->SetKinematic(true);
  body->kinematicMotion = true;
  glm::vec3 s = p.size;
  if (p.look == "platform") {
    PropPart(g, "slab", s, glm::vec3(0.f), p.colour, "grid");
  } else if (p.look == "hammer") {
    float head = std::min(1.6f, s.y * 0.3f);
    PropPart(g, "arm", {0.35f, s.y - head, 0.35f}, {0.f, -(s.y - head), 0.f}, kSpikeSteel, "");
    PropPart(g, "head", {s.x, head, s.z}, {0.f, -s.y, 0.f}, p.colour, "stripes");
  } else if (p.look == "bar") {
    float bar = std::min(0.6f, s.y * 0.5f);
    PropPart(g, "post", {0.5f, s.y - bar, 0.5f}, glm::vec3(0.f), kSpikeSteel, "");
    PropPart(g, "bar", {s.x, bar, s.z}, {0.f, s.y - bar, 0.f}, p.colour, "stripes");
  } else {
    PropPart(g, "wall", s, glm::vec3(0.f), p.colour, "stripes");
  }
  // The animator binds its tracks now, with the parts in place.
  g->AddComponent<Animator>(p.anim);
  auto* starter = g->AddComponent<PropAnimator>();
  starter->animatorTrigger = p.trigger;
  starter->animationSpeed = p.animationSpeed;
  if (p.zone) {
    starter->startedByZone = true;
    GameObject* z = Place(parent, name + "_zone", p.zone->pose);
    auto* trigger = z->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = p.zone->size;
    trigger->center = {0.f, p.zone->size.y * 0.5f, 0.f};
    z->AddComponent<PropZone>()->prop = starter;
  }
}

// Three launchers across the prop's X, hidden until the finish shows them.
void BuildFireworks(const Prop& p, GameObject* parent) {
  GameObject* g = Place(parent, "Fireworks", p.pose);
  auto* script = g->AddComponent<FireworksScript>();
  GameObject* shows = SC_MAKE(script, fireworksObj, MakeObject, g);
  for (int i = 0; i < 3; ++i) {
    auto* rockets = MakeObjectWith<ParticleSystem>(shows, fmt::format("launcher_{}", i));
    rockets->gameObject()->localPosition = {(i - 1) * 7.f, 0.f, 0.f};
    particles::Fireworks(*rockets);
    rockets->seed = 0xF1E0u + static_cast<uint32_t>(i);
  }
  shows->SetActive(false);
}

void BuildProp(const Prop& p, const std::string& name, GameObject* parent) {
  if (p.kind == "cutscene") BuildCutScene(p, name, parent);
  else if (p.kind == "obstacle") BuildObstacle(p, name, parent);
  else if (p.kind == "animated") BuildAnimated(p, name, parent);
  else BuildFireworks(p, parent);
}

// The world box around every piece as built.
Bounds CourseBounds(GameObject* track) {
  Bounds all{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::lowest())};
  std::vector<MeshRenderer*> drawn;
  track->GetComponentsInChildren(drawn, true);
  for (MeshRenderer* r : drawn) {
    Bounds world = r->mesh->bounds().Transformed(r->gameObject()->WorldMatrix());
    all.min = glm::min(all.min, world.min);
    all.max = glm::max(all.max, world.max);
  }
  return all;
}

}  // namespace

void BuildCourse(const LevelFile& file, GameObject* parent) {
  const LevelContent level = Resolve(file);
  GameObject* track = GameObject::Create("Track", parent);
  for (size_t i = 0; i < level.pieces.size(); ++i) BuildPiece(level.pieces[i], i, track);
  GameObject* volumes = GameObject::Create("Volumes", parent);
  std::map<std::string, int> counts;
  for (const Volume& v : level.volumes)
    BuildVolume(v, v.tag == "Finish" ? "Finish" : fmt::format("{}_{}", v.tag, counts[v.tag]++), volumes);
  Bounds course = CourseBounds(track);
  glm::vec3 size(course.max.x - course.min.x + 2.f * kVoidMargin, kVoidDepth, course.max.z - course.min.z + 2.f * kVoidMargin);
  glm::vec3 base(course.center().x, course.min.y - kVoidDrop - kVoidDepth, course.center().z);
  BuildVolume({"Respawner", {base, glm::quat(1.f, 0.f, 0.f, 0.f)}, size}, "void", volumes);
  GameObject* props = GameObject::Create("Props", parent);
  counts.clear();
  for (const Prop& p : level.props) {
    const std::string& kind = p.kind == "animated" ? p.look : p.kind;
    BuildProp(p, fmt::format("{}_{}", kind, counts[kind]++), props);
  }
}

void BuildLevelScene(SceneBuild& b, const std::filesystem::path& file) {
  auto level = std::make_shared<const LevelContent>(Resolve(ReadLevelFile(file)));

  b.Step([level] {
    MakeEnvironment(level->theme.light);
    GameObject* g = GameObject::Create("Level");
    auto* l = g->AddComponent<Level>();
    l->LevelReward = level->LevelReward;
    l->LevelTime = level->LevelTime;
    l->headlights = level->theme.headlights;
    SC_MAKE(l, SpawnPoint, Place, g, level->SpawnPoint);
    SC_MAKE(l, FinishPoint, Place, g, level->FinishPoint);
    l->autopilotPath = level->autopilotPath;
    l->autopilotSpeeds = level->autopilotSpeeds;
    GameObject::Create("Track");
    GameObject::Create("Volumes");
  });
  for (size_t first = 0; first < level->pieces.size(); first += kPiecesPerStep) {
    b.Step([level, first, &scene = b.scene] {
      GameObject* track = scene.Find("Track");
      size_t end = std::min(first + kPiecesPerStep, level->pieces.size());
      for (size_t i = first; i < end; ++i) BuildPiece(level->pieces[i], i, track);
    });
  }
  b.Step([level, file, &scene = b.scene] {
    GameObject* volumes = scene.Find("Volumes");
    std::map<std::string, int> counts;
    for (const Volume& v : level->volumes)
      BuildVolume(v, v.tag == "Finish" ? "Finish" : fmt::format("{}_{}", v.tag, counts[v.tag]++), volumes);
    Bounds course = CourseBounds(scene.Find("Track"));
    glm::vec3 size(course.max.x - course.min.x + 2.f * kVoidMargin, kVoidDepth,
                   course.max.z - course.min.z + 2.f * kVoidMargin);
    glm::vec3 base(course.center().x, course.min.y - kVoidDrop - kVoidDepth, course.center().z);
    BuildVolume({"Respawner", {base, glm::quat(1.f, 0.f, 0.f, 0.f)}, size}, "void", volumes);
    std::vector<LampRun> runs;
    for (const Piece& p : level->pieces)
      if (p.kind == "box") runs.push_back({Matrix(p.pose), p.size});
    BuildWorld(level->theme.world, course, runs, static_cast<uint32_t>(std::hash<std::string>{}(level->name)));
    Log::Info("Level \"{}\" built from {}: {} pieces, {} volumes, {} props", level->name, file.string(),
              level->pieces.size(), level->volumes.size(), level->props.size());
  });
  b.Step([level] {
    GameObject* props = GameObject::Create("Props");
    std::map<std::string, int> counts;
    for (const Prop& p : level->props) {
      const std::string& kind = p.kind == "animated" ? p.look : p.kind;
      BuildProp(p, fmt::format("{}_{}", kind, counts[kind]++), props);
    }
  });
}

}  // namespace sc
