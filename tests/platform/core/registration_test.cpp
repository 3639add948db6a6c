#include "platform/core/registration.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace sc {
namespace {

TEST(RegistryTest, TheNewestHoldsAndEachEntryGoesWithItsOwnRegistration) {
  Registry<std::string> hooks;
  EXPECT_EQ(hooks.newest(), nullptr);
  Registration a = hooks.Add("a");
  Registration b = hooks.Add("b");
  Registration c = hooks.Add("c");
  EXPECT_EQ(*hooks.newest(), "c");
  EXPECT_EQ(*hooks.Find([](const std::string& s) { return s != "c"; }), "b");  // newest first

  b.Reset();  // out of order: the others stay
  b.Reset();
  EXPECT_EQ(hooks.size(), 2u);
  EXPECT_EQ(*hooks.newest(), "c");
  c = std::move(a);  // c's entry goes; a's moves into c and stays
  EXPECT_FALSE(a.active());
  EXPECT_EQ(*hooks.newest(), "a");
  c.Reset();
  EXPECT_EQ(hooks.newest(), nullptr);

  std::optional<Registry<int>> gone{std::in_place};
  Registration late = gone->Add(1);
  gone.reset();
  late.Reset();  // its registry went first: nothing to remove, nothing touched
}

// Listeners that come and go while they are being called: each call sees the entries that were
// there when it began and are still there when their turn comes.
TEST(RegistryTest, ForEachCallsTheEntriesOldestFirstWhileTheyComeAndGo) {
  Registry<std::function<void()>> listeners;
  std::string heard;
  Registration a, b, c, d;
  a = listeners.Add([&] {
    heard += "a";
    c.Reset();  // a later one goes before its turn
    d = listeners.Add([&] { heard += "d"; });  // a new one waits for the next call
  });
  b = listeners.Add([&] {
    heard += "b";
    b.Reset();  // itself, while it runs
    heard += "b";
  });
  c = listeners.Add([&] { heard += "c"; });
  listeners.ForEach([](const auto& f) { f(); });
  EXPECT_EQ(heard, "abb");
  heard.clear();
  d.Reset();
  listeners.ForEach([](const auto& f) { f(); });
  EXPECT_EQ(heard, "a");
}

// As a game component holds one: the entry lasts as long as the component.
struct Owner : Component {
  static inline Registry<int> hooks;
  Registration hook = hooks.Add(7);
};

TEST(RegistryTest, AnEntryGoesWhenItsOwnerIsDestroyed) {
  testkit::World world;
  GameObject* g = GameObject::Create("Owner");
  g->AddComponent<Owner>();
  world.Frames(1);
  ASSERT_NE(Owner::hooks.newest(), nullptr);
  Destroy(g);
  EXPECT_NE(Owner::hooks.newest(), nullptr);  // until the end of the frame, as the object
  world.Frames(1);
  EXPECT_EQ(Owner::hooks.newest(), nullptr);
}

}  // namespace
}  // namespace sc
