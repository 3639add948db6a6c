// A service's state lives as long as its engine: made on first use, gone with the engine after
// its systems, and fresh in the next one.
#include "platform/core/engine.h"
#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sc {
namespace {

std::vector<std::string> gone;  // what was destroyed, in order

struct Counter {
  int value = 0;
  ~Counter() { gone.push_back("counter " + std::to_string(value)); }
};
struct Names {
  std::vector<std::string> names;
  ~Names() { gone.push_back("names"); }
};
// Uses a service as it goes, as the input system clears its keys.
struct CountingSystem : EngineSystem {
  ~CountingSystem() override {
    ++Engine::Current().Service<Counter>().value;
    gone.push_back("system");
  }
};

TEST(EngineServices, EachEngineHasItsOwnMadeOnFirstUseAndGoneAfterItsSystems) {
  gone.clear();
  {
    Engine engine;
    engine.AddSystem<CountingSystem>();
    Counter& counter = engine.Service<Counter>();
    EXPECT_EQ(&engine.Service<Counter>(), &counter) << "one per engine";
    counter.value = 41;
    engine.Service<Names>().names.push_back("kept");
    EXPECT_TRUE(gone.empty());
  }
  EXPECT_EQ(gone, (std::vector<std::string>{"system", "names", "counter 42"})) << "the newest service goes first";
  gone.clear();
  Engine next;
  EXPECT_EQ(next.Service<Counter>().value, 0);
  EXPECT_TRUE(next.Service<Names>().names.empty());
}

TEST(EngineServices, TheTemplatesAndTheLogHistoryAreTheRunsOwn) {
  {
    Engine engine;
    RegisterTemplate({"Crate", [](GameObject* parent) { return GameObject::Create("Crate", parent); }});
    ASSERT_TRUE(FindTemplate("Crate"));
    Log::Info("first run's line");
  }
  Engine next;
  EXPECT_EQ(FindTemplate("Crate"), nullptr);
  EXPECT_FALSE(Log::HistoryContains("first run's line"));
}

}  // namespace
}  // namespace sc
