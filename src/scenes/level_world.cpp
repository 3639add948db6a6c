#include "scenes/level_world.h"

#include "platform/render/components.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>

namespace sc {
namespace {

using Parts = std::vector<std::pair<std::shared_ptr<Mesh>, glm::mat4>>;

// The ground lies this far below the lowest piece: far enough that it reads as depth, not as
// a floor to land on.
constexpr float kGroundDrop = 160.f;
constexpr float kGroundSize = 6000.f;
// The scenery ring stands this far beyond the course, and never further from its middle than
// the camera's far plane allows from the far end of the course.
constexpr float kRingGap = 260.f;
constexpr float kRingMost = 720.f;
constexpr int kRingSegments = 160;
constexpr float kLampSpacing = 28.f;
// The renderer draws opaque, so a pool of light is its own colour: warm in the middle, and at
// the rim the grey the night asphalt shows under the moon, so that it fades into the track.
constexpr glm::vec4 kPoolMiddle{0.86f, 0.8f, 0.62f, 1.f};
constexpr glm::vec4 kPoolRim{0.36f, 0.4f, 0.52f, 1.f};

MeshRenderer* Show(GameObject* parent, std::string name, std::shared_ptr<Mesh> mesh, glm::vec4 colour,
                   bool unlit = false) {
  GameObject* g = GameObject::Create(std::move(name), parent);
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->color = colour;
  r->unlit = unlit;
  r->castShadows = false;
  return r;
}

void AddVertex(Mesh& m, glm::vec3 p, glm::vec3 n, glm::vec4 c) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.colors.push_back(c);
}

// A band of peaks around the course: each segment's top height from `height(angle)`, darker at
// the foot so the ridge fades into the haze below it.
std::shared_ptr<Mesh> Ridge(glm::vec2 centre, float radius, float foot, const std::function<float(float)>& height) {
  auto m = std::make_shared<Mesh>();
  for (int i = 0; i <= kRingSegments; ++i) {
    float a = glm::two_pi<float>() * static_cast<float>(i) / kRingSegments;
    glm::vec2 dir(std::cos(a), std::sin(a));
    // Faces the middle: the camera is always inside the ring.
    glm::vec3 in(-dir.x, 0.3f, -dir.y);
    in = glm::normalize(in);
    float h = height(a);
    AddVertex(*m, {centre.x + dir.x * radius, foot, centre.y + dir.y * radius}, in, glm::vec4(0.55f, 0.55f, 0.6f, 1.f));
    AddVertex(*m, {centre.x + dir.x * (radius + h * 0.6f), foot + h, centre.y + dir.y * (radius + h * 0.6f)}, in,
              glm::vec4(1.f));
  }
  for (uint32_t i = 0; i < kRingSegments; ++i) {
    uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    // Both windings: seen from inside, and from outside on the wide shots.
    m->indices.insert(m->indices.end(), {a, b, c, b, d, c, a, c, b, b, c, d});
  }
  m->Changed();
  return m;
}

// Smooth, uneven peaks: a few sines of the angle with random phases.
std::function<float(float)> Peaks(std::mt19937& rng, float low, float high, int bumps) {
  std::uniform_real_distribution<float> phase(0.f, glm::two_pi<float>());
  float p1 = phase(rng), p2 = phase(rng), p3 = phase(rng);
  return [=](float a) {
    float n = 0.5f * std::sin(a * bumps + p1) + 0.3f * std::sin(a * bumps * 2.3f + p2) +
              0.2f * std::sin(a * bumps * 5.1f + p3);
    return low + (high - low) * (0.5f + 0.5f * n);
  };
}

// Flat-topped mesas: heights held over stretches of the ring, with steep steps between.
std::function<float(float)> Steps(std::mt19937& rng, float low, float high) {
  std::vector<float> levels(28);
  std::uniform_real_distribution<float> pick(0.f, 1.f);
  for (float& l : levels) l = pick(rng) < 0.35f ? low * 0.4f : low + (high - low) * pick(rng);
  return [levels](float a) {
    float t = a / glm::two_pi<float>() * static_cast<float>(levels.size());
    size_t i = static_cast<size_t>(t) % levels.size();
    float f = t - std::floor(t);
    float next = levels[(i + 1) % levels.size()];
    return f < 0.85f ? levels[i] : levels[i] + (next - levels[i]) * (f - 0.85f) / 0.15f;
  };
}

// Towers on a ring: one merged block mesh, and their lit windows as a second, unlit one.
void City(GameObject* world, glm::vec2 centre, float radius, float foot, const WorldLook& look, std::mt19937& rng) {
  std::uniform_real_distribution<float> u(0.f, 1.f);
  Parts towers, windows;
  auto box = Mesh::Box({1.f, 1.f, 1.f});
  auto pane = Mesh::Box({1.f, 1.f, 0.2f});
  int count = 90;
  for (int i = 0; i < count; ++i) {
    float a = glm::two_pi<float>() * (static_cast<float>(i) + u(rng) * 0.6f) / count;
    float r = radius + u(rng) * 120.f;
    float w = 22.f + u(rng) * 30.f, h = 60.f + u(rng) * u(rng) * 220.f;
    glm::vec3 at(centre.x + std::cos(a) * r, foot, centre.y + std::sin(a) * r);
    glm::mat4 m = glm::translate(glm::mat4(1.f), at) * glm::rotate(glm::mat4(1.f), -a, glm::vec3(0, 1, 0));
    towers.push_back({box, glm::scale(glm::translate(m, {0.f, h * 0.5f, 0.f}), {w, h, w})});
    if (!look.lamps) continue;
    // A few rows of windows on the side that faces the course.
    for (float y = h * 0.3f; y < h - 8.f; y += 14.f) {
      if (u(rng) < 0.35f) continue;
      glm::mat4 row = glm::translate(m, {-w * 0.5f - 0.2f, y, 0.f}) * glm::rotate(glm::mat4(1.f), glm::half_pi<float>(),
                                                                                  glm::vec3(0, 1, 0));
      windows.push_back({pane, glm::scale(row, {w * 0.7f, 3.f, 1.f})});
    }
  }
  Show(world, "Towers", Mesh::Merge(towers), look.farRidge);
  if (!windows.empty()) Show(world, "Windows", Mesh::Merge(windows), glm::vec4(1.f, 0.82f, 0.45f, 1.f), true);
}

// Puffs of flattened spheres, unlit so they keep the theme's colour in any light. Each is its own
// object sharing one mesh: the renderer then drops those out of view (most of the sky's) and
// draws the rest as instances, where one merged mesh had every puff go through the rasterizer.
void Clouds(GameObject* world, glm::vec2 centre, float spread, float low, float high, const WorldLook& look,
            std::mt19937& rng) {
  std::uniform_real_distribution<float> u(0.f, 1.f);
  auto puff = Mesh::Sphere(1.f, 8);
  GameObject* clouds = GameObject::Create("Clouds", world);
  for (int i = 0; i < 26; ++i) {
    glm::vec3 at(centre.x + (u(rng) * 2.f - 1.f) * spread, low + u(rng) * (high - low),
                 centre.y + (u(rng) * 2.f - 1.f) * spread);
    float size = 18.f + u(rng) * 26.f;
    for (int k = 0; k < 4; ++k) {
      glm::vec3 off((u(rng) - 0.5f) * size * 1.6f, (u(rng) - 0.3f) * size * 0.2f, (u(rng) - 0.5f) * size * 0.8f);
      float s = size * (0.5f + u(rng) * 0.5f);
      GameObject* p = Show(clouds, "Puff", puff, look.cloud, true)->gameObject();
      p->localPosition = at + off;
      p->localScale = {s, s * 0.35f, s * 0.7f};
    }
  }
}

// Posts on both sides of each long stretch with a glowing head, and a pool of light on the
// track under each: fading from warm at the middle to nothing at the rim.
void Lamps(GameObject* world, const std::vector<LampRun>& runs) {
  auto pool = std::make_shared<Mesh>();
  constexpr int kRim = 16;
  AddVertex(*pool, glm::vec3(0.f), {0, 1, 0}, kPoolMiddle);
  for (int i = 0; i < kRim; ++i) {
    float a = glm::two_pi<float>() * static_cast<float>(i) / kRim;
    AddVertex(*pool, {std::cos(a), 0.f, std::sin(a)}, {0, 1, 0}, kPoolRim);
  }
  for (uint32_t i = 0; i < kRim; ++i) pool->indices.insert(pool->indices.end(), {0u, 1u + (i + 1) % kRim, 1u + i});
  pool->Changed();
  auto box = Mesh::Box({1.f, 1.f, 1.f});
  Parts posts, heads, pools;
  for (const LampRun& run : runs) {
    if (run.size.z < 20.f || run.size.x < 4.f) continue;
    int count = std::max(1, static_cast<int>(run.size.z / kLampSpacing));
    for (int i = 0; i < count; ++i) {
      float z = (static_cast<float>(i) + 0.5f) / count * run.size.z - run.size.z * 0.5f;
      float side = (i % 2 ? 1.f : -1.f) * (run.size.x * 0.5f + 0.4f);
      glm::mat4 foot = run.pose * glm::translate(glm::mat4(1.f), {side, run.size.y, z});
      posts.push_back({box, glm::scale(glm::translate(foot, {0.f, 2.5f, 0.f}), {0.18f, 5.f, 0.18f})});
      heads.push_back({box, glm::scale(glm::translate(foot, {-side * 0.12f, 5.f, 0.f}), {0.9f, 0.22f, 0.5f})});
      // Inside the track's edges: a pool hanging over the void would read as a solid disc.
      float reach = std::min(5.f, run.size.x * 0.3f);
      glm::mat4 under = run.pose * glm::translate(glm::mat4(1.f), {side * 0.2f, run.size.y + 0.02f, z});
      pools.push_back({pool, glm::scale(under, {reach, 1.f, reach * 1.3f})});
    }
  }
  if (posts.empty()) return;
  Show(world, "LampPosts", Mesh::Merge(posts), glm::vec4(0.35f, 0.37f, 0.42f, 1.f));
  Show(world, "LampHeads", Mesh::Merge(heads), glm::vec4(1.f, 0.9f, 0.62f, 1.f), true);
  Show(world, "LampPools", Mesh::Merge(pools), glm::vec4(1.f), true);
}

}  // namespace

void BuildWorld(const WorldLook& look, const Bounds& course, const std::vector<LampRun>& runs, uint32_t seed) {
  std::mt19937 rng(seed);
  GameObject* world = GameObject::Create("World");
  glm::vec2 centre(course.center().x, course.center().z);
  float half = glm::length(glm::vec2(course.extents().x, course.extents().z));
  float radius = std::min(half + kRingGap, kRingMost);
  float ground = course.min.y - kGroundDrop;

  GameObject* floor = GameObject::Create("Ground", world);
  floor->localPosition = {centre.x, ground, centre.y};
  auto* r = floor->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Plane({kGroundSize, kGroundSize});
  r->color = look.ground;
  r->castShadows = false;
  r->pattern = look.scenery == WorldLook::Scenery::Islands ? "" : "grid";

  switch (look.scenery) {
    case WorldLook::Scenery::Islands:
      Show(world, "FarRidge", Ridge(centre, radius + 160.f, ground, Peaks(rng, 30.f, 190.f, 5)), look.farRidge);
      Show(world, "NearRidge", Ridge(centre, radius, ground, Peaks(rng, 0.f, 120.f, 9)), look.nearRidge);
      break;
    case WorldLook::Scenery::Mesas:
      Show(world, "FarRidge", Ridge(centre, radius + 160.f, ground, Peaks(rng, 120.f, 260.f, 4)), look.farRidge);
      Show(world, "NearRidge", Ridge(centre, radius, ground, Steps(rng, 130.f, 230.f)), look.nearRidge);
      break;
    case WorldLook::Scenery::City:
      Show(world, "FarRidge", Ridge(centre, radius + 220.f, ground, Peaks(rng, 60.f, 180.f, 3)), look.nearRidge);
      City(world, centre, radius, ground, look, rng);
      break;
    case WorldLook::Scenery::Hills:
      Show(world, "FarRidge", Ridge(centre, radius + 160.f, ground, Peaks(rng, 90.f, 240.f, 4)), look.farRidge);
      Show(world, "NearRidge", Ridge(centre, radius, ground, Peaks(rng, 40.f, 150.f, 7)), look.nearRidge);
      break;
  }
  // Clouds drift above the course and below it, between the track and the ground.
  Clouds(world, centre, radius * 0.9f, course.max.y + 50.f, course.max.y + 140.f, look, rng);
  Clouds(world, centre, radius * 0.9f, ground + 40.f, course.min.y - 40.f, look, rng);
  if (look.lamps) Lamps(world, runs);
}

}  // namespace sc
