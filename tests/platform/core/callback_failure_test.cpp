// A callback that throws is logged and the frame goes on; inside a testkit World it also fails
// the test, unless the test said it expects one.
#include "platform/log/log.h"
#include "testkit/testkit.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace sc {
namespace {

// Fails on demand in one kind of callback at a time. Updates are counted before the throw, so a
// failing frame counts too.
struct Thrower : Component {
  bool inStart = false, inUpdate = false;
  int updates = 0;
  Thrower() { RegisterInvokable("Fail", [] { throw std::runtime_error("boom in Invoke"); }); }
  void Start() override {
    if (inStart) throw std::runtime_error("boom in Start");
  }
  void Update() override {
    ++updates;
    // The flag is cleared before throwing, so Update fails once and the later frames run normally.
    if (std::exchange(inUpdate, false)) throw std::runtime_error("boom in Update");
  }
};

struct Case {
  const char* name;
  void (*arm)(testkit::World&, Thrower&);
};

const Case kCases[] = {
    {"Start", [](testkit::World&, Thrower& t) { t.inStart = true; }},
    {"Update", [](testkit::World&, Thrower& t) { t.inUpdate = true; }},
    {"Invoke", [](testkit::World&, Thrower& t) { t.Invoke("Fail", 0.f); }},
    {"Routine", [](testkit::World&, Thrower& t) {
       t.StartRoutine([]() -> Routine {
         // A routine's first step runs inside StartRoutine, so waiting a frame moves the throw
         // into the world's own frame.
         co_await NextFrame{};
         throw std::runtime_error("boom in Routine");
       }());
     }},
    {"WaitUntil", [](testkit::World&, Thrower& t) {
       t.StartRoutine([]() -> Routine {
         // Here the condition throws, not the routine's body.
         co_await WaitUntil{[]() -> bool { throw std::runtime_error("boom in WaitUntil"); }};
       }());
     }},
    {"posted task", [](testkit::World& w, Thrower&) { w.engine().Post([] { throw std::runtime_error("boom in posted task"); }); }},
};

TEST(CallbackFailure, FailsTheTestUnlessExpectedAndTheFrameGoesOn) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    {
      testkit::World world;
      Thrower* t = GameObject::Create("t")->AddComponent<Thrower>();
      c.arm(world, *t);
      // The macro accepts exactly one failure, so each case may throw only once in these three
      // frames.
      EXPECT_NONFATAL_FAILURE(world.Frames(3), "a callback threw: ");
      EXPECT_GE(t->updates, 2) << "the frames went on";
    }
    {
      testkit::World world;
      Thrower* t = GameObject::Create("t")->AddComponent<Thrower>();
      Log::ClearHistory();
      // Made before arming, so that it covers whatever is thrown from then on, and destroyed
      // before the world it watches.
      testkit::ExpectComponentException expected(world, "boom in");
      c.arm(world, *t);
      world.Frames(3);
      EXPECT_GE(expected.count(), 1);
      EXPECT_TRUE(Log::HistoryContains("boom in")) << "still logged";
    }
  }
}

TEST(CallbackFailure, AGuardFailsWhenNothingOrSomethingElseThrows) {
  testkit::World world;
  Thrower* t = GameObject::Create("t")->AddComponent<Thrower>();
  EXPECT_NONFATAL_FAILURE({ testkit::ExpectComponentException nothing(world); }, "no callback threw");
  // Both throw in the same frame. The guard matches only the Start message, so Update's still
  // fails the test, and that is the one failure expected.
  t->inStart = t->inUpdate = true;
  EXPECT_NONFATAL_FAILURE(
      {
        testkit::ExpectComponentException start(world, "boom in Start");
        world.Frames(1);
      },
      "a callback threw: Update: boom in Update");
}

}  // namespace
}  // namespace sc
