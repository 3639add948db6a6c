/*
 * Turns a theme's JSON file into a checked Theme and lights a scene with it. A theme asked for by
 * name must first match the folder listing; its file is then read section by section, and the
 * first value that breaks a rule ends the read with a ContentError. Callers therefore get a
 * complete theme or none. Only the by-name MakeEnvironment absorbs that error and falls back to
 * default settings.
 */
#include "art/theme.h"

#include "art/content_checks.h"
#include "platform/log/log.h"
#include "platform/resources/resource_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

namespace sc {
namespace {

// Past this a fog hides nothing any camera sees.
constexpr float kMostFog = 100000.f;

std::filesystem::path ThemesDir() { return ResourceStore::ContentDir() / "themes"; }

// Both bounds are negated "all within" tests, so a NaN part fails too: it compares false with
// everything. 0 and 1 themselves pass.
glm::vec3 ReadLight(const ContentReader& r, std::string_view key) {
  auto [x, y, z] = r.Vec3(key);
  glm::vec3 c(x, y, z);
  if (!glm::all(glm::greaterThanEqual(c, glm::vec3(0.f))) || !glm::all(glm::lessThanEqual(c, glm::vec3(1.f))))
    r.Fail(key, "every part must be 0 to 1");
  return c;
}

const std::pair<std::string_view, WorldLook::Scenery> kSceneries[] = {{"islands", WorldLook::Scenery::Islands},
                                                                      {"mesas", WorldLook::Scenery::Mesas},
                                                                      {"city", WorldLook::Scenery::City},
                                                                      {"hills", WorldLook::Scenery::Hills}};

// Names are collected as they fail to match, so by the time Fail is reached `known` holds the
// whole table, in table order, for the message. Fail must not return, as no value follows it.
WorldLook::Scenery ReadScenery(const ContentReader& r) {
  std::string scenery = r.String("scenery");
  std::vector<std::string_view> known;
  for (const auto& [name, value] : kSceneries) {
    if (name == scenery) return value;
    known.push_back(name);
  }
  r.Fail("scenery", fmt::format("unknown scenery \"{}\" (known: {})", scenery, Listed(known)));
}

WorldLook ReadWorld(const ContentReader& r) {
  OnlyKeys(r, {"scenery", "ground", "farRidge", "nearRidge", "cloud", "lamps"});
  WorldLook w;
  w.scenery = ReadScenery(r);
  w.ground = ReadColour(r, "ground");
  w.farRidge = ReadColour(r, "farRidge");
  w.nearRidge = ReadColour(r, "nearRidge");
  w.cloud = ReadColour(r, "cloud");
  w.lamps = r.Bool("lamps", false);
  return w;
}

}  // namespace

// With the error code passed in, a folder that can't be opened gives an empty list instead of an
// exception. The extension must match exactly: "dusk.json" gives "dusk", while "dusk.JSON" is
// passed over. Directory order is unspecified, hence the sort.
std::vector<std::string> ThemeNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ThemesDir(), ec))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

Theme LoadTheme(std::string_view name) {
  // The name comes from a level file: only a listed theme makes a path.
  std::vector<std::string> names = ThemeNames();
  if (std::find(names.begin(), names.end(), name) == names.end())
    throw ContentError(fmt::format("{}: no theme \"{}\" (known: {})", ThemesDir().string(), name,
                                   Listed({names.begin(), names.end()})));
  Theme theme = ReadTheme(ThemesDir() / (std::string(name) + ".json"));
  theme.name = name;
  return theme;
}

// Takes the path as given, without looking it up in ThemeNames(), so the file may lie outside the
// themes folder. Each OnlyKeys list matches the keys read from that section; keep the two in step
// when adding a field.
Theme ReadTheme(const std::filesystem::path& file) {
  ContentReader r = ContentReader::ParseFile(file);
  OnlyKeys(r, {"sun", "ambient", "sky", "fog", "colours", "world", "headlights"});
  Theme t;
  t.name = file.stem().string();
  RenderSettings& light = t.light;

  ContentReader sun = r.Child("sun");
  OnlyKeys(sun, {"direction", "colour"});
  auto [x, y, z] = sun.Vec3("direction");
  glm::vec3 direction(x, y, z);
  float length = glm::length(direction);
  // Written so that a NaN length fails as well. A near-zero vector has no usable direction, and
  // dividing by its length below would blow up.
  if (!(length >= 1e-3f && std::isfinite(length))) sun.Fail("direction", "must be a direction: a length above 0.001");
  // Shadows and the lit sides assume light from above.
  if (!(y < 0.f)) sun.Fail("direction", "must point down (y below 0)");
  // Only the direction counts, not the length in the file: (3, -4, 0) has length 5 and becomes
  // (0.6, -0.8, 0).
  light.sunDirection = glm::normalize(direction);
  light.sunColor = ReadLight(sun, "colour");
  light.ambientColor = ReadLight(r, "ambient");

  ContentReader sky = r.Child("sky");
  OnlyKeys(sky, {"top", "horizon", "bottom"});
  light.skyTop = ReadLight(sky, "top");
  light.skyHorizon = ReadLight(sky, "horizon");
  light.skyBottom = ReadLight(sky, "bottom");

  ContentReader fog = r.Child("fog");
  OnlyKeys(fog, {"colour", "start", "end"});
  light.fogColor = ReadLight(fog, "colour");
  light.fogStart = fog.Float("start");
  if (!(light.fogStart >= 0.f && light.fogStart <= kMostFog))
    fog.Fail("start", fmt::format("must be 0 to {} m", kMostFog));
  light.fogEnd = fog.Float("end");
  // Needs fogStart already read and checked. Equal distances are refused, so the fog's range is
  // never empty: with a start of 50, an end of 50 fails and 50.5 passes. A start of exactly
  // kMostFog gets past its own check but leaves no valid end, so it is refused here.
  if (!(light.fogEnd > light.fogStart && light.fogEnd <= kMostFog))
    fog.Fail("end", fmt::format("must be above 'fog.start' ({} m) and at most {} m", light.fogStart, kMostFog));

  ContentReader colours = r.Child("colours");
  OnlyKeys(colours, {"asphalt", "ramp", "cylinder", "plane"});
  t.asphalt = ReadColour(colours, "asphalt");
  t.ramp = ReadColour(colours, "ramp");
  t.cylinder = ReadColour(colours, "cylinder");
  t.plane = ReadColour(colours, "plane");

  t.world = ReadWorld(r.Child("world"));
  t.headlights = r.Bool("headlights", false);
  return t;
}

Environment* MakeEnvironment(const RenderSettings& light) {
  auto* environment = GameObject::Create("Environment")->AddComponent<Environment>();
  environment->settings = light;
  return environment;
}

Environment* MakeEnvironment(std::string_view theme) {
  try {
    // LoadTheme finishes before the other overload creates its object, so a failed load leaves no
    // half-made Environment behind and the fallback makes the only one.
    return MakeEnvironment(LoadTheme(theme).light);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
    return MakeEnvironment(RenderSettings{});
  }
}

}  // namespace sc
