#pragma once
// A world look from content/themes/<name>.json (format: docs/content.md): the light, the sky and
// the fog, the track's default colours and the world around the course.
#include "platform/render/components.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// The world around a level's course, which the level builder makes from it.
struct WorldLook {
  enum class Scenery { Islands, Mesas, City, Hills };
  Scenery scenery = Scenery::Hills;
  glm::vec4 ground{1.f};   // sea or land
  glm::vec4 farRidge{1.f}, nearRidge{1.f};
  glm::vec4 cloud{1.f};
  bool lamps = false;      // lamp posts along the track with pools of light, windows in the city
};

struct Theme {
  std::string name;
  RenderSettings light;
  // The colours of pieces that name none: road and boxes, ramps and kickers, cylinders, planes.
  glm::vec4 asphalt{1.f}, ramp{1.f}, cylinder{1.f}, plane{1.f};
  WorldLook world;
  bool headlights = false;  // the car drives with its lights on
};

// The menu's showroom, and the car pictures, which show a car as the showroom lights it.
inline constexpr std::string_view kShowroomTheme = "dusk";

// The themes in the content folder, by file name without ".json", sorted.
std::vector<std::string> ThemeNames();
// One of ThemeNames(), read and checked; throws ContentError naming the file and the field (or,
// for a name not among them, the known ones).
Theme LoadTheme(std::string_view name);
Theme ReadTheme(const std::filesystem::path& file);

// An "Environment" object in the scene being built, lit as `light`.
Environment* MakeEnvironment(const RenderSettings& light);
// The same lit as a theme, for scenes other than levels: a theme that fails to load is logged and
// the scene opens in the platform's plain look.
Environment* MakeEnvironment(std::string_view theme);

}  // namespace sc
