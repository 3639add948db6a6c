#include "scenes/level_builder.h"

#include "art/content_checks.h"
#include "art/sounds.h"
#include "art/theme.h"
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
#include "scenes/road_pieces.h"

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
// What one level may ask for (docs/levels.md): a hostile file must fail with its field named,
// not run the game out of memory.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
constexpr size_t kMaxPieces = 100000;
constexpr size_t kMaxVolumes = 10000;
constexpr size_t kMaxProps = 1000;
constexpr size_t kMaxRoadPieces = 1000;  // curves, loops, kickers and slopes: each is hundreds of triangles
constexpr size_t kMaxPathPoints = 10000;
constexpr float kMaxSide = 2000.f;         // metres, any side of a piece or volume
constexpr float kMaxDistance = 50000.f;    // metres from the origin, any coordinate
constexpr float kMaxAngle = 3600.f;        // degrees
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

const std::vector<std::string_view> kKinds = {"box", "ramp", "cylinder", "plane", "curve", "loop", "kicker", "slope"};
const std::vector<std::string_view> kTags = {"checkpoint", "Respawner", "Finish", "Hurdle"};
const std::vector<std::string_view> kPatterns = {"", "stripes", "checker", "kerb", "grid"};
const std::vector<std::string_view> kSides = {"left", "right", "front", "back"};
const std::vector<std::string_view> kEdges = {"left", "right"};
const std::vector<std::string_view> kPropKinds = {"cutscene", "obstacle", "animated", "fireworks"};
const std::vector<std::string_view> kLooks = {"platform", "hammer", "bar", "gate"};

glm::vec3 V(std::array<float, 3> a) { return {a[0], a[1], a[2]}; }

// [yaw, pitch, roll] in degrees: yaw turns right, pitch lifts the front (+Z), roll lifts the
// right side (+X); applied roll first, yaw last.
glm::quat Rotation(float yaw, float pitch, float roll) {
  return glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
         glm::angleAxis(glm::radians(-pitch), glm::vec3(1, 0, 0)) *
         glm::angleAxis(glm::radians(roll), glm::vec3(0, 0, 1));
}

// Written so that NaN and infinity fail too.
bool Within(glm::vec3 v, float limit) { return glm::all(glm::lessThanEqual(glm::abs(v), glm::vec3(limit))); }

glm::vec3 ReadPosition(const ContentReader& r) {
  glm::vec3 at = V(r.Vec3("position"));
  if (!Within(at, kMaxDistance)) r.Fail("position", fmt::format("must lie within {} m of the origin", kMaxDistance));
  return at;
}

float ReadAngle(const ContentReader& r, const char* key) {
  float a = r.Float(key);
  if (!(std::abs(a) <= kMaxAngle)) r.Fail(key, fmt::format("must be within {} degrees", kMaxAngle));
  return a;
}

Pose ReadPlacement(const ContentReader& r) {
  glm::vec3 ypr = V(r.Vec3("rotation", {0.f, 0.f, 0.f}));
  if (!Within(ypr, kMaxAngle)) r.Fail("rotation", fmt::format("every angle must be within {} degrees", kMaxAngle));
  return {ReadPosition(r), Rotation(ypr.x, ypr.y, ypr.z)};
}

Pose ReadPoint(const ContentReader& r) {
  OnlyKeys(r, {"position", "yaw"});
  return {ReadPosition(r), Rotation(ReadAngle(r, "yaw"), 0.f, 0.f)};
}

// Arrays are checked for length before their entries are read.
std::vector<ContentReader> ReadList(const ContentReader& r, const char* key, size_t most) {
  auto list = r.Array(key);
  if (list.size() > most) r.Fail(key, fmt::format("at most {} entries, found {}", most, list.size()));
  return list;
}

glm::vec3 ReadSize(const ContentReader& r, bool flat) {
  glm::vec3 size = V(r.Vec3("size"));
  if (flat ? (size.x <= 0.f || size.y != 0.f || size.z <= 0.f) : glm::any(glm::lessThanEqual(size, glm::vec3(0.f))))
    r.Fail("size", flat ? "a plane is [x, 0, z] with x and z above 0" : "every side must be above 0");
  if (!Within(size, kMaxSide)) r.Fail("size", fmt::format("every side must be at most {} m", kMaxSide));
  return size;
}

glm::vec4 ReadColour(const ContentReader& r, glm::vec4 fallback) {
  return r.Has("colour") ? ReadColour(r, "colour") : fallback;
}

// The fields of each kind of piece besides its kind, placement, colour and pattern.
std::vector<std::string_view> KindFields(std::string_view kind) {
  if (kind == "box") return {"size", "kerbs", "rails"};
  if (kind == "curve") return {"radius", "angle", "width", "bank", "rise", "kerbs", "rails"};
  if (kind == "loop") return {"radius", "width", "kerbs", "rails"};
  if (kind == "kicker") return {"radius", "angle", "width", "kerbs", "rails"};
  if (kind == "slope") return {"length", "width", "rise", "kerbs", "rails"};
  return {"size"};
}

// A length in metres: above 0 (or at least `least`) and at most kMaxSide.
float ReadLength(const ContentReader& r, const char* key, float least = 0.f) {
  float v = r.Float(key);
  if (least > 0.f ? !(v >= least) : !(v > 0.f))
    r.Fail(key, least > 0.f ? fmt::format("must be at least {} m", least) : std::string("must be above 0"));
  if (!(v <= kMaxSide)) r.Fail(key, fmt::format("must be at most {} m", kMaxSide));
  return v;
}

std::vector<std::string> ReadEdges(const ContentReader& r, const char* key, const std::vector<std::string_view>& sides) {
  std::vector<std::string> out;
  if (!r.Has(key)) return out;
  for (const auto& side : ReadList(r, key, sides.size())) {
    std::string s = side.String();
    if (!OneOf(s, sides)) side.Fail(fmt::format("unknown side \"{}\" (known: {})", s, Listed(sides)));
    out.push_back(s);
  }
  return out;
}

void ReadRoad(const ContentReader& r, Piece& p) {
  p.width = ReadLength(r, "width");
  if (p.kind == "curve") {
    p.radius = ReadLength(r, "radius");
    if (!(p.radius > p.width * 0.5f)) r.Fail("radius", "must be more than half the width");
    p.angle = ReadAngle(r, "angle");
    if (p.angle == 0.f || std::abs(p.angle) > 360.f) r.Fail("angle", "must be within 360 degrees either way, not 0");
    p.bank = r.Float("bank", 0.f);
    if (!(p.bank >= 0.f && p.bank <= 85.f)) r.Fail("bank", "must be 0 to 85 degrees");
  } else if (p.kind == "loop") {
    // The lane's way round twists the road, more the tighter and wider the loop; past these a
    // car that is not steered is no longer sure to keep its lane.
    p.radius = ReadLength(r, "radius", 10.f);
    if (!(p.width <= p.radius * 1.2f)) r.Fail("width", fmt::format("must be at most 1.2 × the radius, {} m", p.radius * 1.2f));
  } else if (p.kind == "kicker") {
    p.radius = ReadLength(r, "radius");
    p.angle = r.Float("angle");
    if (!(p.angle > 0.f && p.angle <= 90.f)) r.Fail("angle", "must be above 0 and at most 90 degrees");
  } else {
    p.length = ReadLength(r, "length");
  }
  if (p.kind == "curve" || p.kind == "slope") {
    p.rise = r.Float("rise", 0.f);
    if (!(std::abs(p.rise) <= kMaxSide)) r.Fail("rise", fmt::format("must be within {} m either way", kMaxSide));
  }
}

Piece ReadPiece(const ContentReader& r, const Theme& theme) {
  if (!r.Json().is_object()) r.Fail("expected an object");
  Piece p;
  p.kind = r.String("kind");
  if (!OneOf(p.kind, kKinds))
    r.Fail("kind", fmt::format("unknown kind \"{}\" (known: {})", p.kind, Listed(kKinds)));
  std::vector<std::string_view> fields = {"kind", "position", "rotation", "colour", "pattern"};
  for (auto f : KindFields(p.kind)) fields.push_back(f);
  // A field another kind takes is a likely mix-up of kinds: say so rather than "unknown".
  for (const auto& [key, value] : r.Json().items()) {
    if (OneOf(key, fields)) continue;
    bool elsewhere = std::any_of(kKinds.begin(), kKinds.end(), [&](auto k) { return OneOf(key, KindFields(k)); });
    r.Fail(key, elsewhere ? fmt::format("a {} has no such field (its fields: {})", p.kind, Listed(fields))
                          : fmt::format("unknown field (known: {})", Listed(fields)));
  }
  p.pose = ReadPlacement(r);
  if (IsRoad(p.kind)) ReadRoad(r, p);
  else p.size = ReadSize(r, p.kind == "plane");
  if (p.kind == "cylinder" && p.size.x != p.size.z) r.Fail("size", "a cylinder is [diameter, height, diameter]");
  bool ramped = p.kind == "ramp" || p.kind == "kicker";
  glm::vec4 colour = ramped ? theme.ramp : p.kind == "cylinder" ? theme.cylinder : p.kind == "plane" ? theme.plane
                                                                                                        : theme.asphalt;
  p.colour = ReadColour(r, colour);
  p.pattern = r.String("pattern", ramped ? "stripes" : p.kind == "cylinder" || p.kind == "plane" ? "" : "grid");
  if (!OneOf(p.pattern, kPatterns))
    r.Fail("pattern", fmt::format("unknown pattern \"{}\" (known: {})", p.pattern, Listed(kPatterns)));
  p.kerbs = ReadEdges(r, "kerbs", p.kind == "box" ? kSides : kEdges);
  p.rails = ReadEdges(r, "rails", kEdges);
  return p;
}

Volume ReadVolume(const ContentReader& r) {
  OnlyKeys(r, {"tag", "position", "size", "rotation"});
  Volume v;
  v.tag = r.String("tag");
  if (!OneOf(v.tag, kTags)) r.Fail("tag", fmt::format("unknown tag \"{}\" (known: {})", v.tag, Listed(kTags)));
  v.pose = ReadPlacement(r);
  v.size = ReadSize(r, false);
  return v;
}

// Yaw and pitch (degrees) that turn +Z from `from` towards `to`.
glm::quat LookAt(const ContentReader& r, glm::vec3 from, glm::vec3 to) {
  glm::vec3 d = to - from;
  if (glm::length(d) < 0.01f) r.Fail("lookAt", "must be away from the camera's position");
  d = glm::normalize(d);
  return Rotation(glm::degrees(std::atan2(d.x, d.z)), glm::degrees(std::asin(std::clamp(d.y, -1.f, 1.f))), 0.f);
}

Prop ReadProp(const ContentReader& r, const Theme& theme) {
  if (!r.Json().is_object()) r.Fail("expected an object");
  Prop p;
  p.kind = r.String("kind");
  if (!OneOf(p.kind, kPropKinds))
    r.Fail("kind", fmt::format("unknown kind \"{}\" (known: {})", p.kind, Listed(kPropKinds)));
  if (p.kind == "cutscene") {
    OnlyKeys(r, {"kind", "position", "size", "rotation", "camera"});
    p.pose = ReadPlacement(r);
    p.size = ReadSize(r, false);
    ContentReader cam = r.Child("camera");
    OnlyKeys(cam, {"position", "lookAt", "fieldOfView"});
    p.camera.position = ReadPosition(cam);
    glm::vec3 target = V(cam.Vec3("lookAt"));
    if (!Within(target, kMaxDistance)) cam.Fail("lookAt", fmt::format("must lie within {} m of the origin", kMaxDistance));
    p.camera.rotation = LookAt(cam, p.camera.position, target);
    p.fieldOfView = cam.Float("fieldOfView", 50.f);
    if (!(p.fieldOfView >= 10.f && p.fieldOfView <= 120.f)) cam.Fail("fieldOfView", "must be 10 to 120 degrees");
  } else if (p.kind == "obstacle") {
    OnlyKeys(r, {"kind", "position", "size", "rotation", "mass", "sound", "colour"});
    p.pose = ReadPlacement(r);
    p.size = ReadSize(r, false);
    p.mass = r.Float("mass", 40.f);
    if (!(p.mass > 0.f && p.mass <= 100000.f)) r.Fail("mass", "must be above 0 kg and at most 100,000");
    p.sound = r.String("sound", std::string(art::kObstacleHit));
    if (!synth::HasClip(p.sound)) r.Fail("sound", fmt::format("no sound named \"{}\"", p.sound));
    p.colour = ReadColour(r, kCrateWood);
  } else if (p.kind == "animated") {
    OnlyKeys(r, {"kind", "look", "position", "size", "rotation", "anim", "trigger", "animationSpeed", "colour", "zone"});
    p.look = r.String("look");
    if (!OneOf(p.look, kLooks)) r.Fail("look", fmt::format("unknown look \"{}\" (known: {})", p.look, Listed(kLooks)));
    p.pose = ReadPlacement(r);
    p.size = ReadSize(r, false);
    std::string anim = r.String("anim", "prop_" + p.look);
    p.anim = AnimatorController::Load(anim);
    if (!p.anim) r.Fail("anim", fmt::format("no animation \"{}\" that loads in content/anim/ (see the log)", anim));
    // Advanced in the fixed step, a moving body carries and knocks the car; each frame, it
    // would jump between steps.
    if (p.anim->updateMode() != AnimatorUpdateMode::AnimatePhysics)
      r.Fail("anim", fmt::format("\"{}\" must have \"updateMode\": \"animatePhysics\"", anim));
    p.trigger = r.String("trigger", "start");
    if (p.anim->TriggerIndex(p.trigger) < 0) {
      std::vector<std::string_view> known(p.anim->triggers().begin(), p.anim->triggers().end());
      r.Fail("trigger", fmt::format("\"{}\" is not a trigger of \"{}\" (known: {})", p.trigger, anim, Listed(known)));
    }
    p.animationSpeed = r.Float("animationSpeed", 1.f);
    if (!(p.animationSpeed > 0.f && p.animationSpeed <= 100.f)) r.Fail("animationSpeed", "must be above 0 and at most 100");
    p.colour = ReadColour(r, p.look == "platform" ? theme.ramp : p.look == "gate" ? kGateAmber : kPropSteel);
    if (r.Has("zone")) {
      ContentReader zone = r.Child("zone");
      OnlyKeys(zone, {"position", "size", "rotation"});
      p.zone = Volume{"", ReadPlacement(zone), ReadSize(zone, false)};
    }
  } else {
    OnlyKeys(r, {"kind", "position", "rotation"});
    p.pose = ReadPlacement(r);
  }
  return p;
}

LevelContent ReadLevel(const std::filesystem::path& file) {
  std::error_code ec;
  std::uintmax_t bytes = std::filesystem::file_size(file, ec);
  if (!ec && bytes > kMaxFileBytes)
    throw ContentError(fmt::format("{}: {} bytes; a level file may be at most {} MB", file.string(), bytes,
                                   kMaxFileBytes >> 20));
  ContentReader r = ContentReader::ParseFile(file);
  OnlyKeys(r, {"name", "theme", "LevelReward", "LevelTime", "SpawnPoint", "FinishPoint", "pieces", "volumes",
               "autopilot", "props"});
  LevelContent level;
  level.name = r.String("name");
  std::string theme = r.String("theme");
  std::vector<std::string> themes = ThemeNames();
  if (std::find(themes.begin(), themes.end(), theme) == themes.end())
    r.Fail("theme", fmt::format("unknown theme \"{}\" (known: {})", theme, Listed({themes.begin(), themes.end()})));
  level.theme = LoadTheme(theme);
  level.LevelReward = r.Int("LevelReward");
  if (level.LevelReward < 0) r.Fail("LevelReward", "must be 0 or more");
  level.LevelTime = r.Int("LevelTime");
  if (level.LevelTime <= 0) r.Fail("LevelTime", "must be above 0 seconds");
  level.SpawnPoint = ReadPoint(r.Child("SpawnPoint"));
  level.FinishPoint = ReadPoint(r.Child("FinishPoint"));

  for (const auto& piece : ReadList(r, "pieces", kMaxPieces)) level.pieces.push_back(ReadPiece(piece, level.theme));
  if (level.pieces.empty()) r.Fail("pieces", "a level needs at least one piece");
  if (size_t roads = std::count_if(level.pieces.begin(), level.pieces.end(), [](const Piece& p) { return IsRoad(p.kind); });
      roads > kMaxRoadPieces)
    r.Fail("pieces", fmt::format("at most {} curves, loops, kickers and slopes, found {}", kMaxRoadPieces, roads));
  for (const auto& volume : ReadList(r, "volumes", kMaxVolumes)) level.volumes.push_back(ReadVolume(volume));
  if (std::count_if(level.volumes.begin(), level.volumes.end(), [](const Volume& v) { return v.tag == "Finish"; }) != 1)
    r.Fail("volumes", "a level needs exactly one \"Finish\" volume");

  ContentReader autopilot = r.Child("autopilot");
  OnlyKeys(autopilot, {"path", "speeds"});
  for (const auto& point : ReadList(autopilot, "path", kMaxPathPoints)) {
    level.autopilotPath.push_back(V(point.Vec3()));
    if (!Within(level.autopilotPath.back(), kMaxDistance))
      point.Fail(fmt::format("must lie within {} m of the origin", kMaxDistance));
  }
  if (level.autopilotPath.size() < 2) autopilot.Fail("path", "needs at least two points");
  auto speeds = autopilot.Array("speeds");
  if (speeds.size() != level.autopilotPath.size())
    autopilot.Fail("speeds", fmt::format("needs one speed per path point ({}), found {}", level.autopilotPath.size(),
                                         speeds.size()));
  // Each speed holds from its point to the next; the car stops at the last point.
  for (size_t i = 0; i < speeds.size(); ++i) {
    level.autopilotSpeeds.push_back(speeds[i].Float());
    bool last = i + 1 == speeds.size();
    if (!last && level.autopilotSpeeds[i] <= 0.f) speeds[i].Fail("must be above 0 km/h");
    if (last && level.autopilotSpeeds[i] != 0.f) speeds[i].Fail("the car stops at the last point: must be 0");
  }

  if (r.Has("props")) {
    for (const auto& prop : ReadList(r, "props", kMaxProps)) level.props.push_back(ReadProp(prop, level.theme));
    if (std::count_if(level.props.begin(), level.props.end(), [](const Prop& p) { return p.kind == "fireworks"; }) > 1)
      r.Fail("props", "a level has at most one \"fireworks\"");
  }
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

void BuildLevelScene(SceneBuild& b, const std::filesystem::path& file) {
  auto level = std::make_shared<const LevelContent>(ReadLevel(file));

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
