/*
 * Checks theme loading twice over: first the themes that ship with the game, then JSON that the
 * tests write into a temporary content folder. Valid() supplies a complete theme, a test writes it
 * as it is or with changes through Write(), and LoadTheme() either returns the values or throws a
 * ContentError whose text is compared. The content folder is shared state held by ResourceStore,
 * so the fixture swaps it before each of its tests and puts it back afterwards. The last test goes
 * through MakeEnvironment instead, where a bad theme must end in a log line and not in an
 * exception.
 */
#include "art/theme.h"

#include "platform/log/log.h"
#include "platform/resources/content_reader.h"
#include "platform/resources/resource_store.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace sc {
namespace {

using nlohmann::json;

// A plain TEST without the fixture, so the names and files come from the game's own content
// folder. The list is compared whole and in order, so adding a shipped theme means changing it
// here.
TEST(ShippedThemes, LoadAndOnlyTheNightOneIsLitByLamps) {
  EXPECT_EQ(ThemeNames(), (std::vector<std::string>{"dawn", "day", "dusk", "night"}));
  for (const std::string& name : ThemeNames()) {
    Theme theme = LoadTheme(name);
    EXPECT_EQ(theme.name, name);
    EXPECT_NEAR(glm::length(theme.light.sunDirection), 1.f, 1e-5f) << name;
    EXPECT_EQ(theme.headlights, name == "night") << name;
    EXPECT_EQ(theme.world.lamps, name == "night") << name;
  }
}

// Parsed anew on each call, so a change made for one case can't leak into the next. The fog range
// of 100 to 800 matters to the cases below that move one end against the other.
json Valid() {
  return json::parse(R"({
    "sun": {"direction": [0.5, -1, 0.2], "colour": [1, 0.9, 0.8]},
    "ambient": [0.4, 0.4, 0.5],
    "sky": {"top": [0.2, 0.4, 0.8], "horizon": [0.7, 0.8, 0.9], "bottom": [0.4, 0.5, 0.7]},
    "fog": {"colour": [0.7, 0.8, 0.9], "start": 100, "end": 800},
    "colours": {"asphalt": "#5d6470", "ramp": "#f4b41a", "cylinder": "#8c93a0", "plane": "#e8e8e8"},
    "world": {"scenery": "hills", "ground": "#7fa070", "farRidge": "#a49ab0", "nearRidge": "#6f9468", "cloud": "#ffffff"}
  })");
}

// Themes in a content folder of the test's own; the game's is back when the test ends.
class ThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ofstream doesn't create folders, so without this Write() would silently produce no file.
    std::filesystem::create_directories(content / "themes");
    ResourceStore::SetContentDir(content.path());
    Log::ClearHistory();
  }
  void TearDown() override { ResourceStore::SetContentDir(before); }

  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // before LoadTheme() opens it. Writing the same name again replaces the old content.
  std::filesystem::path Write(const std::string& name, const json& theme) {
    std::filesystem::path file = content / "themes" / (name + ".json");
    std::ofstream(file) << theme.dump();
    return file;
  }

  // Initialised when the fixture is constructed, before SetUp() changes the folder, so it holds
  // the one to restore.
  const std::filesystem::path before = ResourceStore::ContentDir();
  testkit::TempDir content;
};

TEST_F(ThemeTest, AThemeReadsAsWritten) {
  json j = Valid();
  j["world"]["lamps"] = true;
  j["headlights"] = true;
  Write("noon", j);
  Theme t = LoadTheme("noon");
  // The written vector has length sqrt(1.29), about 1.136, so it comes back as roughly (0.44,
  // -0.88, 0.18).
  EXPECT_EQ(t.light.sunDirection, glm::normalize(glm::vec3(0.5f, -1.f, 0.2f)));
  EXPECT_EQ(t.light.sunColor, glm::vec3(1.f, 0.9f, 0.8f));
  EXPECT_EQ(t.light.skyBottom, glm::vec3(0.4f, 0.5f, 0.7f));
  EXPECT_EQ(t.light.fogStart, 100.f);
  EXPECT_EQ(t.light.fogEnd, 800.f);
  // "#f4b41a" splits into 244, 180 and 26, each divided by 255; alpha isn't in the text and
  // becomes 1.
  EXPECT_EQ(t.ramp, glm::vec4(0xf4 / 255.f, 0xb4 / 255.f, 0x1a / 255.f, 1.f));
  EXPECT_EQ(t.world.scenery, WorldLook::Scenery::Hills);
  EXPECT_TRUE(t.world.lamps);
  EXPECT_TRUE(t.headlights);
  EXPECT_EQ(t.light.shadowDistance, RenderSettings{}.shadowDistance) << "not the theme's to say";
}

// Each case spoils one thing in a theme that is otherwise complete. Fog end 100 equals the start
// and is refused, so the bound is strict, and the 3e38 direction has finite parts whose squares
// overflow a float.
TEST_F(ThemeTest, MalformedThemesNameTheFileAndTheField) {
  struct Case {
    std::function<void(json&)> change;
    std::string message;
  } cases[] = {
      {[](json& j) { j["clouds"] = 3; }, "field 'clouds': unknown field"},
      {[](json& j) { j["sky"].erase("top"); }, "field 'sky.top': missing"},
      {[](json& j) { j["sky"]["middle"] = {0, 0, 0}; }, "field 'sky.middle': unknown field"},
      {[](json& j) { j["ambient"] = {0.4, 1.2, 0.5}; }, "field 'ambient': every part must be 0 to 1"},
      {[](json& j) { j["fog"]["colour"] = {-0.1, 0.5, 0.5}; }, "field 'fog.colour': every part must be 0 to 1"},
      {[](json& j) { j["fog"]["start"] = -1; }, "field 'fog.start': must be 0 to 100000 m"},
      {[](json& j) { j["fog"]["end"] = 100; }, "field 'fog.end': must be above 'fog.start'"},
      {[](json& j) { j["fog"]["end"] = 1e6; }, "field 'fog.end': must be above 'fog.start' (100 m) and at most 100000 m"},
      {[](json& j) { j["sun"]["direction"] = {0, 0, 0}; }, "field 'sun.direction': must be a direction"},
      {[](json& j) { j["sun"]["direction"] = {3e38, -3e38, 0}; }, "field 'sun.direction': must be a direction"},
      {[](json& j) { j["sun"]["direction"] = {0.3, 1, 0}; }, "field 'sun.direction': must point down (y below 0)"},
      {[](json& j) { j["colours"]["ramp"] = "#f4b41"; }, "field 'colours.ramp': expected \"#RRGGBB\""},
      {[](json& j) { j["colours"].erase("plane"); }, "field 'colours.plane': missing"},
      {[](json& j) { j["world"]["scenery"] = "glacier"; },
       "field 'world.scenery': unknown scenery \"glacier\" (known: \"islands\", \"mesas\", \"city\", \"hills\")"},
      {[](json& j) { j["world"]["lamp"] = true; }, "field 'world.lamp': unknown field"},
      {[](json& j) { j["headlights"] = "yes"; }, "field 'headlights': expected"},
  };
  for (const auto& c : cases) {
    json j = Valid();
    c.change(j);
    std::filesystem::path file = Write("theme", j);
    try {
      LoadTheme("theme");
      // Reached only when nothing was thrown; without it a case that loads would pass unnoticed.
      ADD_FAILURE() << "loaded: " << c.message;
    } catch (const ContentError& e) {
      // A substring search, so a case may give just the start of a message, but the path must
      // stand directly before it.
      EXPECT_NE(std::string(e.what()).find(file.string() + ": " + c.message), std::string::npos)
          << e.what() << "\nwanted: " << c.message;
    }
  }
}

// The name comes from a level file: it picks a file of the themes folder and nothing else.
TEST_F(ThemeTest, OnlyAThemeOfTheFolderIsRead) {
  Write("day", Valid());
  std::filesystem::create_directories(content / "levels");
  // The level file holds a valid theme on purpose: its content can't be the reason for refusal,
  // only its name can.
  std::ofstream(content / "levels" / "level_00.json") << Valid().dump();
  for (const char* name : {"../levels/level_00", "noon", ""}) {
    try {
      LoadTheme(name);
      ADD_FAILURE() << "loaded " << name;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find("(known: \"day\")"), std::string::npos) << e.what();
    }
  }
}

// The menu can't do without its scene: a broken theme leaves it the platform's plain look.
TEST_F(ThemeTest, AScenesThemeThatFailsLeavesThePlainLookAndSaysWhy) {
  json theme = Valid();
  theme["sky"]["top"] = {2, 0, 0};
  std::filesystem::path file = Write("dusk", theme);
  testkit::World world;
  Environment* environment = MakeEnvironment("dusk");
  ASSERT_TRUE(environment);
  // Equality with the defaults also rules out a half-applied theme, in which the fields that were
  // fine had been kept.
  EXPECT_EQ(environment->settings, RenderSettings{});
  EXPECT_EQ(Environment::current(), environment);
  EXPECT_TRUE(Log::HistoryContains(file.string() + ": field 'sky.top': every part must be 0 to 1"));
}

}  // namespace
}  // namespace sc
