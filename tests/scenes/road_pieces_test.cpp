#include "levelfile/road_pieces.h"

#include "mission/level.h"
#include "platform/camera/player_camera.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/render/render_system.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "scenes/level_builder.h"
#include "testkit/testkit.h"
#include "testkit/headed_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace sc {
namespace {

using nlohmann::json;

std::string Str(glm::vec3 v) { return fmt::format("({:.3f}, {:.3f}, {:.3f})", v.x, v.y, v.z); }

float Degrees(glm::vec3 a, glm::vec3 b) {
  return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.f, 1.f)));
}

PieceShape Shape(const json& j) {
  PieceShape p;
  p.kind = j["kind"];
  p.radius = j.value("radius", 0.f);
  p.angle = j.value("angle", 0.f);
  p.width = j.value("width", 0.f);
  p.length = j.value("length", 0.f);
  p.bank = j.value("bank", 0.f);
  p.rise = j.value("rise", 0.f);
  if (j.contains("size")) p.size = {j["size"][0], j["size"][1], j["size"][2]};
  p.kerbs = j.value("kerbs", std::vector<std::string>{});
  p.rails = j.value("rails", std::vector<std::string>{});
  return p;
}

// One of each shaped piece, with kerbs and rails on some.
const std::vector<std::pair<std::string, json>>& Kinds() {
  static const std::vector<std::pair<std::string, json>> kinds = {
      {"curve", {{"kind", "curve"}, {"radius", 20}, {"angle", 90}, {"width", 10}, {"kerbs", {"left", "right"}},
                 {"rails", {"left", "right"}}}},
      {"banked climbing curve",
       {{"kind", "curve"}, {"radius", 25}, {"angle", -120}, {"width", 12}, {"bank", 40}, {"rise", 6}, {"kerbs", {"left"}}}},
      {"loop", {{"kind", "loop"}, {"radius", 10}, {"width", 10}, {"rails", {"left", "right"}}}},
      {"kicker", {{"kind", "kicker"}, {"radius", 12}, {"angle", 30}, {"width", 10}, {"rails", {"right"}}}},
      {"slope", {{"kind", "slope"}, {"length", 20}, {"width", 10}, {"rise", -4}, {"kerbs", {"right"}}}},
  };
  return kinds;
}

json Piece(const std::string& name, glm::vec3 at) {
  for (const auto& [n, piece] : Kinds())
    if (n == name) {
      json p = piece;
      p["position"] = {at.x, at.y, at.z};
      return p;
    }
  return {};
}

// A level of the given pieces with its physics running (the Level itself off: no mission), and
// car 0 to drive on it.
struct Course {
  explicit Course(const json& pieces) {
    json level = {{"name", "Pieces"},
                  {"theme", "day"},
                  {"LevelReward", 0},
                  {"LevelTime", 60},
                  {"SpawnPoint", {{"position", {0, 0, 0}}, {"yaw", 0}}},
                  {"FinishPoint", {{"position", {0, 0, 10}}, {"yaw", 0}}},
                  {"pieces", pieces},
                  {"volumes", {{{"tag", "Finish"}, {"position", {0, -300, 0}}, {"size", {1, 1, 1}}}}},
                  {"autopilot", {{"path", {{0, 0, 0}, {0, 0, 10}}}, {"speeds", {10, 0}}}}};
    std::ofstream(dir / "level_00.json") << level.dump();
    PhysicsSystem::Get();
    scene = world.MakeScene(5, [this](SceneBuild& b) {
      BuildLevelScene(b, dir / "level_00.json");
      b.Step([&s = b.scene] { s.Find("Level")->GetComponent<Level>()->SetEnabled(false); });
    });
    world.Frames(2);
  }

  VehicleController* Spawn(glm::vec3 at, const std::string& name = "car_0") {
    car = VehiclePackage::SpawnCar(name, at, glm::quat(1, 0, 0, 0),
                                   {.registerAsPlayer = true, .controllable = true, .engineRunning = true})
              ->GetComponent<VehicleController>();
    return car;
  }
  // Heading +Z at `kmh` with the throttle held, as at the end of a run-up.
  VehicleController* Launch(glm::vec3 at, float kmh, const std::string& name = "car_0") {
    Spawn(at, name);
    world.Frames(1);
    car->body().SetVelocity({0.f, 0.f, kmh / 3.6f});
    car->holdFullThrottle = true;
    return car;
  }
  PlayerCamera* Chase() {
    GameObject* g = GameObject::Create("MainCamera");
    g->tag = "MainCamera";
    camera = g->AddComponent<Camera>();
    return g->AddComponent<PlayerCamera>();
  }

  // Frames until `done` holds or `seconds` pass; the car's path, its lowest and highest points and
  // how often two wheels or more were on the road.
  struct Drive {
    std::vector<glm::vec3> path;
    float lowest = 1e9f, highest = -1e9f;
    int steps = 0, grounded = 0;
  };
  Drive Run(double seconds, const std::function<bool(const Drive&)>& done) {
    Drive d;
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      world.Frames(1);
      glm::vec3 p = car->gameObject()->position();
      d.path.push_back(p);
      d.lowest = std::min(d.lowest, p.y);
      d.highest = std::max(d.highest, p.y);
      ++d.steps;
      d.grounded += car->GroundedWheelCount() >= 2;
      if (done(d)) break;
    }
    return d;
  }

  testkit::TempDir dir;
  testkit::World world;
  Scene* scene = nullptr;
  VehicleController* car = nullptr;
  Camera* camera = nullptr;
};

// A run-up, a loop with rails at the origin, and its lane beyond its exit `out`.
json LoopCourse(glm::vec3& out, float radius = 10.f, float width = 10.f) {
  json loop = Piece("loop", {0, 0, 0});
  loop["radius"] = radius;
  loop["width"] = width;
  out = Ends(Shape(loop), {}).exit.position;
  return {{{"kind", "box"}, {"position", {0, -1, -100}}, {"size", {width, 1, 200}}, {"kerbs", {"left", "right"}}},
          loop,
          {{"kind", "box"}, {"position", {out.x, -1, out.z + 40}}, {"size", {width, 1, 80}}}};
}

// Counts what runs into the object it is on.
struct Hits : Component {
  int count = 0;
  void OnCollisionEnter(GameObject&, const ContactInfo&) override { ++count; }
};

// The wheels find the road by raycasts: every face drawn must be solid just where it is drawn,
// however the piece is placed; the kerbs are paint on the road, not a step.
TEST(RoadPieces, EveryDrawnFaceIsSolidAndKerbsAreNot) {
  for (const auto& [name, piece] : Kinds()) {
    SCOPED_TRACE(name);
    json placed = piece;
    placed["position"] = {3, 2, -4};
    placed["rotation"] = {30, 5, -3};
    Course course(json::array({placed}));
    ASSERT_TRUE(course.scene);
    GameObject* g = course.scene->Find("Track/" + piece["kind"].get<std::string>() + "_00");
    ASSERT_TRUE(g);
    struct Part {
      GameObject* object;
      bool kerb;
    };
    std::vector<Part> parts = {{g, false}};
    if (GameObject* rails = g->Find("rails")) parts.push_back({rails, false});
    if (GameObject* kerbs = g->Find("kerbs")) parts.push_back({kerbs, true});
    EXPECT_EQ(parts.size(), 1u + piece.contains("rails") + piece.contains("kerbs"));
    for (const Part& part : parts) {
      const Mesh& mesh = *part.object->GetComponent<MeshRenderer>()->mesh;
      glm::mat4 m = part.object->WorldMatrix();
      bool kerb = part.kerb;
      int faces = 0, misses = 0;
      for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        glm::vec3 a = m * glm::vec4(mesh.positions[mesh.indices[i]], 1.f);
        glm::vec3 b = m * glm::vec4(mesh.positions[mesh.indices[i + 1]], 1.f);
        glm::vec3 c = m * glm::vec4(mesh.positions[mesh.indices[i + 2]], 1.f);
        glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) < 1e-4f) continue;
        n = glm::normalize(n);
        // Kerbs are looked at from above where the road is near level: under each top is the
        // road it lies on.
        if (kerb && glm::dot(n, g->up()) < 0.9f) continue;
        glm::vec3 centre = (a + b + c) / 3.f;
        RaycastHit hit;
        ++faces;
        bool found = Physics::Raycast(centre + n * 0.3f, -n, 1.f, hit);
        // Solid faces are met where drawn (a loop's collider is finer: within a few centimetres);
        // a kerb's top stands a few centimetres off the road.
        bool ok = found && (kerb ? hit.distance > 0.32f && hit.distance < 0.38f : std::fabs(hit.distance - 0.3f) < 0.035f);
        if (!ok) {
          if (++misses <= 3)
            ADD_FAILURE() << part.object->name << " face at " << Str(centre) << ": "
                          << (found ? fmt::format("hit at {:.3f} m", hit.distance) : std::string("nothing"));
        }
      }
      if (!kerb || piece.value("bank", 0) == 0) {
        EXPECT_GT(faces, 8) << part.object->name;
      }
      EXPECT_EQ(misses, 0) << part.object->name << " of " << faces;
    }
  }
}

// Each piece ends where the next can carry the road on: the end poses, and the drawn deck's
// corners on either side of them.
TEST(RoadPieces, EndsAreWhereTheRoadEndsHeadingOn) {
  Pose at{{10.f, 4.f, -2.f}, glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0))};  // yaw 90: +Z onto +X
  float lip = 12.f * (1.f - std::cos(glm::radians(30.f)));
  struct Case {
    json piece;
    glm::vec3 exit;     // in the piece's frame
    glm::vec3 heading;  // at the exit, in the piece's frame
  } cases[] = {
      {{{"kind", "box"}, {"size", {10, 1, 30}}}, {0, 1, 15}, {0, 0, 1}},
      {{{"kind", "ramp"}, {"size", {10, 2, 8}}}, {0, 2, 4}, {0, 2, 8}},
      {{{"kind", "curve"}, {"radius", 20}, {"angle", 90}, {"width", 10}}, {20, 0, 20}, {1, 0, 0}},
      {{{"kind", "curve"}, {"radius", 20}, {"angle", -90}, {"width", 10}, {"bank", 30}, {"rise", 5}}, {-20, 5, 20}, {-1, 0, 0}},
      {{{"kind", "curve"}, {"radius", 15}, {"angle", 180}, {"width", 8}}, {30, 0, 0}, {0, 0, -1}},
      {{{"kind", "kicker"}, {"radius", 12}, {"angle", 30}, {"width", 10}}, {0, lip, 6}, {0, 0.5f, std::cos(glm::radians(30.f))}},
      {{{"kind", "slope"}, {"length", 20}, {"width", 10}, {"rise", -4}}, {0, -4, 20}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece.dump());
    PieceShape shape = Shape(c.piece);
    PieceEnds local = Ends(shape, {});
    EXPECT_LT(glm::length(local.exit.position - c.exit), 1e-3f) << Str(local.exit.position);
    EXPECT_LT(Degrees(local.exit.rotation * glm::vec3(0, 0, 1), c.heading), 0.05f);
    PieceEnds placed = Ends(shape, at);
    EXPECT_LT(glm::length(placed.exit.position - (at.position + at.rotation * c.exit)), 1e-3f);
    EXPECT_LT(Degrees(placed.exit.rotation * glm::vec3(0, 0, 1), at.rotation * c.heading), 0.05f);
    EXPECT_LT(Degrees(placed.exit.rotation * glm::vec3(1, 0, 0), at.rotation * (local.exit.rotation * glm::vec3(1, 0, 0))), 0.05f);
  }

  // The loop leaves straight on and level, in a lane of its own beside the one it came in on.
  PieceShape loop = Shape(Piece("loop", {}));
  PieceEnds ends = Ends(loop, {});
  EXPECT_EQ(ends.entry.position, glm::vec3(0.f));
  EXPECT_GT(ends.exit.position.x, loop.width + 1.f);
  EXPECT_NEAR(ends.exit.position.y, 0.f, 1e-3f);
  EXPECT_LT(Degrees(ends.exit.rotation * glm::vec3(0, 0, 1), {0, 0, 1}), 0.05f);

  for (const auto& [name, piece] : Kinds()) {
    SCOPED_TRACE(name);
    PieceShape shape = Shape(piece);
    RoadMeshes road = BuildRoad(shape);
    PieceEnds e = Ends(shape, {});
    for (const Pose& end : {e.entry, e.exit}) {
      for (float side : {-1.f, 1.f}) {
        glm::vec3 corner = end.position + end.rotation * glm::vec3(side * shape.width * 0.5f, 0.f, 0.f);
        float nearest = 1e9f;
        for (glm::vec3 p : road.deck->positions) nearest = std::min(nearest, glm::length(p - corner));
        EXPECT_LT(nearest, 2e-3f) << "corner " << Str(corner);
      }
    }
  }
}

// Every car, entering straight with the throttle held and no hand on the wheel, rides round a loop
// and out into its own lane heading on: nothing but the road's shape, the tyres' grip and gravity
// hold it, and its body never touches the road or the rails. Each loop at a speed well inside its
// window and 10 km/h either side, in the middle of the lane and 0.3 m off it.
TEST(RoadPieces, EveryCarGoesRoundALoopAndOut) {
  struct Case {
    float radius, width, kmh;
  } cases[] = {{10.f, 10.f, 110.f}, {12.f, 14.f, 120.f}};
  for (const Case& c : cases)
    for (const char* name : {"car_0", "car_1", "car_2", "car_3", "car_4"})
      for (float kmh : {c.kmh - 10.f, c.kmh, c.kmh + 10.f})
        for (float off : {-0.3f, 0.f, 0.3f}) {
          SCOPED_TRACE(fmt::format("radius {} width {}, {} at {} km/h, {} m off the middle", c.radius, c.width, name, kmh, off));
          glm::vec3 out;
          Course course(LoopCourse(out, c.radius, c.width));
          auto* hits = course.scene->Find("Track/loop_01")->AddComponent<Hits>();
          course.Launch({off, 0.f, -5.f}, kmh, name);
          int fewest = 4;
          auto d = course.Run(12, [&](const Course::Drive& d) {
            if (d.path.back().z > 0.f && d.path.back().z < out.z) fewest = std::min(fewest, course.car->GroundedWheelCount());
            return d.path.back().z > out.z + 20.f;
          });
          glm::vec3 at = d.path.back();
          ASSERT_GT(at.z, out.z + 20.f) << "never came out: " << Str(at);
          EXPECT_LT(std::fabs(at.x - out.x), c.width * 0.5f - 1.f) << "out of its lane: " << Str(at);
          EXPECT_LT(Degrees(course.car->gameObject()->forward(), {0, 0, 1}), 5.f) << "heading on";
          EXPECT_GT(course.car->gameObject()->up().y, 0.95f) << "on its wheels";
          EXPECT_GE(fewest, 2) << "wheels left the road in the loop";
          EXPECT_EQ(hits->count, 0) << "the body struck the loop";
        }
}

// The autopilot holds the middle of a right-hand bend; the bank holds the car on at the speed
// it suits, up to a wall ride.
TEST(RoadPieces, ACarHoldsABankedCurveWithoutFalling) {
  struct Case {
    float bank, radius, kmh;
  } cases[] = {{20.f, 30.f, 70.f}, {60.f, 40.f, 100.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("bank {}", c.bank));
    json curve = {{"kind", "curve"}, {"position", {0, 0, 0}}, {"radius", c.radius}, {"angle", 90}, {"width", 12}, {"bank", c.bank}};
    Course course({{{"kind", "box"}, {"position", {0, -1, -60}}, {"size", {12, 1, 120}}},
                   curve,
                   {{"kind", "box"}, {"position", {c.radius + 60, -1, c.radius}}, {"size", {12, 1, 120}}, {"rotation", {90, 0, 0}}}});
    course.Spawn({0.f, 0.f, -115.f});
    auto* pilot = course.car->gameObject()->AddComponent<Autopilot>();
    pilot->path.push_back({0, 0, -115});
    for (int deg = 0; deg <= 90; deg += 10) {
      float a = glm::radians(static_cast<float>(deg));
      pilot->path.push_back({c.radius * (1 - std::cos(a)), 0, c.radius * std::sin(a)});
    }
    pilot->path.push_back({c.radius + 100, 0, c.radius});
    pilot->speeds.assign(pilot->path.size(), c.kmh);
    pilot->speeds.back() = 0.f;
    auto d = course.Run(25, [&](const Course::Drive& d) { return d.path.back().x > c.radius + 40.f; });
    glm::vec3 end = d.path.back();
    EXPECT_GT(end.x, c.radius + 40.f) << "round and on: " << Str(end);
    EXPECT_LT(std::fabs(end.z - c.radius), 4.f);
    EXPECT_GT(d.lowest, -1.5f) << "never fell";
    float widest = 0.f;  // off the middle of the bend
    for (glm::vec3 p : d.path)
      if (p.z > 0.f && p.x < c.radius)
        widest = std::max(widest, std::fabs(glm::length(glm::vec2(p.x - c.radius, p.z)) - c.radius));
    EXPECT_LT(widest, 5.f);
  }
}

// A kicker throws the car up off its lip, and it comes down on its wheels.
TEST(RoadPieces, AKickerLaunchesTheCarIntoTheAir) {
  json kicker = Piece("kicker", {0, 0, 0});
  glm::vec3 lip = Ends(Shape(kicker), {}).exit.position;
  Course course({{{"kind", "box"}, {"position", {0, -1, -40}}, {"size", {12, 1, 80}}},
                 kicker,
                 {{"kind", "box"}, {"position", {0, -1, 80}}, {"size", {16, 1, 80}}}});
  course.Spawn({0.f, 0.f, -70.f})->holdFullThrottle = true;
  float airborne = 0.f;
  auto d = course.Run(15, [&](const Course::Drive& d) {
    if (course.car->GroundedWheelCount() == 0 && d.path.back().z > lip.z) {
      airborne += 1.f / 60.f;
      course.car->holdFullThrottle = false;  // in the air the throttle would dip the nose
    }
    return d.path.back().z > 90.f;
  });
  EXPECT_GT(d.highest, lip.y + 1.5f) << "up off the lip";
  EXPECT_GT(airborne, 0.6f) << "in the air";
  EXPECT_GT(d.path.back().z, 90.f) << "and down on the landing";
  EXPECT_GT(course.car->gameObject()->up().y, 0.9f);
}

// Up the loop the chase camera leans with the car and stays behind it and inside the loop:
// nothing solid between it and the car, the car in the middle of its view.
TEST(RoadPieces, TheChaseCameraRidesTheLoopBehindTheCar) {
  glm::vec3 out;
  Course course(LoopCourse(out));
  course.Launch({0.f, 0.f, -20.f}, 115.f);
  PlayerCamera* chase = course.Chase();
  int inLoop = 0, blocked = 0, ahead = 0, offCentre = 0;
  float highest = 0.f;
  course.Run(20, [&](const Course::Drive& d) {
    glm::vec3 car = course.car->body().renderPosition(), cam = chase->gameObject()->position();
    glm::quat turn = course.car->body().renderRotation();
    if (d.path.back().y > 2.f && d.path.back().z > 0.f && course.car->GroundedWheelCount() >= 2) {
      ++inLoop;
      highest = std::max(highest, car.y);
      glm::vec3 focus = car + turn * glm::vec3(0, 1, 0);
      RaycastHit hit;
      blocked += Physics::Raycast(focus, cam - focus, glm::length(cam - focus), hit, ~(1 << kVehicleLayer));
      ahead += glm::dot(cam - car, turn * glm::vec3(0, 0, 1)) > 0.f;
      offCentre += Degrees(chase->gameObject()->forward(), car - cam) > 30.f;
    }
    return d.path.back().z > out.z + 30.f;
  });
  EXPECT_GT(highest, 25.f) << "the car rode over the top";
  EXPECT_GT(inLoop, 30);
  EXPECT_EQ(blocked, 0) << "frames with the track between camera and car";
  EXPECT_EQ(ahead, 0) << "frames with the camera swung ahead of the car";
  EXPECT_EQ(offCentre, 0) << "frames with the car off the middle of the view";
}

// Off a kicker the camera looks down to where the car comes down: the landing stays in view.
TEST(RoadPieces, TheChaseCameraKeepsTheLandingInViewInTheAir) {
  json kicker = Piece("kicker", {0, 0, 0});
  glm::vec3 lip = Ends(Shape(kicker), {}).exit.position;
  Course course({{{"kind", "box"}, {"position", {0, -1, -40}}, {"size", {12, 1, 80}}},
                 kicker,
                 {{"kind", "box"}, {"position", {0, -4, 80}}, {"size", {16, 1, 80}}}});
  course.Spawn({0.f, 0.f, -70.f})->holdFullThrottle = true;
  course.Chase();
  glm::vec3 landing(0.f, -3.f, 45.f);
  int falling = 0, lost = 0;
  course.Run(12, [&](const Course::Drive& d) {
    glm::vec3 at = d.path.back();
    if (course.car->GroundedWheelCount() == 0 && at.z > lip.z && at.z < landing.z - 8.f && course.car->body().velocity().y < -2.f) {
      ++falling;
      glm::vec3 to = landing - course.camera->gameObject()->position();
      glm::vec2 px = course.camera->WorldToScreen(landing, {1280, 720});
      bool seen = glm::dot(to, course.camera->gameObject()->forward()) > 0.f && px.x > 0.f && px.x < 1280.f && px.y > 0.f &&
                  px.y < 720.f;
      lost += !seen;
    }
    return d.path.back().z > 90.f;
  });
  EXPECT_GT(falling, 10);
  EXPECT_EQ(lost, 0) << "frames of the fall with the landing out of view";
}

// What a player sees of each stunt from the chase camera, to look at: writes road_<stunt>_<n>.png
// to the working folder under an X server of the test's own.
TEST(RoadPiecesLook, EachStuntFromTheChaseCamera) {
  testkit::HeadedWindow window("800x450");  // small: software GL draws every frame of the drive
  glm::vec3 out;
  json loop = LoopCourse(out);
  json wall = {{"kind", "curve"}, {"position", {0, 0, 0}}, {"radius", 40}, {"angle", 90}, {"width", 12}, {"bank", 60},
               {"kerbs", {"left", "right"}}};
  struct Stunt {
    std::string name;
    json pieces;
    float run, kmh;  // a start this far back; the autopilot's speed (below 0: launched at -kmh, full throttle)
    std::vector<std::function<bool(glm::vec3, VehicleController&)>> shots;
  } stunts[] = {
      {"loop", loop, 20.f, -115.f,
       {[](glm::vec3 p, VehicleController&) { return p.y > 8.f; },
        [](glm::vec3, VehicleController& c) { return c.gameObject()->up().y < -0.95f; },
        [](glm::vec3 p, VehicleController& c) { return p.y < 8.f && c.gameObject()->up().y > 0.f && p.z > 30.f; }}},
      {"wallride",
       {{{"kind", "box"}, {"position", {0, -1, -60}}, {"size", {12, 1, 120}}}, wall,
        {{"kind", "box"}, {"position", {100, -1, 40}}, {"size", {12, 1, 120}}, {"rotation", {90, 0, 0}}}},
       115.f, 100.f,
       {[](glm::vec3 p, VehicleController&) { return p.z > 15.f; }, [](glm::vec3 p, VehicleController&) { return p.x > 20.f; }}},
      {"kicker",
       {{{"kind", "box"}, {"position", {0, -1, -40}}, {"size", {12, 1, 80}}}, Piece("kicker", {0, 0, 0}),
        {{"kind", "box"}, {"position", {0, -4, 80}}, {"size", {16, 1, 80}}}},
       70.f, 0.f,
       {[](glm::vec3 p, VehicleController&) { return p.z > 10.f; },
        [](glm::vec3 p, VehicleController& c) { return p.z > 20.f && c.body().velocity().y < -3.f; }}},
  };
  for (Stunt& stunt : stunts) {
    SCOPED_TRACE(stunt.name);
    Course course(stunt.pieces);
    RenderSystem* renderer = window.Open(course.world.engine());
    if (!renderer) GTEST_SKIP() << window.whyNot();
    if (stunt.kmh < 0.f) course.Launch({0.f, 0.f, -stunt.run}, -stunt.kmh);
    else course.Spawn({0.f, 0.f, -stunt.run});
    if (stunt.kmh > 0.f) {
      auto* pilot = course.car->gameObject()->AddComponent<Autopilot>();
      pilot->path = {{0, 0, -stunt.run}};
      for (int deg = 0; deg <= 90; deg += 10)
        pilot->path.push_back({40.f * (1 - std::cos(glm::radians(float(deg)))), 0, 40.f * std::sin(glm::radians(float(deg)))});
      pilot->path.push_back({160, 0, 40});
      pilot->speeds.assign(pilot->path.size(), stunt.kmh);
      pilot->speeds.back() = 0.f;
    } else {
      course.car->holdFullThrottle = true;
    }
    course.Chase();
    size_t shot = 0;
    course.Run(20, [&](const Course::Drive& d) {
      if (shot < stunt.shots.size() && stunt.shots[shot](d.path.back(), *course.car)) {
        std::string file = fmt::format("road_{}_{}.png", stunt.name, shot++);
        EXPECT_TRUE(renderer->Screenshot(std::filesystem::current_path() / file)) << file;
        EXPECT_GT(renderer->stats().visible, 3) << file;
      }
      return shot == stunt.shots.size();
    });
    EXPECT_EQ(shot, stunt.shots.size()) << "the car never got to every shot";
  }
}

}  // namespace
}  // namespace sc
