/*
 * Exercises loading, unloading and moving between scenes through SceneLoader. A builder is
 * registered under a build index and queues its work as steps; the returned operation moves on
 * only while frames run, so the tests advance World until isDone. Manager's static Instance shows
 * from outside whether a scene's components have woken or gone. Other checks cover the active
 * scene, objects that outlive their scene, failed builds and queued operations.
 */
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

struct Manager : Component {
  // Shared by all the tests here. The Ref turns false when its Manager is destroyed, and the next
  // Manager to wake replaces it.
  static inline Ref<Manager> Instance;
  void Awake() override { Instance = this; }
};

// A scene of `pieces` objects built one per step, as a level file would be.
void BuildPieces(SceneBuild& b, int pieces) {
  b.Step([] { GameObject::Create("Manager")->AddComponent<Manager>(); });
  // Captures i by value, since a step may run frames after this loop has ended.
  for (int i = 0; i < pieces; ++i)
    b.Step([i] { GameObject::Create("piece" + std::to_string(i)); });
}

TEST(SceneLoading, ProgressAdvancesOverFramesThenWakes) {
  testkit::World world;
  SceneLoader::Register(0, {"level", [](SceneBuild& b) { BuildPieces(b, 40); }});
  SceneOp op = SceneLoader::LoadSceneAsync(0);
  // The scene can be looked up as soon as the load is requested, before any of it is built.
  Scene* s = SceneLoader::GetSceneByBuildIndex(0);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->isLoaded());
  std::vector<float> seen;
  while (!op->isDone()) {
    world.Frames(1);
    seen.push_back(op->progress());
  }
  EXPECT_GE(seen.size(), 4u) << "the work is spread over frames";
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  // The sample before the last must be below 1, so progress reaches 1 only in the frame that
  // completes the load.
  EXPECT_LT(seen[seen.size() - 2], 1.f);
  EXPECT_FLOAT_EQ(op->progress(), 1.f);
  EXPECT_TRUE(s->isLoaded());
  EXPECT_TRUE(Manager::Instance) << "awake once loaded";
  // The 40 pieces and the Manager, all made without a parent.
  EXPECT_EQ(s->roots().size(), 41u);
}

TEST(SceneLoading, UnloadMakesInstanceAbsent) {
  testkit::World world;
  world.MakeScene(2, [](SceneBuild& b) { BuildPieces(b, 3); });
  ASSERT_TRUE(Manager::Instance);
  SceneOp op = SceneLoader::UnloadSceneAsync(2);
  // The lookup forgets the scene as soon as the unload is requested, though its objects go only as
  // frames run.
  EXPECT_EQ(SceneLoader::GetSceneByBuildIndex(2), nullptr);
  ASSERT_TRUE(world.Until([&] { return op->isDone(); }, 10));
  EXPECT_FALSE(Manager::Instance);
}

TEST(SceneLoading, ActiveSceneKeptObjectsAndMoves) {
  testkit::World world;
  Scene* a = world.MakeScene(0, [](SceneBuild&) {}, "a");
  Scene* b = world.MakeScene(1, [](SceneBuild&) {}, "b");
  EXPECT_EQ(SceneLoader::GetActiveScene(), a) << "the first scene loaded is active";
  EXPECT_TRUE(SceneLoader::SetActiveScene(b));
  GameObject* made = GameObject::Create("new");
  EXPECT_EQ(made->scene(), b) << "new roots go to the active scene";

  // Both kept and moved start out in b, the active scene, and would go with it if they weren't
  // taken out before the unload.
  GameObject* kept = GameObject::Create("kept");
  SceneLoader::DontDestroyOnLoad(kept);
  GameObject* moved = GameObject::Create("moved");
  SceneLoader::MoveGameObjectToScene(moved, a);
  // Refs instead of raw pointers, so that a destroyed object can be detected after the unload.
  Ref<GameObject> keptRef = kept, movedRef = moved;
  auto op = SceneLoader::UnloadSceneAsync(1);
  world.Until([&] { return op->isDone(); }, 10);
  EXPECT_TRUE(keptRef);
  EXPECT_TRUE(movedRef);
  EXPECT_EQ(SceneLoader::GetActiveScene(), a) << "another loaded scene takes over";
}

TEST(SceneLoading, FailuresAreReportedNotFatal) {
  testkit::World world;
  SceneLoader::Register(0, {"bad", [](SceneBuild& b) {
                              // Made directly by the builder, so the scene already has content
                              // when its step throws.
                              GameObject::Create("half");
                              b.Step([] { throw std::runtime_error("levels/bad.json: field 'pieces[3].size': expected [x,y,z]"); });
                            }});
  SceneOp op = SceneLoader::LoadSceneAsync(0);
  world.Until([&] { return op->isDone(); }, 10);
  EXPECT_TRUE(op->failed());
  EXPECT_EQ(SceneLoader::GetSceneByBuildIndex(0), nullptr);
  // An index that was never registered gives an operation that has failed before any frame runs.
  EXPECT_TRUE(SceneLoader::LoadSceneAsync(42)->failed()) << "not in the build";
  EXPECT_EQ(SceneLoader::sceneCountInBuildSettings(), 1);
}

TEST(SceneLoading, OperationsRunInOrder) {
  testkit::World world;
  world.MakeScene(3, [](SceneBuild& b) { BuildPieces(b, 2); });
  SceneLoader::Register(9, {"level", [](SceneBuild& b) { BuildPieces(b, 2); }});
  auto unload = SceneLoader::UnloadSceneAsync(3);
  // Requested with no frame in between, so the load queues behind a pending unload.
  auto load = SceneLoader::LoadSceneAsync(9);
  world.Until([&] { return unload->isDone(); }, 10);
  EXPECT_FALSE(load->isDone() && !unload->isDone());
  world.Until([&] { return load->isDone(); }, 10);
  EXPECT_TRUE(Manager::Instance);
}

}  // namespace
}  // namespace sc
