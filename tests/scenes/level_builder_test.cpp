/*
 * Turns JSON level texts into scenes and checks the result: meshes, colliders, triggers, props,
 * and the messages of loads that must fail. Each test starts from SmallLevel and may change it as
 * parsed JSON; Write dumps it to a file, which is then loaded as scene 5 through CourseOnly,
 * mostly by Build, with the Level component disabled. A failed load gives a null scene and a line
 * in the log history. Tests that cast rays or drop bodies call PhysicsSystem::Get before they
 * build the scene.
 */
#include "scenes/level_builder.h"

#include "art/theme.h"
#include "mission/level.h"
#include "mission/level_props.h"
#include "platform/anim/animator.h"
#include "platform/audio/source/audio_source.h"
#include "platform/camera/player_camera.h"
#include "platform/log/log.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "platform/resources/resource_store.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <unistd.h>

namespace sc {
namespace {

using nlohmann::json;

// A small valid level: a slab with a ramp and a yawed slab, one of each volume.
json SmallLevel() {
  // Other tests reach these entries by position, as in Track/box_02 or pieces[3], so their order
  // must stay. There are also exactly seven pieces: the malformed curve, loop, kicker and slope
  // cases assign to pieces[7], the next free slot, which appends a piece.
  return json::parse(R"({
    "name": "Test", "theme": "night", "LevelReward": 1500, "LevelTime": 40,
    "SpawnPoint": {"position": [0, 0, -4], "yaw": 0},
    "FinishPoint": {"position": [0, 0, 40], "yaw": 0},
    "pieces": [
      {"kind": "box", "position": [0, -1, 0], "size": [10, 1, 20], "kerbs": ["left", "front"]},
      {"kind": "ramp", "position": [0, 0, 14], "size": [10, 2, 8]},
      {"kind": "box", "position": [30, -3, 50], "size": [10, 1, 40], "rotation": [90, 0, 0], "colour": "#102030"},
      {"kind": "cylinder", "position": [-20, -2, 10], "size": [6, 2, 6]},
      {"kind": "plane", "position": [0, 0.01, 5], "size": [4, 0, 4], "pattern": "checker"},
      {"kind": "box", "position": [40, -2, 30], "size": [4, 1, 10], "rotation": [0, 10, 0]},
      {"kind": "box", "position": [40, -2, 10], "size": [10, 1, 4], "rotation": [0, 0, 10]}
    ],
    "volumes": [
      {"tag": "checkpoint", "position": [0, 0, 5], "size": [11, 5, 2]},
      {"tag": "Hurdle", "position": [3, 0, 8], "size": [4, 2, 1.5]},
      {"tag": "Finish", "position": [30, -2, 50], "size": [11, 6, 3], "rotation": [90, 0, 0]},
      {"tag": "checkpoint", "position": [20, -2, 50], "size": [11, 5, 2], "rotation": [90, 0, 0]}
    ],
    "autopilot": {"path": [[0, 0, -4], [0, 0, 20], [0, 0, 40]], "speeds": [60, 40, 0]},
    "props": [
      {"kind": "cutscene", "position": [0, 0, 10], "size": [10, 5, 2], "camera": {"position": [8, 4, 14], "lookAt": [0, 1, 10]}},
      {"kind": "obstacle", "position": [2, 0, 3], "size": [1, 1, 1]},
      {"kind": "animated", "look": "platform", "position": [30, -3, 20], "size": [8, 1, 8], "animationSpeed": 2},
      {"kind": "fireworks", "position": [30, -2, 55]}
    ]
  })");
}

// A base for the malformed cases, which append it and spoil one field. Half the width is 6, so the
// radius of 20 passes the check that a radius of 5 fails.
json Curve() {
  return {{"kind", "curve"}, {"position", {0, 0, 40}}, {"radius", 20}, {"angle", 90}, {"width", 12}};
}

// The course alone: the Level would spawn the player's car for a mission on its first frame.
std::function<void(SceneBuild&)> CourseOnly(const std::filesystem::path& file) {
  return [file](SceneBuild& b) {
    BuildLevelScene(b, file);
    // Queued behind the steps of BuildLevelScene, so the Level object is there when Find runs. The
    // capture binds the scene itself, not b, which is only the builder's parameter.
    b.Step([&scene = b.scene] { scene.Find("Level")->GetComponent<Level>()->SetEnabled(false); });
  };
}

class LevelBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The history is shared by all tests in the process, so an old message could satisfy a later
    // HistoryContains.
    Log::ClearHistory();
  }

  std::filesystem::path Write(const std::string& text) {
    // One fixed name, so each call replaces the file before. The temporary stream is destroyed at
    // the end of its statement, which flushes and closes the file before the path is returned.
    std::filesystem::path file = dir / "level_07.json";
    std::ofstream(file) << text;
    return file;
  }
  Scene* Build(const std::filesystem::path& file) { return world.MakeScene(5, CourseOnly(file)); }

  testkit::TempDir temp;  // before the world, which uses it until it ends
  // Initialised from temp, so it must stay declared after it: members are built in declaration
  // order.
  std::filesystem::path dir = temp.path();
  testkit::World world;
};

// Needs a MeshRenderer with a mesh on the object itself. The box is axis-aligned, so it gives a
// piece's exact extent only at quarter turns; the tilted boxes are checked through their direction
// vectors instead.
Bounds WorldBounds(const GameObject* g) {
  return g->GetComponent<MeshRenderer>()->mesh->bounds().Transformed(g->WorldMatrix());
}

// The limit is on the distance between the points, not on each coordinate. A NaN in either point
// fails too, since no comparison with NaN is true.
void ExpectNear(glm::vec3 a, glm::vec3 b, const char* what) {
  EXPECT_LT(glm::length(a - b), 1e-3f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                      << b.y << ", " << b.z << ")";
}

TEST_F(LevelBuilderTest, PiecesStandOnTheirBaseWithTheThemeLook) {
  Scene* s = Build(Write(SmallLevel().dump()));
  ASSERT_TRUE(s);
  ASSERT_TRUE(Environment::current());
  EXPECT_EQ(Environment::current()->settings, LoadTheme("night").light);
  EXPECT_TRUE(s->Find("Level")->GetComponent<Level>()->headlights);

  // The number is the piece's index in the file across all kinds, which is why the box after
  // box_00 and ramp_01 is box_02.
  GameObject* slab = s->Find("Track/box_00");
  ASSERT_TRUE(slab);
  Bounds b = WorldBounds(slab);
  // A position is the middle of the base: y -1 with height 1 gives -1 to 0, and x 0 with width 10
  // gives -5 to 5.
  ExpectNear(b.min, {-5, -1, -10}, "slab min");
  ExpectNear(b.max, {5, 0, 10}, "slab max");
  EXPECT_EQ(slab->GetComponent<MeshRenderer>()->pattern, "grid");

  // Kerbs lie on the top face at the named edges, and the front one stops short of the side one.
  Bounds left = WorldBounds(slab->Find("kerb_left"));
  ExpectNear(left.min, {-5, 0, -10}, "left kerb min");
  // A kerb is 0.8 wide: from the slab's edge at -5 to -4.2, the x at which the front kerb must
  // begin.
  EXPECT_NEAR(left.max.x, -4.2f, 1e-3f);
  Bounds front = WorldBounds(slab->Find("kerb_front"));
  EXPECT_NEAR(front.max.z, 10.f, 1e-3f);
  EXPECT_NEAR(front.min.x, -4.2f, 1e-3f);
  EXPECT_EQ(slab->Find("kerb_front")->GetComponent<MeshRenderer>()->pattern, "kerb");
  EXPECT_FALSE(slab->Find("kerb_right"));

  // The ramp rises along +Z from its base to its height.
  GameObject* ramp = s->Find("Track/ramp_01");
  EXPECT_EQ(ramp->GetComponent<MeshRenderer>()->pattern, "stripes");
  ExpectNear(WorldBounds(ramp).max, {5, 2, 18}, "ramp max");

  // Yaw 90 turns the piece's length (z) onto world x; the colour is the file's.
  GameObject* turned = s->Find("Track/box_02");
  // Size [10, 1, 40] at x 30, z 50: the length 40 gives x 10 to 50, the width 10 gives z 45 to 55.
  ExpectNear(WorldBounds(turned).min, {10, -3, 45}, "turned min");
  ExpectNear(WorldBounds(turned).max, {50, -2, 55}, "turned max");
  EXPECT_NEAR(turned->GetComponent<MeshRenderer>()->color.b, 0x30 / 255.f, 1e-4f);

  // Pitch lifts the front, roll the right side.
  EXPECT_NEAR(s->Find("Track/box_05")->forward().y, std::sin(glm::radians(10.f)), 1e-4f);
  // Rotations are [yaw, pitch, roll] in degrees, so [0, 0, 10] is pure roll and raises the right
  // side by sin 10°, about 0.174.
  EXPECT_NEAR(s->Find("Track/box_06")->right().y, std::sin(glm::radians(10.f)), 1e-4f);

  // A cylinder's first side is its diameter: 6 gives radius 3, so x reaches -20 + 3 = -17 and z 10
  // + 3 = 13.
  ExpectNear(WorldBounds(s->Find("Track/cylinder_03")).max, {-17, 0, 13}, "cylinder max");
  EXPECT_EQ(s->Find("Track/plane_04")->GetComponent<MeshRenderer>()->pattern, "checker");
}

// The wheels find the track by raycasts, so the track must be solid exactly where it is drawn,
// and volumes must not be.
TEST_F(LevelBuilderTest, TheTrackIsSolidWhereItIsDrawn) {
  PhysicsSystem::Get();
  ASSERT_TRUE(Build(Write(SmallLevel().dump())));
  world.Frames(2);
  struct Case {
    glm::vec2 xz;
    float surface;  // NAN: nothing solid below
    const char* what;
  } cases[] = {
      {{0, 0}, 0.f, "slab"},
      {{0, 5}, 0.f, "slab under the plane marking and the checkpoint"},
      {{0, 14}, 1.f, "ramp halfway up"},
      {{0, 17.5f}, 1.875f, "ramp near its lip"},
      {{3, 8}, 0.f, "slab under the hurdle"},
      {{30, 50}, -2.f, "yawed slab under the finish"},
      {{-20, 10}, 0.f, "cylinder top"},
      {{-20, 12.5f}, 0.f, "cylinder near its rim"},
      {{0, 30}, NAN, "gap: only the void, a trigger"},
  };
  // The ramp rows follow from a rise of 2 over z 10 to 18: at 14 half of it, 1, and at 17.5 it is
  // 2 × 7.5 / 8 = 1.875.
  for (const auto& c : cases) {
    RaycastHit hit;
    // Starts at y 20 and reaches down to -180, far below the void's top, so the miss over the gap
    // shows that a plain ray passes through triggers.
    bool found = Physics::Raycast({c.xz.x, 20.f, c.xz.y}, {0, -1, 0}, 200.f, hit);
    if (std::isnan(c.surface)) {
      EXPECT_FALSE(found) << c.what;
    } else {
      ASSERT_TRUE(found) << c.what;
      EXPECT_NEAR(hit.point.y, c.surface, 0.02f) << c.what;
    }
  }
}

// Records the tags of the volumes it enters, as the car's trigger handling would see them.
struct TagProbe : Component {
  // Keeps the order and every repeat, so the exact comparisons below also fail on a volume that is
  // entered twice or on an extra one.
  std::vector<std::string> met;
  void OnTriggerEnter(GameObject& other) override { met.push_back(other.tag); }
};

TEST_F(LevelBuilderTest, VolumesAreTriggersThatNameThemselvesByTag) {
  PhysicsSystem::Get();
  ASSERT_TRUE(Build(Write(SmallLevel().dump())));
  // Makes a ball of radius 0.3 that falls under physics from the given point. The returned probe
  // belongs to the ball, so it is only good while the ball lives.
  auto drop = [](glm::vec3 at) {
    GameObject* ball = GameObject::Create("ball");
    ball->localPosition = at;
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>()->radius = 0.3f;
    return ball->AddComponent<TagProbe>();
  };
  TagProbe* onHurdle = drop({3, 4, 8});
  // Past the ramp's end at z 18 no piece lies below x 0, z 30, so the ball falls through to the
  // void.
  TagProbe* intoGap = drop({0, 4, 30});
  TagProbe* throughGate = drop({0, 4, 5});
  world.Seconds(3);
  EXPECT_EQ(onHurdle->met, std::vector<std::string>{"Hurdle"});
  EXPECT_EQ(intoGap->met, std::vector<std::string>{"Respawner"});
  EXPECT_EQ(throughGate->met, std::vector<std::string>{"checkpoint"});
}

TEST_F(LevelBuilderTest, VolumesCarryTheirTagOnTheObjectThatHoldsTheirLook) {
  Scene* s = Build(Write(SmallLevel().dump()));
  ASSERT_TRUE(s);
  // Unlike pieces, volumes are counted per tag: this is the second checkpoint though it is
  // volumes[3], and the first hurdle is Hurdle_0 though it is volumes[1].
  GameObject* gate = s->Find("Volumes/checkpoint_1");
  ASSERT_TRUE(gate);
  EXPECT_EQ(gate->tag, "checkpoint");
  // The gate's own transform is the respawn point: on the track, facing along it.
  ExpectNear(gate->position(), {20, -2, 50}, "gate position");
  ExpectNear(gate->forward(), {1, 0, 0}, "gate forward");
  ASSERT_TRUE(gate->GetComponent<MeshRenderer>());
  EXPECT_TRUE(gate->GetComponent<MeshRenderer>()->unlit);

  GameObject* hurdle = s->Find("Volumes/Hurdle_0");
  EXPECT_EQ(hurdle->tag, "Hurdle");
  EXPECT_EQ(hurdle->Find("block")->GetComponent<MeshRenderer>()->pattern, "stripes");
  // The hurdle is 2 high from y 0, so a top above 1.9 puts the spike tips close to the volume's
  // own height.
  EXPECT_GT(WorldBounds(hurdle->Find("spikes")).max.y, 1.9f) << "spikes crown the block";

  GameObject* finish = s->Find("Volumes/Finish");
  EXPECT_EQ(finish->tag, "Finish");
  EXPECT_EQ(finish->GetComponent<MeshRenderer>()->pattern, "checker");
}

// The chase camera's look: hurdles and the arch's posts block it, gates and the open middle
// of the arch do not.
TEST_F(LevelBuilderTest, HurdlesAndTheFinishArchBlockTheCamera) {
  PhysicsSystem::Get();
  ASSERT_TRUE(Build(Write(SmallLevel().dump())));
  world.Frames(2);
  struct Case {
    glm::vec3 from, to;
    const char* hits;  // nullptr: a clear view
    float at;          // how far along the hit lies
  } cases[] = {
      {{3, 1, 0}, {3, 1, 9}, "Hurdle_0", 7.25f},   // through the first gate, into the hurdle
      {{24, -1, 50}, {36, -1, 50}, nullptr, 0.f},  // under the arch, through the second gate
      {{24, -1, 54.9f}, {36, -1, 54.9f}, "post", 5.4f},
      {{24, -1, 45.1f}, {36, -1, 45.1f}, "post", 5.4f},
      {{30, 6, 50}, {30, -1, 50}, "bar", 2.f},
  };
  // The distances come from the file. The hurdle is 1.5 deep around z 8, so its near face is at
  // 7.25. The arch is 6 high from y -2, so from y 6 its top at 4 is 2 away. It is 11 wide around z
  // 50, from 44.5 to 55.5, so rays at 45.1 and 54.9 run 0.6 inside its ends, where the posts
  // stand.
  for (const auto& c : cases) {
    RaycastHit hit;
    glm::vec3 d = c.to - c.from;
    // The last mask makes the ray stop at colliders on the camera-blocker layer. The plain ray of
    // the track test goes through the same hurdle and finds the slab. The direction d isn't of
    // unit length, so the reach is passed separately.
    bool found = Physics::Raycast(c.from, d, glm::length(d), hit, kAllLayers, 1 << kCameraBlockerLayer);
    if (!c.hits) {
      EXPECT_FALSE(found) << "hit " << (found ? hit.gameObject->name : "");
      continue;
    }
    ASSERT_TRUE(found) << c.hits;
    EXPECT_NE(hit.gameObject->name.find(c.hits), std::string::npos) << hit.gameObject->name;
    EXPECT_NEAR(hit.distance, c.at, 0.05f) << c.hits;
  }
}

TEST_F(LevelBuilderTest, TheVoidLiesUnderTheWholeCourse) {
  Scene* s = Build(Write(SmallLevel().dump()));
  ASSERT_TRUE(s);
  GameObject* v = s->Find("Volumes/void");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->tag, "Respawner");
  // The course spans x -23..50, y -3..2, z -10..55 (the cylinder and the turned slab are the ends).
  glm::vec3 top = v->position();
  // The void's position lies 60 below its top face, so the top must fall between -12 and -3, the y
  // of the lowest base.
  EXPECT_LT(top.y + 60.f, -3.f) << "the void's top is below the lowest piece";
  EXPECT_GT(top.y + 60.f, -12.f) << "and not so far that a fall takes long";
  EXPECT_NEAR(top.x, (-23.f + 50.f) / 2.f, 1e-3f);
  EXPECT_NEAR(top.z, (-10.f + 55.f) / 2.f, 1e-3f);
}

TEST_F(LevelBuilderTest, TheLevelObjectCarriesTheFileValues) {
  Scene* s = Build(Write(SmallLevel().dump()));
  ASSERT_TRUE(s);
  auto* level = s->Find("Level")->GetComponent<Level>();
  ASSERT_TRUE(level);
  EXPECT_EQ(level->LevelReward, 1500);
  EXPECT_EQ(level->LevelTime, 40);
  ASSERT_TRUE(level->SpawnPoint && level->FinishPoint);
  EXPECT_EQ(level->SpawnPoint->name, "SpawnPoint");
  ExpectNear(level->SpawnPoint->position(), {0, 0, -4}, "spawn");
  ExpectNear(level->FinishPoint->position(), {0, 0, 40}, "finish point");
  ASSERT_EQ(level->autopilotPath.size(), 3u);
  EXPECT_EQ(level->autopilotSpeeds, (std::vector<float>{60, 40, 0}));
}

// The props: the cut-scene's camera placed and hidden, the crate a body with its quiet hit
// sound, the platform a kinematic body moved in the fixed step at its speed, the fireworks hidden.
TEST_F(LevelBuilderTest, PropsAreBuiltWhereAndAsTheFileSays) {
  PhysicsSystem::Get();
  Scene* s = Build(Write(SmallLevel().dump()));
  ASSERT_TRUE(s);
  GameObject* cut = s->Find("Props/cutscene_0");
  ASSERT_TRUE(cut && cut->GetComponent<CutScene>() && cut->GetComponent<BoxCollider>()->isTrigger);
  GameObject* cam = cut->GetComponent<CutScene>()->CutSceneCamera;
  EXPECT_EQ(cam->name, "CutSceneCamera");
  EXPECT_FALSE(cam->activeSelf());
  ExpectNear(cam->position(), {8, 4, 14}, "cut-scene camera");
  // Target minus camera: (0, 1, 10) - (8, 4, 14) = (-8, -3, -4), made unit length.
  ExpectNear(cam->forward(), glm::normalize(glm::vec3(-8, -3, -4)), "it looks at its target");

  GameObject* crate = s->Find("Props/obstacle_0");
  ASSERT_TRUE(crate && crate->GetComponent<ObstacleSound>());
  // Not kinematic, so gravity and collisions move the crate; the platform below must be the
  // reverse, a body moved by its animation.
  EXPECT_FALSE(crate->GetComponent<Rigidbody>()->isKinematic());
  EXPECT_FALSE(crate->GetComponent<AudioSource>()->isPlaying());

  GameObject* platform = s->Find("Props/platform_0");
  ASSERT_TRUE(platform);
  EXPECT_TRUE(platform->GetComponent<Rigidbody>()->isKinematic());
  auto* animator = platform->GetComponent<Animator>();
  // 60 frames make a second, so after the first frame one second passes, which at animationSpeed 2
  // brings stateTime to 2.
  world.Frames(61);  // the first frame starts it, then a second
  EXPECT_FLOAT_EQ(animator->GetFloat("animationSpeed"), 2.f);
  EXPECT_EQ(animator->currentState(), "Moving");
  EXPECT_NEAR(animator->stateTime(), 2.f, 0.05f) << "a second at twice the speed";
  // Its place in the file is z 20; more than half a metre of travel shows the body follows the
  // animation.
  EXPECT_GT(platform->position().z, 20.5f) << "it has moved off its place";

  GameObject* fireworks = s->Find("Props/Fireworks");
  ASSERT_TRUE(fireworks);
  EXPECT_EQ(FireworksScript::instance.get(), fireworks->GetComponent<FireworksScript>());
  EXPECT_FALSE(fireworks->GetComponent<FireworksScript>()->fireworksObj->activeSelf());
}

TEST_F(LevelBuilderTest, ALongCourseLoadsOverSeveralFrames) {
  json level = SmallLevel();
  // Brings the course to 207 pieces, numbered 00 to 206, so box_204 exists only if building got
  // nearly to the end of the list.
  for (int i = 0; i < 200; ++i)
    level["pieces"].push_back({{"kind", "box"}, {"position", {0, -1, 20 + 10 * i}}, {"size", {10, 1, 10}}});
  std::filesystem::path file = Write(level.dump());
  // Registers and loads by hand, because Build returns only after the load, while this test has to
  // look at it half-way.
  SceneLoader::Register(5, {"long", CourseOnly(file)});
  SceneOp op = SceneLoader::LoadSceneAsync(5);
  world.Frames(1);
  // Not done yet but with some progress: the work is split over frames. A load that did it all in
  // one frame would fail here.
  EXPECT_FALSE(op->isDone());
  EXPECT_GT(op->progress(), 0.f);
  ASSERT_TRUE(world.Until([&] { return op->isDone(); }, 100));
  EXPECT_FALSE(op->failed());
  EXPECT_TRUE(SceneLoader::GetSceneByBuildIndex(5)->Find("Track/box_204"));
}

// The biggest course a level may ask for still loads, and a hurdle of the largest size gets a
// bounded crown of spikes.
TEST_F(LevelBuilderTest, TheLargestLevelAllowedLoads) {
  json level = SmallLevel();
  // Emptied first, so that the loop brings the count to exactly 100000; one more fails, as the
  // malformed cases show.
  level["pieces"] = json::array();
  // 300 planes a row: the last, number 99999, lies at x 99, z 333.
  for (int i = 0; i < 100000; ++i)
    level["pieces"].push_back({{"kind", "plane"}, {"position", {i % 300, 0, i / 300}}, {"size", {1, 0, 1}}});
  level["volumes"][1]["size"] = {2000, 2, 2000};
  Scene* scene = Build(Write(level.dump()));
  ASSERT_TRUE(scene);
  EXPECT_TRUE(scene->Find("Track/plane_99999"));
  auto spikes = scene->Find("Volumes/Hurdle_0/spikes")->GetComponent<MeshRenderer>()->mesh;
  // The bound is 49,152 vertices, whatever the hurdle's size; on 2000 by 2000 m, one spike per
  // square metre would already mean 4,000,000 spikes.
  EXPECT_LE(spikes->positions.size(), 64u * 64u * 12u);
}

// The theme is read with its level: a broken theme fails the level's load, naming the theme's field.
TEST_F(LevelBuilderTest, ABrokenThemeFailsItsLevelsLoadNamingItsField) {
  // Starts from the game's own theme and changes fog.end alone, so the message must be about that
  // field.
  json theme = json::parse(std::ifstream(ResourceStore::ContentDir() / "themes" / "night.json"));
  theme["fog"]["end"] = 50;
  testkit::TempDir content;
  std::filesystem::create_directories(content / "themes");
  std::ofstream(content / "themes" / "night.json") << theme.dump();
  // A copy and not a reference, so it still holds the old folder after SetContentDir.
  const std::filesystem::path before = ResourceStore::ContentDir();
  ResourceStore::SetContentDir(content.path());
  Scene* s = Build(Write(SmallLevel().dump()));
  // Put back before the checks: the folder is a global setting, and later tests would look for
  // their themes in the temporary one.
  ResourceStore::SetContentDir(before);
  EXPECT_FALSE(s);
  EXPECT_TRUE(Log::HistoryContains((content / "themes" / "night.json").string() + ": field 'fog.end': must be above"));
}

TEST_F(LevelBuilderTest, MalformedFilesFailTheLoadNamingTheField) {
  struct Case {
    std::function<void(json&)> change;
    // Only the start of the expected text after the file name; "every side must be at most" is
    // enough for the message that goes on with 2000 m.
    std::string message;
  } cases[] = {
      {[](json& j) { j.erase("LevelTime"); }, "field 'LevelTime': missing"},
      {[](json& j) { j["LevelTime"] = 0; }, "field 'LevelTime': must be above 0"},
      {[](json& j) { j["LevelReward"] = -5; }, "field 'LevelReward': must be 0 or more"},
      {[](json& j) { j["theme"] = "noon"; }, "field 'theme': unknown theme \"noon\" (known: \"dawn\", \"day\", \"dusk\", \"night\")"},
      {[](json& j) { j["SpawnPoint"]["position"] = {0, 0}; }, "field 'SpawnPoint.position': expected [x, y, z]"},
      {[](json& j) { j["SpawnPoint"]["heading"] = 3; }, "field 'SpawnPoint.heading': unknown field"},
      {[](json& j) { j["pieces"][1]["kind"] = "spiral"; }, "field 'pieces[1].kind': unknown kind \"spiral\""},
      {[](json& j) { j["pieces"][0]["size"] = {10, 0, 20}; }, "field 'pieces[0].size': every side must be above 0"},
      {[](json& j) { j["pieces"][3]["size"] = {6, 2, 5}; }, "field 'pieces[3].size': a cylinder is [diameter"},
      {[](json& j) { j["pieces"][4]["size"] = {4, 1, 4}; }, "field 'pieces[4].size': a plane is [x, 0, z]"},
      {[](json& j) { j["pieces"][2]["colour"] = "#12345"; }, "field 'pieces[2].colour': expected \"#RRGGBB\""},
      {[](json& j) { j["pieces"][2]["colour"] = "#12345G"; }, "field 'pieces[2].colour': expected \"#RRGGBB\""},
      {[](json& j) { j["pieces"][2]["color"] = "#123456"; }, "field 'pieces[2].color': unknown field"},
      {[](json& j) { j["pieces"][0]["pattern"] = "zebra"; }, "field 'pieces[0].pattern': unknown pattern \"zebra\""},
      {[](json& j) { j["pieces"][0]["kerbs"] = {"left", "top"}; }, "field 'pieces[0].kerbs[1]': unknown side \"top\""},
      {[](json& j) { j["pieces"][1]["kerbs"] = {"left"}; }, "field 'pieces[1].kerbs': a ramp has no such field"},
      // Shaped road: its own fields, each checked.
      {[](json& j) { j["pieces"][7] = Curve(); j["pieces"][7]["size"] = {1, 1, 1}; },
       "field 'pieces[7].size': a curve has no such field (its fields: \"kind\", \"position\""},
      {[](json& j) { j["pieces"][7] = Curve(); j["pieces"][7].erase("radius"); }, "field 'pieces[7].radius': missing"},
      {[](json& j) { j["pieces"][7] = Curve(); j["pieces"][7]["radius"] = 5; },
       "field 'pieces[7].radius': must be more than half the width"},
      {[](json& j) { j["pieces"][7] = Curve(); j["pieces"][7]["angle"] = 0; }, "field 'pieces[7].angle': must be within 360"},
      {[](json& j) { j["pieces"][7] = Curve(); j["pieces"][7]["angle"] = -400; }, "field 'pieces[7].angle': must be within 360"},
      {[](json& j) { j["pieces"][7] = Curve(); j["pieces"][7]["bank"] = 90; }, "field 'pieces[7].bank': must be 0 to 85"},
      {[](json& j) { j["pieces"][7] = Curve(); j["pieces"][7]["width"] = -2; }, "field 'pieces[7].width': must be above 0"},
      {[](json& j) { j["pieces"][7] = Curve(); j["pieces"][7]["rise"] = 1e6; }, "field 'pieces[7].rise': must be within 2000"},
      {[](json& j) { j["pieces"][7] = Curve(); j["pieces"][7]["rails"] = {"left", "front"}; },
       "field 'pieces[7].rails[1]': unknown side \"front\" (known: \"left\", \"right\")"},
      {[](json& j) { j["pieces"][7] = Curve(); j["pieces"][7]["kerbs"] = {"back"}; }, "field 'pieces[7].kerbs[0]': unknown side"},
      {[](json& j) { j["pieces"][7] = {{"kind", "loop"}, {"position", {0, 0, 0}}, {"radius", 9}, {"width", 10}}; },
       "field 'pieces[7].radius': must be at least 10 m"},
      {[](json& j) { j["pieces"][7] = {{"kind", "loop"}, {"position", {0, 0, 0}}, {"radius", 10}, {"width", 13}}; },
       "field 'pieces[7].width': must be at most 1.2 × the radius, 12 m"},
      {[](json& j) { j["pieces"][7] = {{"kind", "kicker"}, {"position", {0, 0, 0}}, {"radius", 8}, {"width", 10}, {"angle", 100}}; },
       "field 'pieces[7].angle': must be above 0 and at most 90"},
      {[](json& j) { j["pieces"][7] = {{"kind", "slope"}, {"position", {0, 0, 0}}, {"width", 10}, {"rise", 2}}; },
       "field 'pieces[7].length': missing"},
      {[](json& j) { j["pieces"][0]["rails"] = {"front"}; }, "field 'pieces[0].rails[0]': unknown side \"front\""},
      {[](json& j) { j["pieces"] = json(std::vector<json>(1001, Curve())); },
       "field 'pieces': at most 1000 curves, loops, kickers and slopes, found 1001"},
      {[](json& j) { j["pieces"] = json::array(); }, "field 'pieces': a level needs at least one piece"},
      {[](json& j) { j["volumes"][1]["tag"] = "hurdle"; }, "field 'volumes[1].tag': unknown tag \"hurdle\""},
      {[](json& j) { j["volumes"][2]["tag"] = "Hurdle"; }, "field 'volumes': a level needs exactly one \"Finish\""},
      {[](json& j) { j["volumes"][0]["size"] = {11, -5, 2}; }, "field 'volumes[0].size': every side must be above 0"},
      {[](json& j) { j["autopilot"]["speeds"] = {60, 0}; }, "field 'autopilot.speeds': needs one speed per path point"},
      {[](json& j) { j["autopilot"]["speeds"][1] = 0; }, "field 'autopilot.speeds[1]': must be above 0"},
      {[](json& j) { j["autopilot"]["speeds"][2] = 30; }, "field 'autopilot.speeds[2]': the car stops at the last"},
      {[](json& j) { j["autopilot"]["path"] = {{0, 0, 0}}; }, "field 'autopilot.path': needs at least two points"},
      {[](json& j) { j["props"] = 3; }, "field 'props': expected an array"},
      // Hostile sizes and counts fail before anything is made.
      {[](json& j) { j["volumes"][1]["size"] = {100000, 2, 100000}; },
       "field 'volumes[1].size': every side must be at most 2000 m"},
      {[](json& j) { j["pieces"][0]["size"] = {10, 1, 1e5}; }, "field 'pieces[0].size': every side must be at most"},
      {[](json& j) { j["pieces"][1]["position"] = {0, 0, 1e6}; },
       "field 'pieces[1].position': must lie within 50000 m of the origin"},
      {[](json& j) { j["SpawnPoint"]["yaw"] = 1e30; }, "field 'SpawnPoint.yaw': must be within 3600 degrees"},
      {[](json& j) { j["pieces"][2]["rotation"] = {1e30, 0, 0}; }, "field 'pieces[2].rotation': every angle"},
      {[](json& j) { j["autopilot"]["path"][1] = {0, 0, 1e9}; }, "field 'autopilot.path[1]': must lie within"},
      {[](json& j) { j["pieces"][0]["kerbs"] = json(std::vector<std::string>(5, "left")); },
       "field 'pieces[0].kerbs': at most 4 entries, found 5"},
      {[](json& j) { j["volumes"] = json(std::vector<json>(10001, j["volumes"][0])); },
       "field 'volumes': at most 10000 entries, found 10001"},
      {[](json& j) { j["pieces"] = json(std::vector<json>(100001, j["pieces"][0])); },
       "field 'pieces': at most 100000 entries, found 100001"},
      {[](json& j) { j["props"][0]["kind"] = "ramp"; }, "field 'props[0].kind': unknown kind \"ramp\""},
      {[](json& j) { j["props"][0].erase("camera"); }, "field 'props[0].camera': missing"},
      {[](json& j) { j["props"][0]["camera"]["lookAt"] = {8, 4, 14}; },
       "field 'props[0].camera.lookAt': must be away from the camera's position"},
      {[](json& j) { j["props"][0]["camera"]["fov"] = 40; }, "field 'props[0].camera.fov': unknown field"},
      {[](json& j) { j["props"][1]["mass"] = 0; }, "field 'props[1].mass': must be above 0 kg"},
      {[](json& j) { j["props"][1]["sound"] = "boing"; }, "field 'props[1].sound': no sound named \"boing\""},
      {[](json& j) { j["props"][1]["trigger"] = "start"; }, "field 'props[1].trigger': unknown field"},
      {[](json& j) { j["props"][2]["look"] = "seesaw"; }, "field 'props[2].look': unknown look \"seesaw\""},
      {[](json& j) { j["props"][2]["anim"] = "prop_nothing"; }, "field 'props[2].anim': no animation \"prop_nothing\""},
      {[](json& j) { j["props"][2]["anim"] = "star_pop"; },
       "field 'props[2].anim': \"star_pop\" must have \"updateMode\": \"animatePhysics\""},
      {[](json& j) { j["props"][2]["trigger"] = "go"; },
       "field 'props[2].trigger': \"go\" is not a trigger of \"prop_platform\" (known: \"start\")"},
      {[](json& j) { j["props"][2]["animationSpeed"] = 0; }, "field 'props[2].animationSpeed': must be above 0"},
      {[](json& j) { j["props"][2]["size"] = {8, 0, 8}; }, "field 'props[2].size': every side must be above 0"},
      {[](json& j) { j["props"][2]["zone"] = {{"position", {0, 0, 5}}, {"size", {8, 0, 2}}}; },
       "field 'props[2].zone.size': every side must be above 0"},
      {[](json& j) { j["props"][2]["zone"] = {{"position", {0, 0, 5}}, {"size", {8, 4, 2}}, {"tag", "Finish"}}; },
       "field 'props[2].zone.tag': unknown field"},
      {[](json& j) { j["props"].push_back(j["props"][3]); }, "field 'props': a level has at most one \"fireworks\""},
  };
  for (const auto& c : cases) {
    // A new copy per case, so changes don't add up and the message can come from this change
    // alone.
    json j = SmallLevel();
    c.change(j);
    std::filesystem::path file = Write(j.dump());
    // The cases share one file name, and some expect the same text: angle 0 and angle -400 both
    // give "must be within 360", so the second would pass on the first one's line.
    Log::ClearHistory();
    EXPECT_FALSE(Build(file)) << c.message;
    EXPECT_TRUE(Log::HistoryContains(file.string() + ": " + c.message)) << c.message;
  }
  // Cut off after the first field, so parsing fails before any field is checked and the message
  // names none.
  std::filesystem::path broken = Write("{\"name\": \"Test\",");
  EXPECT_FALSE(Build(broken));
  EXPECT_TRUE(Log::HistoryContains(broken.string() + ": invalid JSON"));
}

}  // namespace
}  // namespace sc
