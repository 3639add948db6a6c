#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/render/components.h"
#include "platform/vehicle/car_model.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sc {
namespace {

const std::vector<std::string> kCars = {"car_0", "car_1", "car_2", "car_3", "car_4"};

size_t Triangles(const std::shared_ptr<Mesh>& m) { return m ? m->indices.size() / 3 : 0; }

// Enclosed volume by the divergence theorem: positive when every face winds outward.
float Volume(const Mesh& m) {
  float sum = 0.f;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
    sum += glm::dot(m.positions[m.indices[i]], glm::cross(m.positions[m.indices[i + 1]], m.positions[m.indices[i + 2]]));
  return sum / 6.f;
}

CarPart Hull(std::vector<glm::vec2> profile, std::vector<glm::vec2> widths, float bevel) {
  CarPart p;
  p.shape = CarPart::Shape::Hull;
  p.profile = std::move(profile);
  p.widths = std::move(widths);
  p.bevel = bevel;
  return p;
}

TEST(CarModel, HullsAreSolidAndFaceOutward) {
  CarTemplate t;
  // A tapered block: its sides lean in from 2 m wide at the bottom to 1 m at the top.
  CarPart block = Hull({{0, 0}, {4, 0}, {4, 1}, {0, 1}}, {{0, 2}, {1, 1}}, 0.f);
  EXPECT_NEAR(Volume(*BuildPartMesh(t, block)), 4.f * 1.f * 1.5f, 1e-4f);
  // An L outline (a dent, listed clockwise) whose width doubles from 0.4 m to 0.6 m up.
  CarPart step = Hull({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {3, 1}, {3, 0}}, {{0.4f, 1}, {0.6f, 2}}, 0.f);
  const float solid = 3.f * 0.4f * 1.f + 3.f * 0.2f * 1.5f + 3.f * 0.4f * 2.f + 1.f * 1.f * 2.f;
  EXPECT_NEAR(Volume(*BuildPartMesh(t, step)), solid, 1e-3f);
  // A bevel cuts a 45° chamfer off each of its 10 m of edges on both sides.
  step.bevel = 0.1f;
  EXPECT_NEAR(Volume(*BuildPartMesh(t, step)), solid - 10.f * 0.1f * 0.1f, 0.02f);
  EXPECT_EQ(HullProblem(step), "");
}

TEST(CarModel, EachCarKeepsToItsTriangleBudgetAndFitsItsColliders) {
  for (const std::string& name : kCars) {
    SCOPED_TRACE(name);
    auto t = VehicleTemplates::Load(name);
    CarMeshes m = BuildCarMeshes(*t);
    EXPECT_LE(Triangles(m.body) + Triangles(m.lights) + 4 * Triangles(m.wheel), 1200u);

    Bounds drawn = m.body->bounds();
    if (m.lights) drawn = {glm::min(drawn.min, m.lights->bounds().min), glm::max(drawn.max, m.lights->bounds().max)};
    glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
    for (const CarPart& c : t->colliders) {
      Bounds box = Bounds{-c.size * 0.5f, c.size * 0.5f}.Transformed(PartMatrix(c));
      low = glm::min(low, box.min), high = glm::max(high, box.max);
    }
    // The boxes are the body give or take its rounding, and never stand out of it.
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(drawn.min[axis], low[axis] - 0.15f) << "axis " << axis;
      EXPECT_LE(drawn.max[axis], high[axis] + 0.15f) << "axis " << axis;
      EXPECT_LE(drawn.min[axis], low[axis] + 0.02f) << "axis " << axis;
      EXPECT_GE(drawn.max[axis], high[axis] - 0.02f) << "axis " << axis;
    }
  }
}

class CarModelOnTheRoad : public ::testing::Test {
 protected:
  testkit::World world{1.0 / 60.0};
  void SetUp() override {
    GameObject* road = GameObject::Create("Road");
    road->localPosition = {0.f, -0.5f, 400.f};
    road->AddComponent<BoxCollider>()->size = {200.f, 1.f, 1000.f};
  }
  void TearDown() override { Input::ClearSource("test"); }
  VehicleController* Spawn(const std::string& name) {
    GameObject* g = VehiclePackage::SpawnCar(name, {0.f, 0.f, 0.f}, glm::quat(1, 0, 0, 0),
                                                {.registerAsPlayer = true, .controllable = true, .engineRunning = true});
    return g ? g->GetComponent<VehicleController>() : nullptr;
  }
  // The lowest point of what the object draws, in the world.
  static float Lowest(GameObject* g) {
    const Mesh& m = *g->GetComponent<MeshRenderer>()->mesh;
    glm::mat4 world = g->WorldMatrix();
    float y = std::numeric_limits<float>::max();
    for (glm::vec3 p : m.positions) y = std::min(y, glm::vec3(world * glm::vec4(p, 1.f)).y);
    return y;
  }
};

// Settled on the road: the tyres touch it, the body and its boxes are clear of it.
TEST_F(CarModelOnTheRoad, EachCarStandsOnItsTyres) {
  for (const std::string& name : kCars) {
    SCOPED_TRACE(name);
    VehicleController* car = Spawn(name);
    ASSERT_NE(car, nullptr);
    world.Seconds(1.5);
    for (GameObject* wheel : car->wheelObjects()) EXPECT_NEAR(Lowest(wheel), 0.f, 0.02f);
    EXPECT_GT(Lowest(car->model()->Find("Body")), 0.1f);
    for (const auto& box : car->gameObject()->Find("Colliders")->children()) {
      glm::vec3 size = box->GetComponent<BoxCollider>()->size;
      EXPECT_GT(box->position().y - size.y * 0.5f, 0.15f) << "a collider scrapes the road";
    }
    Destroy(car->gameObject());
    world.Frames(1);
  }
}

// A spoke's turn follows the road the tyre rolls over, top forwards; the front wheels point
// where the car is steered.
TEST_F(CarModelOnTheRoad, WheelsTurnWithTheRoadAndSteerWithTheCar) {
  VehicleController* car = Spawn("car_0");
  ASSERT_NE(car, nullptr);
  Input::SetHeld("test", inputs::Throttle, true);
  world.Seconds(2);
  Input::SetHeld("test", inputs::Throttle, false);  // coasting: no wheelspin
  GameObject* rear = car->wheelObjects()[2];
  auto spoke = [&] { return rear->localRotation * glm::vec3(0.f, 1.f, 0.f); };  // top of the wheel at rest
  float turned = 0.f, rolled = 0.f;
  for (int frame = 0; frame < 60; ++frame) {
    glm::vec3 before = spoke(), from = car->gameObject()->position();
    world.Frames(1);
    glm::vec3 after = spoke();
    turned += std::atan2(glm::dot(glm::cross(before, after), glm::vec3(1, 0, 0)), glm::dot(before, after));
    rolled += glm::length(car->gameObject()->position() - from);
  }
  ASSERT_GT(rolled, 5.f);
  EXPECT_NEAR(turned * car->settings->wheelRadius, rolled, rolled * 0.05f);  // positive: the top goes forward

  Input::SetHeld("test", inputs::SteerRight, true);
  world.Seconds(0.5);
  Input::SetHeld("test", inputs::SteerRight, false);
  // The axle turned with the wheel: its front end swings right, so its outer end swings back.
  auto axle = [&](int wheel) { return car->wheelObjects()[wheel]->localRotation * glm::vec3(1.f, 0.f, 0.f); };
  EXPECT_LT(axle(0).z, -0.05f);
  EXPECT_LT(axle(1).z, -0.05f);
  EXPECT_NEAR(axle(2).z, 0.f, 1e-5f);
}

}  // namespace
}  // namespace sc
