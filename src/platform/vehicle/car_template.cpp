/*
 * Turns a car's JSON content into a checked CarTemplate and keeps it in the resource store under
 * its name. Load asks the store first and reads and parses the file only on a miss. Parse goes
 * through the sections in a set order, because later colours and limits are taken from values read
 * before them. Body, colliders and crash pieces share one part reader and are narrowed afterwards
 * to the shapes each list takes. Checks inside Parse report through the reader's Fail, and the
 * lines after a check are written for values that passed it.
 */
#include "platform/vehicle/car_template.h"

#include "platform/vehicle/car_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace sc {
namespace {

// Both ends are allowed: with limits 1 and 200, a value of 200 passes and 200.5 fails.
float Ranged(const ContentReader& r, std::string_view key, float lo, float hi) {
  float v = r.Float(key);
  if (v < lo || v > hi) r.Fail(key, fmt::format("must be between {} and {}, found {}", lo, hi, v));
  return v;
}

// An optional field: `def` when absent.
float Ranged(const ContentReader& r, std::string_view key, float lo, float hi, float def) {
  // Only a value from the content is checked; `def` is returned as it is, so a caller must pass
  // one that lies within the limits.
  return r.Has(key) ? Ranged(r, key, lo, hi) : def;
}

// [0, 0, 0] when absent; every coordinate within ±limit.
glm::vec3 Vec(const ContentReader& r, std::string_view key, float limit) {
  auto v = r.Vec3(key, {0, 0, 0});
  for (float c : v)
    if (std::abs(c) > limit)
      r.Fail(key, fmt::format("every coordinate must be between {} and {}, found [{}]", -limit, limit, fmt::join(v, ", ")));
  return {v[0], v[1], v[2]};
}

// `paint` is what the word "paint" stands for, so a part can follow the car's colour without
// repeating it. Alpha is always 1.
glm::vec4 Colour(const ContentReader& r, std::string_view key, glm::vec4 paint) {
  std::string s = r.String(key);
  if (s == "paint") return paint;
  // Length, '#' and digits are all checked before std::stoul, which would stop quietly at the
  // first character that is not a hex digit.
  bool hex = s.size() == 7 && s[0] == '#' &&
             std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  if (!hex) r.Fail(key, fmt::format("expected \"#RRGGBB\" or \"paint\", found \"{}\"", s));
  unsigned v = std::stoul(s.substr(1), nullptr, 16);
  // Red is in the top byte: "#FF8000" gives 255, 128 and 0, so about (1, 0.5, 0).
  return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, 1.f};
}

// Fails on a field the part's shape does not take, so a misspelt one is not silently left out.
void OnlyFields(const ContentReader& r, std::initializer_list<std::string_view> shapeFields) {
  // A field that Part reads for every shape must be listed here too, or content that uses it is
  // refused.
  constexpr std::string_view kCommon[] = {"shape", "offset", "rotation", "color", "glow", "mass"};
  for (const auto& [key, value] : r.Json().items()) {
    auto is = [&key](std::string_view k) { return k == key; };
    if (std::none_of(std::begin(kCommon), std::end(kCommon), is) && std::none_of(shapeFields.begin(), shapeFields.end(), is))
      r.Fail(key, fmt::format("not a field of a \"{}\" part", r.String("shape")));
  }
}

// [a, b] pairs, each number within ±limit.
std::vector<glm::vec2> Pairs(const ContentReader& r, std::string_view key, const char* what, float limit) {
  std::vector<glm::vec2> pairs;
  for (const ContentReader& item : r.Array(key)) {
    const nlohmann::json& j = item.Json();
    // The shape of the item is checked before its numbers are taken, as get<float>() throws its
    // own error on a value of the wrong type, without saying what was expected.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
      item.Fail(fmt::format("expected {}, found {}", what, j.dump()));
    glm::vec2 v{j[0].get<float>(), j[1].get<float>()};
    if (std::abs(v.x) > limit || std::abs(v.y) > limit)
      item.Fail(fmt::format("every number must be between {} and {}, found {}", -limit, limit, j.dump()));
    pairs.push_back(v);
  }
  return pairs;
}

// The pairs land in vec2s with different meanings: in `profile` x is the car's z and y the height,
// while in `widths` x is the height and y the full width there.
void Hull(const ContentReader& r, CarPart& p) {
  p.profile = Pairs(r, "profile", "[z, y]", CarTemplate::kMaxExtent);
  if (p.profile.size() < 3) r.Fail("profile", fmt::format("at least 3 points are needed, found {}", p.profile.size()));
  p.widths = Pairs(r, "widths", "[y, width]", CarTemplate::kMaxExtent);
  // The mesh code reads the first and last width without looking, so an empty list must stop here.
  // A single pair gives the hull one width at every height.
  if (p.widths.empty()) r.Fail("widths", "at least one [y, width] is needed");
  for (size_t i = 0; i < p.widths.size(); ++i) {
    if (p.widths[i].y <= 0)
      r.Fail(fmt::format("widths[{}]", i), fmt::format("the width must be above 0, found {}", p.widths[i].y));
    // Strictly rising, as the width between two heights is found by dividing by their difference;
    // equal heights would divide by zero.
    if (i > 0 && p.widths[i].x <= p.widths[i - 1].x) r.Fail(fmt::format("widths[{}]", i), "the heights must rise");
  }
  // The bevel is taken from both sides, so the default 0.04 needs the hull wider than 0.08 at
  // every point of its outline. A bevel of 0 leaves the edges sharp.
  p.bevel = r.Has("bevel") ? Ranged(r, "bevel", 0, 0.5f) : 0.04f;
  // Runs the same outline steps as the mesh builder, which does not look at the problem text
  // itself. It has to come after profile, widths and bevel are all set.
  if (std::string problem = HullProblem(p); !problem.empty()) r.Fail("profile", problem);
}

CarPart Part(const ContentReader& r, glm::vec4 paint, glm::vec4 rim) {
  CarPart p;
  std::string shape = r.String("shape");
  if (shape == "box") p.shape = CarPart::Shape::Box;
  else if (shape == "wedge") p.shape = CarPart::Shape::Wedge;
  else if (shape == "cylinder") p.shape = CarPart::Shape::Cylinder;
  else if (shape == "wheel") p.shape = CarPart::Shape::Wheel;
  else if (shape == "hull") p.shape = CarPart::Shape::Hull;
  else r.Fail("shape", fmt::format("expected box, wedge, cylinder, wheel or hull, found \"{}\"", shape));
  if (p.shape == CarPart::Shape::Hull) {
    OnlyFields(r, {"profile", "widths", "bevel"});
    Hull(r, p);
  } else if (p.shape == CarPart::Shape::Wheel) {
    // A wheel part takes no size: its mesh uses the template's wheelRadius and wheelWidth.
    OnlyFields(r, {});
  } else {
    OnlyFields(r, {"size"});
    auto size = r.Vec3("size", {0, 0, 0});
    p.size = {size[0], size[1], size[2]};
    auto fits = [](float extent) { return extent > 0 && extent <= CarTemplate::kMaxExtent; };
    // A cylinder uses x as its diameter and y as its length, so its z is not checked. A missing
    // size reads as zeros and fails here.
    if (!fits(p.size.x) || !fits(p.size.y) || (p.shape != CarPart::Shape::Cylinder && !fits(p.size.z)))
      r.Fail("size", fmt::format("every extent must be above 0 and at most {}, found [{}]", CarTemplate::kMaxExtent,
                                 fmt::join(size, ", ")));
  }
  p.color = r.Has("color") ? Colour(r, "color", paint) : p.shape == CarPart::Shape::Wheel ? rim : paint;
  p.offset = Vec(r, "offset", CarTemplate::kMaxExtent);
  p.rotation = Vec(r, "rotation", 360);
  p.glow = r.Bool("glow", false);
  if (r.Has("mass")) p.mass = Ranged(r, "mass", 1, 200);
  return p;
}

std::vector<CarPart> Parts(const ContentReader& r, std::string_view key, glm::vec4 paint, glm::vec4 rim,
                           bool required = true) {
  std::vector<CarPart> parts;
  if (!required && !r.Has(key)) return parts;
  for (const ContentReader& item : r.Array(key)) parts.push_back(Part(item, paint, rim));
  if (required && parts.empty()) r.Fail(key, "at least one part is needed");
  return parts;
}

}  // namespace

// The paint is read before the rim colour, and both before any part, since parts fall back on
// them.
std::shared_ptr<CarTemplate> VehicleTemplates::Parse(const ContentReader& r, std::string name) {
  auto t = std::make_shared<CarTemplate>();
  t->name = std::move(name);
  t->displayName = r.String("displayName");
  // White is passed as the paint because the car has none yet, so "paint" written here means
  // white.
  t->paint = Colour(r, "color", glm::vec4(1.f));
  if (r.Has("rimColor")) t->rimColor = Colour(r, "rimColor", t->paint);
  t->body = Parts(r, "body", t->paint, t->rimColor);
  t->colliders = Parts(r, "colliders", t->paint, t->rimColor);
  // Checked after the whole list is read, so a collider of another shape must first pass that
  // shape's own checks.
  for (size_t i = 0; i < t->colliders.size(); ++i)
    if (t->colliders[i].shape != CarPart::Shape::Box) r.Fail(fmt::format("colliders[{}].shape", i), "colliders are boxes");
  t->crashPieces = Parts(r, "crashPieces", t->paint, t->rimColor, false);
  for (size_t i = 0; i < t->crashPieces.size(); ++i)
    if (t->crashPieces[i].shape == CarPart::Shape::Hull)
      r.Fail(fmt::format("crashPieces[{}].shape", i), "a crash piece is a box, wedge, cylinder or wheel");
  t->mass = Ranged(r, "mass", 200, 5000);
  t->centerOfMass = Vec(r, "centerOfMass", CarTemplate::kMaxExtent / 2);

  t->wheelRadius = Ranged(r, "wheelRadius", 0.15f, 1.f);
  t->wheelWidth = Ranged(r, "wheelWidth", 0.05f, 0.8f);
  auto wheels = r.Array("wheels");
  // The order matters as well as the count: Autopilot takes its wheelbase from the z distance
  // between wheels 0 and 2, a front and a rear one.
  if (wheels.size() != 4) r.Fail("wheels", fmt::format("expected 4 wheels (FL, FR, RL, RR), found {}", wheels.size()));
  bool anyDrive = false;
  for (const ContentReader& w : wheels) {
    CarWheel wheel;
    wheel.position = Vec(w, "position", CarTemplate::kMaxExtent / 2);
    wheel.steer = w.Bool("steer", false);
    wheel.drive = w.Bool("drive", false);
    wheel.handbrake = w.Bool("handbrake", false);
    anyDrive |= wheel.drive;
    t->wheels.push_back(wheel);
  }
  if (!anyDrive) r.Fail("wheels", "no wheel is driven");

  ContentReader s = r.Child("suspension");
  t->suspension.restLength = Ranged(s, "restLength", 0.05f, 1.f);
  t->suspension.stiffness = Ranged(s, "stiffness", 5, 200);
  t->suspension.compressionDamping = Ranged(s, "compressionDamping", 0.05f, 2.f);
  t->suspension.reboundDamping = Ranged(s, "reboundDamping", 0.05f, 2.f);
  t->suspension.travel = Ranged(s, "travel", 0.02f, 1.f);

  ContentReader ty = r.Child("tyres");
  t->tyres.frictionSlip = Ranged(ty, "frictionSlip", 0.2f, 5.f);
  t->tyres.rollInfluence = Ranged(ty, "rollInfluence", 0.f, 1.f);
  t->tyres.handbrakeGrip = Ranged(ty, "handbrakeGrip", 0.05f, 1.f);

  ContentReader e = r.Child("engine");
  t->engine.idleRpm = Ranged(e, "idleRpm", 300, 3000);
  // The lower limit moves with the idle speed: an idleRpm of 900 needs a maxRpm of at least 1900.
  t->engine.maxRpm = Ranged(e, "maxRpm", t->engine.idleRpm + 1000, 20000);
  auto curve = e.Array("torqueCurve");
  if (curve.size() < 2) e.Fail("torqueCurve", "at least two points are needed");
  for (const ContentReader& p : curve) {
    CarTemplate::TorquePoint tp{Ranged(p, "rpm", 0, 20000), Ranged(p, "torque", 0, 3000)};
    // Equal rpm is refused too, so no two points of the curve share an rpm.
    if (!t->engine.torqueCurve.empty() && tp.rpm <= t->engine.torqueCurve.back().rpm)
      p.Fail("rpm", "must rise from point to point");
    t->engine.torqueCurve.push_back(tp);
  }
  t->engine.topSpeedKmh = Ranged(e, "topSpeedKmh", 40, 400);

  ContentReader g = r.Child("gearbox");
  auto ratios = g.Array("ratios");
  if (ratios.empty()) g.Fail("ratios", "at least one gear is needed");
  for (const ContentReader& ratio : ratios) {
    float v = ratio.Float();
    // Each gear must be strictly lower than the one before: 3.2, 2.1, 1.4 passes, while 3.2, 2.1,
    // 2.1 fails at the third.
    if (v <= 0 || (!t->gearbox.ratios.empty() && v >= t->gearbox.ratios.back()))
      ratio.Fail("ratios must be above 0 and fall from gear to gear");
    t->gearbox.ratios.push_back(v);
  }
  t->gearbox.reverseRatio = Ranged(g, "reverseRatio", 0.5f, 10.f);
  t->gearbox.finalDrive = Ranged(g, "finalDrive", 1.f, 10.f);
  t->gearbox.shiftUpRpm = Ranged(g, "shiftUpRpm", t->engine.idleRpm, t->engine.maxRpm);
  // At most 0.8 of the shift-up speed, which keeps a gap between the two: shifting up at 6000
  // allows shifting down at 4800 or below. As idleRpm is the lower limit, shiftUpRpm has to be at
  // least 1.25 times idle for any value to fit.
  t->gearbox.shiftDownRpm = Ranged(g, "shiftDownRpm", t->engine.idleRpm, t->gearbox.shiftUpRpm * 0.8f);

  ContentReader b = r.Child("brakes");
  // Never zero, as Autopilot plans its slowing from 0.6 * brakeForce / mass: 12000 with a mass of
  // 1200 gives 6, below its default of 7.
  t->brakes.brakeForce = Ranged(b, "brakeForce", 100, 100000);
  t->brakes.handbrakeForce = Ranged(b, "handbrakeForce", 0, 100000);

  ContentReader st = r.Child("steering");
  t->steering.lockDegrees = Ranged(st, "lockDegrees", 5, 60);
  t->steering.highSpeedLockDegrees = Ranged(st, "highSpeedLockDegrees", 1, t->steering.lockDegrees);
  t->steering.falloffKmh = Ranged(st, "falloffKmh", 10, 400);
  // For the optional fields the default is the value the new template already holds, so the
  // defaults are kept in one place, with the struct.
  t->steering.digitalGrip = Ranged(st, "digitalGrip", 0.1f, 2.f, t->steering.digitalGrip);
  t->steering.digitalRate = Ranged(st, "digitalRate", 0.5f, 20.f, t->steering.digitalRate);
  t->steering.digitalRateAtSpeed = Ranged(st, "digitalRateAtSpeed", 0.2f, 20.f, t->steering.digitalRateAtSpeed);
  if (r.Has("air")) {
    ContentReader air = r.Child("air");
    t->air.pitchAcceleration = Ranged(air, "pitchAcceleration", 0, 2000, t->air.pitchAcceleration);
    t->air.yawAcceleration = Ranged(air, "yawAcceleration", 0, 2000, t->air.yawAcceleration);
    t->air.maxRate = Ranged(air, "maxRate", 0, 360, t->air.maxRate);
  }

  ContentReader a = r.Child("aero");
  t->aero.drag = Ranged(a, "drag", 0, 10);
  t->aero.downforce = Ranged(a, "downforce", 0, 20);
  t->antiRoll = Ranged(r, "antiRoll", 0, 100000);
  t->nosForceRatio = Ranged(r, "nosForceRatio", 0, 50);
  t->nosMaxSpeed = Ranged(r, "nosMaxSpeed", 0, 500);
  return t;
}

// Load builds a file name from this, so dots and slashes are refused and the file is always
// directly in "cars": "buggy_2" passes, "old/buggy" does not.
bool VehicleTemplates::IsTemplateName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

std::shared_ptr<const CarTemplate> VehicleTemplates::Load(std::string_view name) {
  if (!IsTemplateName(name)) throw ContentError(fmt::format("cars: '{}' is not a car template name", name));
  if (auto cached = ResourceStore::Load<CarTemplate>(name)) return cached;
  auto t = Parse(ContentReader::ParseFile(ResourceStore::ContentDir() / "cars" / (std::string(name) + ".json")),
                 std::string(name));
  // Stored only once Parse has returned, under the same name the lookup above uses, so a template
  // that failed to parse is never cached.
  ResourceStore::Add(t->name, t);
  return t;
}

}  // namespace sc
