// Car pictures: each car drawn from its own 3D model and colours, three-quarters from the
// front and lit as the showroom lights it, so a card always shows the car the garage shows.
#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <vector>

#include "art/sprite_art.h"
#include "art/theme.h"
#include "platform/log/log.h"
#include "platform/raster/palette.h"
#include "platform/render/picture.h"
#include "platform/vehicle/car_model.h"

namespace sc::sprites::art {
namespace {

// From ahead and to the right, a little above: the nose points right, and the roof, the
// windscreen and the near side all show.
const glm::vec3 kLook = glm::normalize(glm::vec3(-0.8f, -0.3f, -0.5f));

std::vector<PicturePart> ModelParts(const CarTemplate& t) {
  CarMeshes m = BuildCarMeshes(t);
  std::vector<PicturePart> parts{{m.body}};
  if (m.lights) parts.push_back({m.lights, glm::mat4(1.f), true});
  for (const CarWheel& w : t.wheels) parts.push_back({m.wheel, glm::translate(glm::mat4(1.f), w.position)});
  return parts;
}

// The showroom's light with its sun turned, as the car on its podium would be, to come over
// the viewer's right shoulder: the near side and the nose are both in the sun.
RenderSettings ShowroomLight() {
  RenderSettings s;
  try {
    s = LoadTheme(kShowroomTheme).light;
  } catch (const ContentError& e) {
    Log::Error("car picture: {}", e.what());
  }
  glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), kLook));
  glm::vec3 across = glm::normalize(glm::vec3(kLook.x, 0.f, kLook.z) - right * 0.8f);
  float down = s.sunDirection.y;
  s.sunDirection = glm::normalize(across * std::sqrt(1.f - down * down) + glm::vec3(0.f, down, 0.f));
  return s;
}

Vec2 At(glm::vec3 p) { return {p.x, p.y}; }

}  // namespace

void CarPicture(Image& image, std::string_view templateName) {
  std::shared_ptr<const CarTemplate> t;
  try {
    t = VehicleTemplates::Load(templateName);
  } catch (const ContentError& e) {
    Log::Error("car picture: {}", e.what());
    return;
  }
  std::vector<PicturePart> parts = ModelParts(*t);
  glm::ivec2 size(image.width, image.height);
  PictureView view = PictureView::Framing(parts, kLook, size, static_cast<float>(image.height) * 0.08f);
  // Its shadow on the ground: the body's footprint, softened.
  const Bounds& b = parts[0].mesh->bounds();
  glm::vec3 grow = (b.max - b.min) * 0.04f;
  std::vector<Vec2> footprint;
  for (glm::vec2 corner : {glm::vec2(b.min.x, b.min.z), glm::vec2(b.max.x, b.min.z), glm::vec2(b.max.x, b.max.z),
                           glm::vec2(b.min.x, b.max.z)})
    footprint.push_back(At(view.Project({corner.x + (corner.x < 0 ? -grow.x : grow.x), 0.f,
                                         corner.y + (corner.y < 0 ? -grow.z : grow.z)}, size)));
  Shadow(image, Polygon(footprint), palette::Ink.WithAlpha(0.5f), static_cast<float>(image.height) * 0.03f);
  DrawPicture(image, parts, view, ShowroomLight());
}

void CarCard(Image& image, std::string_view templateName) {
  const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  Colour accent = palette::TextSecondary;
  try {
    glm::vec4 paint = VehicleTemplates::Load(templateName)->paint;
    // A near-white car takes the cool grey so its body still stands out.
    if (0.3f * paint.r + 0.59f * paint.g + 0.11f * paint.b < 0.85f) accent = {paint.r, paint.g, paint.b, 1.f};
  } catch (const ContentError&) {
    // CarPicture logs it
  }
  Fill(image, RoundRect({0, 0, w, h}, 0),
       Paint::Linear({0, 0}, Mix(palette::White, accent, 0.08f), {0, h}, Mix(palette::Grey300, accent, 0.3f)));
  CarPicture(image, templateName);
  Path outside = RoundRect({0, 0, w, h}, 0);
  outside.AddHole(RoundRect({0, 0, w, h}, h * 0.12f));
  Erase(image, outside);
}

}  // namespace sc::sprites::art
