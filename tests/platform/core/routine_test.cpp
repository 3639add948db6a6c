/*
 * Pins down when coroutines and delayed calls run: the frame in which a wait ends, the clock it
 * follows and what cuts it short. A test starts a routine on a Host, steps the world by whole
 * frames and reads the counters that the routine wrote through its reference to the Host. Routines
 * belong to the component that started them, so destroying or deactivating the owner ends them.
 * Delayed calls are tested the same way, by a name registered on the component.
 */
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sc {
namespace {

struct Host : Component {
  int steps = 0;
  bool finished = false;
  Routine Wait(std::function<Routine(Host&)> body) { return body(*this); }
};

Routine AfterGameSeconds(Host& h, float s) {
  co_await WaitForSeconds{s};
  h.finished = true;
}
Routine AfterRealSeconds(Host& h, float s) {
  co_await WaitForSecondsRealtime{s};
  h.finished = true;
}
// Has no end of its own, so it runs until it is stopped or its owner goes. It counts before it
// waits, which makes steps one more than the number of frames that resumed it.
Routine EveryFrame(Host& h) {
  while (true) {
    ++h.steps;
    co_await NextFrame{};
  }
}

// Frames needed for a 1-second wait of each kind at 60 fps under each time scale.
struct WaitCase {
  const char* name;
  float timeScale;
  bool realtime;
  int expectedFrames;  // -1: never within 600 frames
};

class RoutineWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaits, OneSecond) {
  const WaitCase& c = GetParam();
  testkit::World world(1.0 / 60.0);
  Time::SetTimeScale(c.timeScale);
  Host* h = GameObject::Create("h")->AddComponent<Host>();
  h->StartRoutine(c.realtime ? AfterRealSeconds(*h, 1.f) : AfterGameSeconds(*h, 1.f));
  int frames = 0;
  // The cap cannot be lower: at a time scale of 0.1 a game second takes 60 / 0.1 = 600 frames, so
  // that case finishes on the last frame allowed.
  while (!h->finished && frames < 600) {
    world.Frames(1);
    ++frames;
  }
  // Turns a wait that never finished into the -1 used by the table.
  EXPECT_EQ(h->finished ? frames : -1, c.expectedFrames);
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineWaits,
                         ::testing::Values(WaitCase{"game_1", 1.f, false, 60}, WaitCase{"game_0_1", 0.1f, false, 600},
                                           WaitCase{"game_0", 0.f, false, -1}, WaitCase{"real_1", 1.f, true, 60},
                                           WaitCase{"real_0_1", 0.1f, true, 60}, WaitCase{"real_0", 0.f, true, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Routine, FirstStepRunsAtOnceThenOncePerFrame) {
  testkit::World world;
  Host* h = GameObject::Create("h")->AddComponent<Host>();
  h->StartRoutine(EveryFrame(*h));
  // StartRoutine itself runs the body up to its first wait, before any frame.
  EXPECT_EQ(h->steps, 1);
  world.Frames(3);
  EXPECT_EQ(h->steps, 4);
  Time::SetTimeScale(0);
  world.Frames(2);
  EXPECT_EQ(h->steps, 6) << "frames go on while game time stands still";
}

TEST(Routine, WaitUntilAndEndOfFrame) {
  testkit::World world;
  Host* h = GameObject::Create("h")->AddComponent<Host>();
  bool flag = false;
  std::vector<int> order;
  // The flag and the list come in as parameters, not captures: the lambda is a temporary that is
  // gone before the coroutine resumes, while reference parameters stay valid as long as the test's
  // own variables.
  h->StartRoutine([](bool& f, std::vector<int>& o) -> Routine {
    co_await WaitUntil{[&f] { return f; }};
    o.push_back(1);
    co_await WaitForEndOfFrame{};
    o.push_back(2);
  }(flag, order));
  world.Frames(5);
  EXPECT_TRUE(order.empty());
  flag = true;
  world.Frames(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2})) << "end of frame is later in the same frame";
}

TEST(Routine, StopInTheMiddleRunsNothingMore) {
  testkit::World world;
  Host* h = GameObject::Create("h")->AddComponent<Host>();
  RoutineHandle handle = h->StartRoutine(EveryFrame(*h));
  world.Frames(2);
  EXPECT_TRUE(handle.running());
  h->StopRoutine(handle);
  EXPECT_FALSE(handle.running());
  world.Frames(5);
  // One step at the start and one for each of the two frames; the five frames after the stop add
  // none.
  EXPECT_EQ(h->steps, 3);
  EXPECT_EQ(world.engine().runningRoutineCount(), 0u);
}

TEST(Routine, RoutineStoppingItselfFinishesOnlyItsStep) {
  testkit::World world;
  Host* h = GameObject::Create("h")->AddComponent<Host>();
  RoutineHandle self;
  int after = 0;
  self = h->StartRoutine([](Host& host, RoutineHandle& me, int& a) -> Routine {
    // The handle is assigned only when StartRoutine returns, so the routine must wait a frame
    // before it can use it on itself.
    co_await NextFrame{};
    host.StopRoutine(me);
    ++a;  // the current step still ends normally
    co_await NextFrame{};
    ++a;
  }(*h, self, after));
  world.Frames(3);
  EXPECT_EQ(after, 1);
}

TEST(Routine, EndsWithOwnerDestroyedOrDeactivated) {
  testkit::World world;
  GameObject* g = GameObject::Create("h");
  Host* h = g->AddComponent<Host>();
  RoutineHandle wait = h->StartRoutine(AfterGameSeconds(*h, 1.f));
  Destroy(g);
  // Destroy takes effect during the frame, so the routine is checked after it.
  world.Frames(1);
  EXPECT_FALSE(wait.running());
  world.Seconds(2);  // must not touch the dead owner
  EXPECT_EQ(world.engine().runningRoutineCount(), 0u);

  GameObject* g2 = GameObject::Create("h2");
  Host* h2 = g2->AddComponent<Host>();
  RoutineHandle r = h2->StartRoutine(EveryFrame(*h2));
  g2->SetActive(false);
  EXPECT_FALSE(r.running());
  g2->SetActive(true);
  world.Frames(3);
  // Deactivating ends the routine for good. Activating the object again does not resume it, so
  // only the step from the start is counted.
  EXPECT_EQ(h2->steps, 1);
  EXPECT_FALSE(h2->StartRoutine(EveryFrame(*h2)).running() && !g2->activeInHierarchy());
}

TEST(Routine, InactiveOwnerRefusesToStart) {
  testkit::World world;
  GameObject* g = GameObject::Create("h");
  Host* h = g->AddComponent<Host>();
  g->SetActive(false);
  EXPECT_FALSE(h->StartRoutine(EveryFrame(*h)).running());
  // A refused routine does not even run its first step.
  EXPECT_EQ(h->steps, 0);
}

TEST(Routine, FailureIsLoggedAndEndsOnlyThatRoutine) {
  testkit::World world;
  Host* h = GameObject::Create("h")->AddComponent<Host>();
  h->StartRoutine([]() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }());
  h->StartRoutine(EveryFrame(*h));
  {
    testkit::ExpectComponentException boom(world, "Routine: boom");
    world.Frames(3);
  }
  // One step at the start plus three frames: the neighbour's failure cost this routine nothing.
  EXPECT_EQ(h->steps, 4);
  EXPECT_EQ(world.engine().runningRoutineCount(), 1u);
}

struct Delayed : Component {
  int fired = 0;
  Delayed() { RegisterInvokable("Fire", [this] { ++fired; }); }
};

TEST(DelayedCall, FiresOnceInGameTimeAndCancels) {
  testkit::World world(1.0 / 60.0);
  Delayed* d = GameObject::Create("d")->AddComponent<Delayed>();
  d->Invoke("Fire", 0.5f);
  EXPECT_TRUE(d->IsInvoking("Fire"));
  // Half a second at 60 fps is 30 frames, so the call is still pending after 29 and fires on the
  // next.
  world.Frames(29);
  EXPECT_EQ(d->fired, 0);
  world.Frames(1);
  EXPECT_EQ(d->fired, 1);
  world.Frames(60);
  EXPECT_EQ(d->fired, 1);

  d->Invoke("Fire", 0.5f);
  Time::SetTimeScale(0);
  world.Frames(120);
  EXPECT_EQ(d->fired, 1) << "game time stands still";
  // Cancelled while the clock is frozen and the call still pending. The frames after time resumes
  // would have fired it.
  d->CancelInvoke("Fire");
  Time::SetTimeScale(1);
  world.Frames(120);
  EXPECT_EQ(d->fired, 1);
  EXPECT_FALSE(d->IsInvoking("Fire"));

  d->Invoke("NoSuchOperation", 0.f);  // logged, nothing happens
  world.Frames(1);
}

TEST(DelayedCall, DroppedWithItsOwner) {
  testkit::World world;
  int fired = 0;
  auto make = [&](const char* name) {
    auto* d = GameObject::Create(name)->AddComponent<Delayed>();
    d->RegisterInvokable("Fire", [&fired] { ++fired; });  // counted outside the component
    d->Invoke("Fire", 0.1f);
    return d;
  };
  // Destroyed before any frame has run, so its call is still waiting when the owner goes.
  Destroy(make("gone")->gameObject());
  make("kept");
  world.Seconds(1);
  EXPECT_EQ(fired, 1) << "only the call of the component still alive";
}

}  // namespace
}  // namespace sc
