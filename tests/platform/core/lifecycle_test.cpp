/*
 * Drives components through frames and checks which lifecycle callbacks run, and in what order.
 * Probe appends "id.Callback" to the shared gLog, the tests advance frames through the fixture's
 * World, and the whole log is compared, so an extra callback fails a test as surely as a missing
 * one. Clearing the log between phases limits each comparison to what happened since. The fixed
 * step is set per test: at 1/60 s it matches the frame, at 1 s it stays out of the few frames run.
 * Later tests cover references, lookup, templates and reparenting.
 */
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sc {
namespace {

// Global, so it outlives each test's world; SetUp empties it so that one test's entries can't
// reach the next.
std::vector<std::string> gLog;

struct Probe : Component {
  std::string id;
  explicit Probe(std::string i) : id(std::move(i)) {}
  void Awake() override { gLog.push_back(id + ".Awake"); }
  void OnEnable() override { gLog.push_back(id + ".OnEnable"); }
  void Start() override { gLog.push_back(id + ".Start"); }
  void FixedUpdate() override { gLog.push_back(id + ".FixedUpdate"); }
  void Update() override { gLog.push_back(id + ".Update"); }
  void LateUpdate() override { gLog.push_back(id + ".LateUpdate"); }
  void OnDisable() override { gLog.push_back(id + ".OnDisable"); }
  void OnDestroy() override { gLog.push_back(id + ".OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
  testkit::World world{1.0 / 60.0};
};

TEST_F(LifecycleTest, FirstFrameOrder) {
  Time::SetFixedDeltaTime(1.f / 60.f);
  GameObject* g = GameObject::Create("a");
  g->AddComponent<Probe>("a");
  // Both callbacks run inside AddComponent, before any frame. Start waits for the first frame.
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  gLog.clear();
  world.Frames(1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  gLog.clear();
  Destroy(g);
  EXPECT_TRUE(gLog.empty()) << "destroy waits for the end of the frame";
  world.Frames(1);
  // The doomed object still gets this frame's callbacks. Start is missing because it already ran
  // in the frame before.
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

// Made in one object's Update: wakes at once, starts next frame; destroyed mid-frame: still
// gets the rest of this frame, then goes.
struct Spawner : Component {
  Ref<GameObject> made;
  // Counts Update calls: the first creates the child, the second destroys it, later ones do
  // nothing.
  int frame = 0;
  void Update() override {
    ++frame;
    if (frame == 1) {
      made = GameObject::Create("child");
      made->AddComponent<Probe>("c");
    } else if (frame == 2) {
      Destroy(made.get());
    }
  }
};

TEST_F(LifecycleTest, CreatedAndDestroyedDuringFrame) {
  Time::SetFixedDeltaTime(1.f);  // keep fixed steps out of this log
  GameObject::Create("s")->AddComponent<Spawner>();
  world.Frames(1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"c.Awake", "c.OnEnable"})) << "no frame callbacks before Start";
  gLog.clear();
  world.Frames(1);
  // The two frames add up to about 0.033 s, well short of the 1 s fixed step, hence no
  // c.FixedUpdate.
  EXPECT_EQ(gLog, (std::vector<std::string>{"c.Start", "c.Update", "c.LateUpdate", "c.OnDisable", "c.OnDestroy"}));
}

TEST_F(LifecycleTest, ActivationFollowsHierarchy) {
  Time::SetFixedDeltaTime(1.f);
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c", parent);
  parent->SetActive(false);
  child->AddComponent<Probe>("c");
  EXPECT_TRUE(gLog.empty()) << "no Awake while the parent is inactive";
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());

  // The Awake held back above runs inside this call; no frame is needed.
  parent->SetActive(true);
  EXPECT_EQ(gLog, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  gLog.clear();

  child->SetActive(false);
  // Switching the parent off and on adds nothing to the log, because the child's own flag is
  // already off.
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(gLog, (std::vector<std::string>{"c.OnDisable"})) << "an inactive child stays inactive";
  gLog.clear();
  child->SetActive(true);
  EXPECT_EQ(gLog, (std::vector<std::string>{"c.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButGetsNoUpdates) {
  Time::SetFixedDeltaTime(1.f);
  GameObject* g = GameObject::Create("a");
  {
    // Holds back waking until the scope closes, so SetEnabled(false) lands first. Without it,
    // AddComponent would log a.OnEnable at once.
    BuildScope scope;
    g->AddComponent<Probe>("a")->SetEnabled(false);
  }
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.Awake"}));
  world.Frames(2);
  EXPECT_EQ(gLog.size(), 1u);
  g->GetComponent<Probe>()->SetEnabled(true);
  // Start was held back through the two disabled frames and comes with the first enabled one.
  world.Frames(1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, BuildScopeWakesAfterFieldsAreSet) {
  struct NeedsField : Component {
    int* field = nullptr;
    bool sawField = false;
    void Awake() override { sawField = field != nullptr; }
  };
  int value = 1;
  NeedsField* c;
  {
    BuildScope scope;
    c = GameObject::Create("n")->AddComponent<NeedsField>();
    // Set after AddComponent but before the scope closes, which is when Awake looks at it.
    c->field = &value;
  }
  EXPECT_TRUE(c->sawField);
}

TEST_F(LifecycleTest, RefGoesAbsentAtEndOfFrameAndThrowsWhenUsed) {
  GameObject* g = GameObject::Create("a");
  Ref<Probe> p = g->AddComponent<Probe>("a");
  Ref<GameObject> child = GameObject::Create("kid", g);
  Destroy(g);
  EXPECT_TRUE(p) << "still there until the frame ends";
  world.Frames(1);
  EXPECT_FALSE(p);
  EXPECT_FALSE(child) << "children go with their parent";
  // Using an absent Ref throws instead of reading the destroyed component.
  EXPECT_THROW(p->id, MissingReferenceError);
}

TEST_F(LifecycleTest, FindObjectOfTypeSkipsInactive) {
  GameObject* a = GameObject::Create("a");
  a->AddComponent<Probe>("a");
  a->SetActive(false);
  EXPECT_EQ(FindObjectOfType<Probe>(), nullptr);
  GameObject* b = GameObject::Create("b");
  Probe* pb = b->AddComponent<Probe>("b");
  EXPECT_EQ(FindObjectOfType<Probe>(), pb);
}

TEST_F(LifecycleTest, InstantiateTemplateUnderParent) {
  // Instantiate passes its parent argument to this function and hands back the object it returns.
  Template t{"crate", [](GameObject* parent) {
               GameObject* g = GameObject::Create("Crate", parent);
               g->AddComponent<Probe>("crate");
               return g;
             }};
  GameObject* root = GameObject::Create("root");
  GameObject* made = Instantiate(t, root);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->parent(), root);
  EXPECT_EQ(root->Find("Crate"), made);
  EXPECT_EQ(gLog, (std::vector<std::string>{"crate.Awake", "crate.OnEnable"}));
}

TEST_F(LifecycleTest, ReparentKeepsWorldPose) {
  GameObject* a = GameObject::Create("a");
  a->localPosition = {10, 0, 0};
  a->localRotation = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
  GameObject* b = GameObject::Create("b");
  b->localPosition = {1, 2, 3};
  // Position must be converted into a's space: b's local position becomes (-3, 2, -9), which a's
  // quarter turn and offset of 10 bring back to (1, 2, 3). Left at (1, 2, 3) locally, b would land
  // at (13, 2, -1).
  b->SetParent(a);
  glm::vec3 p = b->position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  EXPECT_EQ(b->Path(), "a/b");
}

}  // namespace
}  // namespace sc
