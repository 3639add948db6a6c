/*
 * Turns the JSON text of a level into a LevelFile and back. ReadLevelFile and ParseLevelFile both
 * lead to Read, which checks the top-level fields in order and hands pieces, volumes and props to
 * their own readers; a bad value ends the read through Fail, and the code after a Fail relies on
 * it not returning. WriteLevelFile goes the other way, with one JSON builder per type and its own
 * layout. The two halves must change together: the readers refuse unknown fields, and the writer
 * leaves out values that the readers fill in by default.
 */
#include "levelfile/level_file.h"

#include "art/content_checks.h"
#include "art/sounds.h"
#include "art/theme.h"
#include "platform/anim/controller.h"
#include "platform/audio/synth/synth.h"
#include "platform/resources/content_reader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sc {
namespace {

using Json = nlohmann::ordered_json;

// What one level may ask for (docs/levels.md): a hostile file must fail with its field named,
// not run the game out of memory.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
constexpr size_t kMaxPieces = 100000;
constexpr size_t kMaxVolumes = 10000;
constexpr size_t kMaxProps = 1000;
constexpr size_t kMaxRoadPieces = 1000;  // curves, loops, kickers and slopes: each is hundreds of triangles
constexpr size_t kMaxPathPoints = 10000;
constexpr float kMaxSide = 2000.f;       // metres, any side of a piece or volume
constexpr float kMaxDistance = 50000.f;  // metres from the origin, any coordinate
constexpr float kMaxAngle = 3600.f;      // degrees

// The empty name is accepted as a pattern, which is not the same as leaving the field out: that
// gives no value at all.
const std::vector<std::string_view> kPatterns = {"", "stripes", "checker", "kerb", "grid"};
const std::vector<std::string_view> kSides = {"left", "right", "front", "back"};
const std::vector<std::string_view> kEdges = {"left", "right"};

glm::vec3 V(std::array<float, 3> a) { return {a[0], a[1], a[2]}; }

// Written so that NaN and infinity fail too.
bool Within(glm::vec3 v, float limit) { return glm::all(glm::lessThanEqual(glm::abs(v), glm::vec3(limit))); }

glm::vec3 ReadPosition(const ContentReader& r, const char* key = "position") {
  glm::vec3 at = V(r.Vec3(key));
  if (!Within(at, kMaxDistance)) r.Fail(key, fmt::format("must lie within {} m of the origin", kMaxDistance));
  return at;
}

float ReadAngle(const ContentReader& r, const char* key) {
  float a = r.Float(key);
  // The comparison is negated so that NaN, which fails every comparison, is refused as well.
  if (!(std::abs(a) <= kMaxAngle)) r.Fail(key, fmt::format("must be within {} degrees", kMaxAngle));
  return a;
}

Placement ReadPlacement(const ContentReader& r) {
  // A missing rotation means no turn; PutPlacement relies on this when it leaves a zero rotation
  // out.
  glm::vec3 ypr = V(r.Vec3("rotation", {0.f, 0.f, 0.f}));
  if (!Within(ypr, kMaxAngle)) r.Fail("rotation", fmt::format("every angle must be within {} degrees", kMaxAngle));
  return {ReadPosition(r), ypr};
}

LevelPoint ReadPoint(const ContentReader& r) {
  OnlyKeys(r, {"position", "yaw"});
  return {ReadPosition(r), ReadAngle(r, "yaw")};
}

// Arrays are checked for length before their entries are read.
std::vector<ContentReader> ReadList(const ContentReader& r, const char* key, size_t most) {
  auto list = r.Array(key);
  if (list.size() > most) r.Fail(key, fmt::format("at most {} entries, found {}", most, list.size()));
  return list;
}

glm::vec3 ReadSize(const ContentReader& r, bool flat) {
  glm::vec3 size = V(r.Vec3("size"));
  // A plane's height must be exactly 0: [10, 0, 20] passes for a plane and fails for every other
  // shape, which needs all three sides above 0.
  if (flat ? (size.x <= 0.f || size.y != 0.f || size.z <= 0.f) : glm::any(glm::lessThanEqual(size, glm::vec3(0.f))))
    r.Fail("size", flat ? "a plane is [x, 0, z] with x and z above 0" : "every side must be above 0");
  // This also stops a NaN side, which can pass the test above because NaN <= 0 is false.
  if (!Within(size, kMaxSide)) r.Fail("size", fmt::format("every side must be at most {} m", kMaxSide));
  return size;
}

std::optional<std::string> ReadColour(const ContentReader& r) {
  if (!r.Has("colour")) return std::nullopt;
  std::string text = r.String("colour");
  // Seven characters are the # and six hex digits, in either case. The lambda takes unsigned char
  // because isxdigit is undefined for negative values.
  bool ok = text.size() == 7 && text[0] == '#' &&
            std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return std::isxdigit(c); });
  if (!ok) r.Fail("colour", fmt::format("expected \"#RRGGBB\", found \"{}\"", text));
  return text;
}

std::optional<std::string> ReadOptionalString(const ContentReader& r, const char* key) {
  // An absent field stays empty instead of taking a default, so the writer can leave it out again.
  if (!r.Has(key)) return std::nullopt;
  return r.String(key);
}

std::optional<float> ReadOptionalFloat(const ContentReader& r, const char* key) {
  if (!r.Has(key)) return std::nullopt;
  return r.Float(key);
}

// The fields of each kind of piece besides its kind, placement, colour and pattern.
std::vector<std::string_view> KindFields(std::string_view kind) {
  // ReadPiece uses these lists twice: for what a kind accepts, and to find out whether a refused
  // field belongs to another kind. A new field must be added here as well as to ReadRoad and
  // PieceJson.
  if (kind == "box") return {"size", "kerbs", "rails"};
  if (kind == "curve") return {"radius", "angle", "width", "bank", "rise", "kerbs", "rails"};
  if (kind == "loop") return {"radius", "width", "kerbs", "rails"};
  if (kind == "kicker") return {"radius", "angle", "width", "kerbs", "rails"};
  if (kind == "slope") return {"length", "width", "rise", "kerbs", "rails"};
  // Kinds not named above, such as plane and cylinder, have a size and no kerbs or rails.
  return {"size"};
}

// A length in metres: above 0 (or at least `least`) and at most kMaxSide.
float ReadLength(const ContentReader& r, const char* key, float least = 0.f) {
  float v = r.Float(key);
  // With a least of 10, exactly 10 passes and 9.9 fails; with none, 0 itself fails.
  if (least > 0.f ? !(v >= least) : !(v > 0.f))
    r.Fail(key, least > 0.f ? fmt::format("must be at least {} m", least) : std::string("must be above 0"));
  if (!(v <= kMaxSide)) r.Fail(key, fmt::format("must be at most {} m", kMaxSide));
  return v;
}

std::vector<std::string> ReadEdges(const ContentReader& r, const char* key, const std::vector<std::string_view>& sides) {
  std::vector<std::string> out;
  if (!r.Has(key)) return out;
  // The number of known sides is also the cap on the list, so kEdges allows two entries. An absent
  // field gives an empty list.
  for (const auto& side : ReadList(r, key, sides.size())) {
    std::string s = side.String();
    if (!OneOf(s, sides)) side.Fail(fmt::format("unknown side \"{}\" (known: {})", s, Listed(sides)));
    out.push_back(s);
  }
  return out;
}

void ReadRoad(const ContentReader& r, LevelPiece& p) {
  // Read first, because the limits on a curve's radius and a loop's width compare the two.
  p.width = ReadLength(r, "width");
  if (p.kind == "curve") {
    p.radius = ReadLength(r, "radius");
    // A curve 8 m wide is refused at a radius of 4 m and accepted at 4.1 m.
    if (!(p.radius > p.width * 0.5f)) r.Fail("radius", "must be more than half the width");
    p.angle = ReadAngle(r, "angle");
    // ReadAngle lets through up to 3600 degrees, so a curve needs this tighter limit. The sign is
    // kept: -90 is as valid as 90.
    if (p.angle == 0.f || std::abs(p.angle) > 360.f) r.Fail("angle", "must be within 360 degrees either way, not 0");
    p.bank = r.Float("bank", 0.f);
    if (!(p.bank >= 0.f && p.bank <= 85.f)) r.Fail("bank", "must be 0 to 85 degrees");
  } else if (p.kind == "loop") {
    // The lane's way round twists the road, more the tighter and wider the loop; past these a
    // car that is not steered is no longer sure to keep its lane.
    p.radius = ReadLength(r, "radius", 10.f);
    // At the smallest radius, 10 m, the lane may be up to 12 m wide.
    if (!(p.width <= p.radius * 1.2f)) r.Fail("width", fmt::format("must be at most 1.2 × the radius, {} m", p.radius * 1.2f));
  } else if (p.kind == "kicker") {
    p.radius = ReadLength(r, "radius");
    p.angle = r.Float("angle");
    if (!(p.angle > 0.f && p.angle <= 90.f)) r.Fail("angle", "must be above 0 and at most 90 degrees");
  } else {
    // Only a slope gets here, as the caller passes road kinds only and the other three are handled
    // above.
    p.length = ReadLength(r, "length");
  }
  // Optional, and negative values are allowed, so the road may also go down.
  if (p.kind == "curve" || p.kind == "slope") {
    p.rise = r.Float("rise", 0.f);
    if (!(std::abs(p.rise) <= kMaxSide)) r.Fail("rise", fmt::format("must be within {} m either way", kMaxSide));
  }
}

LevelPiece ReadPiece(const ContentReader& r) {
  if (!r.Json().is_object()) r.Fail("expected an object");
  LevelPiece p;
  // The kind comes first because it decides which other fields are allowed.
  p.kind = r.String("kind");
  if (!OneOf(p.kind, kPieceKinds))
    r.Fail("kind", fmt::format("unknown kind \"{}\" (known: {})", p.kind, Listed(kPieceKinds)));
  std::vector<std::string_view> fields = {"kind", "position", "rotation", "colour", "pattern"};
  for (auto f : KindFields(p.kind)) fields.push_back(f);
  // A field another kind takes is a likely mix-up of kinds: say so rather than "unknown".
  for (const auto& [key, value] : r.Json().items()) {
    // For example, "bank" on a loop is reported as a field a loop doesn't have, because a curve
    // takes it; a misspelt "bnak" is reported as unknown.
    if (OneOf(key, fields)) continue;
    bool elsewhere =
        std::any_of(kPieceKinds.begin(), kPieceKinds.end(), [&](auto k) { return OneOf(key, KindFields(k)); });
    r.Fail(key, elsewhere ? fmt::format("a {} has no such field (its fields: {})", p.kind, Listed(fields))
                          : fmt::format("unknown field (known: {})", Listed(fields)));
  }
  p.placement = ReadPlacement(r);
  // A piece gets either the road measures or a size, never both; PieceJson makes the same split.
  if (IsRoad(p.kind)) ReadRoad(r, p);
  else p.size = ReadSize(r, p.kind == "plane");
  // The comparison is exact, so both diameters must be written as the same number.
  if (p.kind == "cylinder" && p.size.x != p.size.z) r.Fail("size", "a cylinder is [diameter, height, diameter]");
  p.colour = ReadColour(r);
  p.pattern = ReadOptionalString(r, "pattern");
  if (p.pattern && !OneOf(*p.pattern, kPatterns))
    r.Fail("pattern", fmt::format("unknown pattern \"{}\" (known: {})", *p.pattern, Listed(kPatterns)));
  // Only a box can have kerbs at the front and back. For a plane or cylinder these two calls give
  // empty lists, since the key check above has already refused the fields.
  p.kerbs = ReadEdges(r, "kerbs", p.kind == "box" ? kSides : kEdges);
  p.rails = ReadEdges(r, "rails", kEdges);
  return p;
}

LevelVolume ReadVolume(const ContentReader& r) {
  OnlyKeys(r, {"tag", "position", "size", "rotation"});
  LevelVolume v;
  v.tag = r.String("tag");
  if (!OneOf(v.tag, kVolumeTags))
    r.Fail("tag", fmt::format("unknown tag \"{}\" (known: {})", v.tag, Listed(kVolumeTags)));
  v.placement = ReadPlacement(r);
  v.size = ReadSize(r, false);
  return v;
}

LevelProp ReadProp(const ContentReader& r) {
  if (!r.Json().is_object()) r.Fail("expected an object");
  LevelProp p;
  p.kind = r.String("kind");
  if (!OneOf(p.kind, kPropKinds))
    r.Fail("kind", fmt::format("unknown kind \"{}\" (known: {})", p.kind, Listed(kPropKinds)));
  // Each branch checks its own set of keys before it reads a value, so a field of another kind of
  // prop is refused too.
  if (p.kind == "cutscene") {
    OnlyKeys(r, {"kind", "position", "size", "rotation", "camera"});
    p.placement = ReadPlacement(r);
    p.size = ReadSize(r, false);
    ContentReader cam = r.Child("camera");
    OnlyKeys(cam, {"position", "lookAt", "fieldOfView"});
    PropCamera c;
    c.position = ReadPosition(cam);
    c.lookAt = ReadPosition(cam, "lookAt");
    // Two points closer than 1 cm give no dependable direction to look in.
    if (glm::length(c.lookAt - c.position) < 0.01f) cam.Fail("lookAt", "must be away from the camera's position");
    c.fieldOfView = ReadOptionalFloat(cam, "fieldOfView");
    // The 50 stands in only for the range check. The field itself stays empty, so a level that is
    // read and written again doesn't gain a value; mass, trigger and animationSpeed below work the
    // same way.
    float fov = c.fieldOfView.value_or(50.f);
    if (!(fov >= 10.f && fov <= 120.f)) cam.Fail("fieldOfView", "must be 10 to 120 degrees");
    p.camera = c;
  } else if (p.kind == "obstacle") {
    OnlyKeys(r, {"kind", "position", "size", "rotation", "mass", "sound", "colour"});
    p.placement = ReadPlacement(r);
    p.size = ReadSize(r, false);
    p.mass = ReadOptionalFloat(r, "mass");
    if (float mass = p.mass.value_or(40.f); !(mass > 0.f && mass <= 100000.f))
      r.Fail("mass", "must be above 0 kg and at most 100,000");
    p.sound = ReadOptionalString(r, "sound");
    // Checked while reading, so a misspelt name fails with its field instead of going unnoticed
    // until the sound is due.
    if (p.sound && !synth::HasClip(*p.sound)) r.Fail("sound", fmt::format("no sound named \"{}\"", *p.sound));
    p.colour = ReadColour(r);
  } else if (p.kind == "animated") {
    OnlyKeys(r, {"kind", "look", "position", "size", "rotation", "anim", "trigger", "animationSpeed", "colour", "zone"});
    p.look = r.String("look");
    if (!OneOf(p.look, kPropLooks))
      r.Fail("look", fmt::format("unknown look \"{}\" (known: {})", p.look, Listed(kPropLooks)));
    p.placement = ReadPlacement(r);
    p.size = ReadSize(r, false);
    p.anim = ReadOptionalString(r, "anim");
    // Without "anim" the name is built from the look, so that default must load as well: a look
    // called X needs "prop_X".
    std::string anim = p.anim.value_or("prop_" + p.look);
    auto controller = AnimatorController::Load(anim);
    if (!controller) r.Fail("anim", fmt::format("no animation \"{}\" that loads in content/anim/ (see the log)", anim));
    // Advanced in the fixed step, a moving body carries and knocks the car; each frame, it
    // would jump between steps.
    if (controller->updateMode() != AnimatorUpdateMode::AnimatePhysics)
      r.Fail("anim", fmt::format("\"{}\" must have \"updateMode\": \"animatePhysics\"", anim));
    p.trigger = ReadOptionalString(r, "trigger");
    // The default "start" is checked like a written name, so a controller without that trigger
    // needs the field spelled out.
    if (std::string trigger = p.trigger.value_or("start"); controller->TriggerIndex(trigger) < 0) {
      std::vector<std::string_view> known(controller->triggers().begin(), controller->triggers().end());
      r.Fail("trigger", fmt::format("\"{}\" is not a trigger of \"{}\" (known: {})", trigger, anim, Listed(known)));
    }
    p.animationSpeed = ReadOptionalFloat(r, "animationSpeed");
    if (float speed = p.animationSpeed.value_or(1.f); !(speed > 0.f && speed <= 100.f))
      r.Fail("animationSpeed", "must be above 0 and at most 100");
    p.colour = ReadColour(r);
    if (r.Has("zone")) {
      ContentReader zone = r.Child("zone");
      OnlyKeys(zone, {"position", "size", "rotation"});
      // The tag is empty because a zone may not have one; VolumeJson leaves an empty tag out,
      // which keeps the written zone readable. Braces evaluate left to right, so a bad position is
      // reported before a bad size.
      p.zone = LevelVolume{"", ReadPlacement(zone), ReadSize(zone, false)};
    }
  } else {
    // The kinds left over have no size. PropJson skips the size for "fireworks" alone, so another
    // kind without one needs a change there too.
    OnlyKeys(r, {"kind", "position", "rotation"});
    p.placement = ReadPlacement(r);
  }
  return p;
}

LevelFile Read(const ContentReader& r) {
  OnlyKeys(r, {"name", "theme", "LevelReward", "LevelTime", "SpawnPoint", "FinishPoint", "pieces", "volumes",
               "autopilot", "props"});
  LevelFile level;
  level.name = r.String("name");
  level.theme = r.String("theme");
  std::vector<std::string> themes = ThemeNames();
  // The name must be in the list before LoadTheme is asked for it, so a wrong name is reported as
  // an error of the level with the choices listed.
  if (std::find(themes.begin(), themes.end(), level.theme) == themes.end())
    r.Fail("theme", fmt::format("unknown theme \"{}\" (known: {})", level.theme, Listed({themes.begin(), themes.end()})));
  LoadTheme(level.theme);  // a broken theme file fails here, naming its own file and field
  level.LevelReward = r.Int("LevelReward");
  if (level.LevelReward < 0) r.Fail("LevelReward", "must be 0 or more");
  level.LevelTime = r.Int("LevelTime");
  if (level.LevelTime <= 0) r.Fail("LevelTime", "must be above 0 seconds");
  level.SpawnPoint = ReadPoint(r.Child("SpawnPoint"));
  level.FinishPoint = ReadPoint(r.Child("FinishPoint"));

  for (const auto& piece : ReadList(r, "pieces", kMaxPieces)) level.pieces.push_back(ReadPiece(piece));
  if (level.pieces.empty()) r.Fail("pieces", "a level needs at least one piece");
  // Counted only after the pieces are read, since their kinds aren't known before. Roads count
  // towards the limit on all pieces as well.
  if (size_t roads = std::count_if(level.pieces.begin(), level.pieces.end(), [](const auto& p) { return IsRoad(p.kind); });
      roads > kMaxRoadPieces)
    r.Fail("pieces", fmt::format("at most {} curves, loops, kickers and slopes, found {}", kMaxRoadPieces, roads));
  for (const auto& volume : ReadList(r, "volumes", kMaxVolumes)) level.volumes.push_back(ReadVolume(volume));
  // Neither none nor two will do: the count must be 1.
  if (std::count_if(level.volumes.begin(), level.volumes.end(), [](const auto& v) { return v.tag == "Finish"; }) != 1)
    r.Fail("volumes", "a level needs exactly one \"Finish\" volume");

  ContentReader autopilot = r.Child("autopilot");
  OnlyKeys(autopilot, {"path", "speeds"});
  for (const auto& point : ReadList(autopilot, "path", kMaxPathPoints)) {
    level.autopilotPath.push_back(V(point.Vec3()));
    if (!Within(level.autopilotPath.back(), kMaxDistance))
      point.Fail(fmt::format("must lie within {} m of the origin", kMaxDistance));
  }
  // Two points are the least that make a stretch to drive.
  if (level.autopilotPath.size() < 2) autopilot.Fail("path", "needs at least two points");
  auto speeds = autopilot.Array("speeds");
  // Matching the path also bounds this list, which has no cap of its own, and lets the loop below
  // pair the two by index.
  if (speeds.size() != level.autopilotPath.size())
    autopilot.Fail("speeds", fmt::format("needs one speed per path point ({}), found {}", level.autopilotPath.size(),
                                         speeds.size()));
  // Each speed holds from its point to the next; the car stops at the last point.
  for (size_t i = 0; i < speeds.size(); ++i) {
    level.autopilotSpeeds.push_back(speeds[i].Float());
    // For three points, speeds of 60, 40, 0 pass; 60, 0, 0 fail at the second, where the car would
    // stop short of the end.
    bool last = i + 1 == speeds.size();
    if (!last && level.autopilotSpeeds[i] <= 0.f) speeds[i].Fail("must be above 0 km/h");
    if (last && level.autopilotSpeeds[i] != 0.f) speeds[i].Fail("the car stops at the last point: must be 0");
  }

  // The only top-level field that may be missing; the writer leaves it out when there are no
  // props.
  if (r.Has("props")) {
    for (const auto& prop : ReadList(r, "props", kMaxProps)) level.props.push_back(ReadProp(prop));
    if (std::count_if(level.props.begin(), level.props.end(), [](const auto& p) { return p.kind == "fireworks"; }) > 1)
      r.Fail("props", "a level has at most one \"fireworks\"");
  }
  return level;
}

// The shortest text that reads back as the same float, as a JSON number: 0.1f is written 0.1,
// not 0.10000000149011612, and whole numbers without a point.
Json Number(float v) {
  // The limit keeps the cast well inside the range of int64_t: 12.0 becomes 12, while a whole
  // number of 1e9 or more takes the line below.
  if (v == std::floor(v) && std::abs(v) < 1e9f) return static_cast<int64_t>(v);
  // The detour through text matters: it yields the double nearest to the short decimal, where a
  // direct conversion would carry the float's rounding error along.
  return std::stod(fmt::format("{}", v));
}

Json Vec(glm::vec3 v) { return Json::array({Number(v.x), Number(v.y), Number(v.z)}); }

void PutPlacement(Json& j, const Placement& p) {
  j["position"] = Vec(p.position);
  if (p.rotation != glm::vec3(0.f)) j["rotation"] = Vec(p.rotation);
}

// Writes only the fields that ReadPiece accepts for the kind, as any other would make the level
// unreadable. The order of the assignments is the order in the file, because ordered_json keeps
// it.
Json PieceJson(const LevelPiece& p) {
  Json j;
  j["kind"] = p.kind;
  PutPlacement(j, p.placement);
  if (!IsRoad(p.kind)) {
    j["size"] = Vec(p.size);
  } else {
    if (p.kind != "slope") j["radius"] = Number(p.radius);
    if (p.kind == "curve" || p.kind == "kicker") j["angle"] = Number(p.angle);
    if (p.kind == "slope") j["length"] = Number(p.length);
    j["width"] = Number(p.width);
    // A flat curve leaves its bank out, and ReadRoad fills in 0.
    if (p.kind == "curve" && p.bank != 0.f) j["bank"] = Number(p.bank);
    // A slope states its rise even when it is 0; a curve only when it has one.
    if ((p.kind == "curve" || p.kind == "slope") && (p.rise != 0.f || p.kind == "slope")) j["rise"] = Number(p.rise);
  }
  if (p.colour) j["colour"] = *p.colour;
  if (p.pattern) j["pattern"] = *p.pattern;
  if (!p.kerbs.empty()) j["kerbs"] = p.kerbs;
  if (!p.rails.empty()) j["rails"] = p.rails;
  return j;
}

Json VolumeJson(const LevelVolume& v) {
  Json j;
  // Empty for the zone of an animated prop, whose reader refuses a tag.
  if (!v.tag.empty()) j["tag"] = v.tag;
  PutPlacement(j, v.placement);
  j["size"] = Vec(v.size);
  return j;
}

Json PropJson(const LevelProp& p) {
  Json j;
  j["kind"] = p.kind;
  // Only animated props are read with a look, so for the others this is empty and left out.
  if (!p.look.empty()) j["look"] = p.look;
  PutPlacement(j, p.placement);
  if (p.kind != "fireworks") j["size"] = Vec(p.size);
  if (p.camera) {
    Json c;
    c["position"] = Vec(p.camera->position);
    c["lookAt"] = Vec(p.camera->lookAt);
    if (p.camera->fieldOfView) c["fieldOfView"] = Number(*p.camera->fieldOfView);
    j["camera"] = c;
  }
  // From here on a field is written only if it was set, so defaults are not frozen into the file.
  if (p.mass) j["mass"] = Number(*p.mass);
  if (p.sound) j["sound"] = *p.sound;
  if (p.anim) j["anim"] = *p.anim;
  if (p.trigger) j["trigger"] = *p.trigger;
  if (p.animationSpeed) j["animationSpeed"] = Number(*p.animationSpeed);
  if (p.colour) j["colour"] = *p.colour;
  if (p.zone) j["zone"] = VolumeJson(*p.zone);
  return j;
}

// One line per value, with a space after each comma and colon, as the levels are written by hand.
std::string Compact(const Json& j) {
  // Calls itself for nested values, so a spawn point comes out as {"position": [0, 1.5, 0], "yaw":
  // 90}. Keys go through dump for their quotes and escapes.
  if (j.is_object()) {
    std::string out = "{";
    for (auto it = j.begin(); it != j.end(); ++it)
      out += fmt::format("{}{}: {}", it == j.begin() ? "" : ", ", Json(it.key()).dump(), Compact(it.value()));
    return out + "}";
  }
  if (j.is_array()) {
    std::string out = "[";
    for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + Compact(j[i]);
    return out + "]";
  }
  return j.dump();
}

std::string List(const std::vector<Json>& items) {
  if (items.empty()) return "[]";
  std::string out = "[\n";
  // Each item has its own line, indented by four spaces, with a comma after all but the last
  // because JSON allows no trailing one.
  for (size_t i = 0; i < items.size(); ++i) out += "    " + Compact(items[i]) + (i + 1 < items.size() ? ",\n" : "\n");
  return out + "  ]";
}

Json PointJson(const LevelPoint& p) {
  Json j;
  j["position"] = Vec(p.position);
  j["yaw"] = Number(p.yaw);
  return j;
}

}  // namespace

glm::quat Rotation(glm::vec3 ypr) {
  // Takes yaw, pitch and roll in degrees. The rightmost factor acts first: roll about z, then
  // pitch about x, then yaw about y, and another order gives another pose. Pitch is negated so
  // that a positive one lifts the +z end; a yaw of 90 turns +z to +x.
  return glm::angleAxis(glm::radians(ypr.x), glm::vec3(0, 1, 0)) *
         glm::angleAxis(glm::radians(-ypr.y), glm::vec3(1, 0, 0)) *
         glm::angleAxis(glm::radians(ypr.z), glm::vec3(0, 0, 1));
}

Pose ToPose(const Placement& p) { return {p.position, Rotation(p.rotation)}; }

LevelFile ReadLevelFile(const std::filesystem::path& file) {
  std::error_code ec;
  std::uintmax_t bytes = std::filesystem::file_size(file, ec);
  // The size is checked before anything is read into memory. If it can't be found out, the check
  // is skipped and ParseFile meets the problem itself.
  if (!ec && bytes > kMaxFileBytes)
    throw ContentError(fmt::format("{}: {} bytes; a level file may be at most {} MB", file.string(), bytes,
                                   kMaxFileBytes >> 20));
  return Read(ContentReader::ParseFile(file));
}

LevelFile ParseLevelFile(std::string_view text, const std::string& file) {
  // Text already in memory gets the same checks, apart from the size cap, which belongs to
  // ReadLevelFile.
  return Read(ContentReader::Parse(text, file));
}

std::string WriteLevelFile(const LevelFile& level) {
  // Nothing is validated here: a level that breaks a rule of Read is written as it stands and
  // refused on the next read.
  std::vector<Json> pieces, volumes, props, path;
  for (const auto& p : level.pieces) pieces.push_back(PieceJson(p));
  for (const auto& v : level.volumes) volumes.push_back(VolumeJson(v));
  for (const auto& p : level.props) props.push_back(PropJson(p));
  Json speeds = Json::array();
  for (float s : level.autopilotSpeeds) speeds.push_back(Number(s));
  std::string pathText = "[";
  // The path stays on one line, unlike the pieces, volumes and props, which List spreads out.
  for (size_t i = 0; i < level.autopilotPath.size(); ++i) pathText += (i ? ", " : "") + Compact(Vec(level.autopilotPath[i]));
  pathText += "]";
  std::string out = "{\n";
  // Names go through dump so that quotes and backslashes in them are escaped.
  out += fmt::format("  \"name\": {},\n", Json(level.name).dump());
  out += fmt::format("  \"theme\": {},\n", Json(level.theme).dump());
  out += fmt::format("  \"LevelReward\": {},\n", level.LevelReward);
  out += fmt::format("  \"LevelTime\": {},\n", level.LevelTime);
  out += fmt::format("  \"SpawnPoint\": {},\n", Compact(PointJson(level.SpawnPoint)));
  out += fmt::format("  \"FinishPoint\": {},\n", Compact(PointJson(level.FinishPoint)));
  out += fmt::format("  \"pieces\": {},\n", List(pieces));
  out += fmt::format("  \"volumes\": {},\n", List(volumes));
  // The doubled braces are how fmt writes a single one. No comma ends this part, because props may
  // not follow; the next line brings its own.
  out += fmt::format("  \"autopilot\": {{\n    \"path\": {},\n    \"speeds\": {}\n  }}", pathText, Compact(speeds));
  if (!props.empty()) out += fmt::format(",\n  \"props\": {}", List(props));
  return out + "\n}\n";
}

}  // namespace sc
