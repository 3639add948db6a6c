#include "platform/render/picture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace sc {
namespace {

std::shared_ptr<Mesh> Painted(std::shared_ptr<Mesh> m, glm::vec4 colour) {
  m->colors.assign(m->positions.size(), colour);
  m->Changed();
  return m;
}

glm::vec4 At(const Image& image, int x, int y) {
  const uint8_t* p = image.Pixel(x, y);
  return glm::vec4(p[0], p[1], p[2], p[3]) / 255.f;
}

// A red cube face on to the eye and the sun, a blue one behind it and off to the right.
TEST(Picture, ShowsTheNearerMeshLitAsTheRendererLightsIt) {
  auto red = Painted(Mesh::Box(glm::vec3(1.f)), {1, 0, 0, 1});
  auto blue = Painted(Mesh::Box(glm::vec3(2.f)), {0, 0, 1, 1});
  PictureView view;
  view.eye = {0, 0, -5};
  view.target = {0, 0, 0};
  view.fieldOfView = 40.f;
  RenderSettings light;
  light.sunDirection = {0, 0, 1};  // from behind the eye
  light.sunColor = glm::vec3(0.5f);
  light.ambientColor = glm::vec3(0.2f);
  std::vector<PicturePart> parts{{red}, {blue, glm::translate(glm::mat4(1.f), glm::vec3(1.5f, 0, 3))}};

  Image image(64, 64);
  DrawPicture(image, parts, view, light);
  // Ambient (its 0.85 on an upright face), full sun and the highlight straight back.
  glm::vec4 centre = At(image, 32, 32);
  EXPECT_NEAR(centre.r, 0.2f * 0.85f + 0.5f + 0.11f, 2.5f / 255);
  EXPECT_NEAR(centre.g, 0.11f, 2.5f / 255);
  EXPECT_EQ(centre.a, 1.f);
  glm::vec4 behind = At(image, 50, 32);
  EXPECT_GT(behind.b, 0.5f);
  EXPECT_LT(behind.r, 0.2f);
  EXPECT_EQ(At(image, 2, 2).a, 0.f);  // nothing there: left as it was
  int partial = 0;
  for (size_t i = 3; i < image.rgba.size(); i += 4) partial += image.rgba[i] > 0 && image.rgba[i] < 255;
  EXPECT_GT(partial, 20) << "edges are smoothed";

  parts[0].unlit = true;
  Image flat(64, 64);
  DrawPicture(flat, parts, view, light);
  EXPECT_EQ(At(flat, 32, 32), glm::vec4(1, 0, 0, 1));
}

TEST(Picture, FramingCentresThePartsWithinTheMargin) {
  std::vector<PicturePart> parts{{Mesh::Box({4.f, 1.f, 2.f})}};
  const glm::ivec2 size(120, 80);
  PictureView view = PictureView::Framing(parts, glm::vec3(-0.7f, -0.4f, -0.6f), size, 10.f);
  Image image(size.x, size.y);
  DrawPicture(image, parts, view, RenderSettings{});
  int x0 = size.x, y0 = size.y, x1 = -1, y1 = -1;
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x)
      if (image.Alpha(x, y) > 0) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  // The tighter side touches the margin; the picture sits in the middle both ways.
  EXPECT_NEAR(std::min(x0, y0), 10, 1.5);
  EXPECT_NEAR(x0, size.x - 1 - x1, 1.5);
  EXPECT_NEAR(y0, size.y - 1 - y1, 1.5);
}

}  // namespace
}  // namespace sc
