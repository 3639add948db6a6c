/*
 * Checks how named resources are found, parsed, shared and refused. Load takes a name to its .json
 * file in the content folder's resources directory, the file's kind field picks the registered
 * parser, and the result is kept while an Engine exists. Failed loads return null, so the tests
 * tell an ordinary miss from an error by the log history. That history, the content folder and the
 * registered kinds are shared beyond one test, so the fixture sets them up again before each.
 */
#include "platform/resources/resource_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "testkit/testkit.h"

namespace sc {
namespace {
namespace fs = std::filesystem;

// Two kinds related only through Resource let the tests ask for a loaded object under the wrong
// type.
struct CarList : Resource {
  std::vector<int> prices;
};
struct Theme : Resource {
  std::string sky;
};

// Counts parser runs, which shows whether a load was shared or parsed again. It goes up before any
// field is read, so a run that throws is counted too.
int carListParses = 0;

class ResourceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "content" / "resources");
    ResourceStore::SetContentDir(root / "content");
    // SetUp runs before each test, so registering the same kind again has to be accepted when the
    // tests share a process.
    ResourceStore::RegisterKind("CarList", [](const ContentReader& r) {
      ++carListParses;
      auto list = std::make_shared<CarList>();
      for (const auto& p : r.Array("CarPrices")) list->prices.push_back(p.Int());
      return list;
    });
    ResourceStore::RegisterKind("Theme", [](const ContentReader& r) {
      auto theme = std::make_shared<Theme>();
      theme->sky = r.String("Sky");
      return theme;
    });
    carListParses = 0;
    Log::ClearHistory();
  }
  // The content folder setting outlives the fixture; left alone, later tests in the same process
  // would look in this test's temporary folder.
  void TearDown() override { ResourceStore::SetContentDir(SC_CONTENT_DIR); }
  // Replaces a file already written under that name, which the retry and kind tests rely on. The
  // returned path serves to build the expected log lines.
  fs::path write(const std::string& name, const std::string& json) {
    fs::path file = root / "content" / "resources" / (name + ".json");
    std::ofstream(file) << json;
    return file;
  }
  // The order of these members matters: root is initialised from temp, and engine, declared last,
  // is destroyed first.
  testkit::TempDir temp;
  fs::path root = temp.path();
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();  // keeps what is loaded
};

TEST_F(ResourceStoreTest, LoadsOnceAndHandsOutTheSameObject) {
  write("S_AllCars", R"({"kind": "CarList", "CarPrices": [0, 1500, 4000]})");
  auto first = ResourceStore::Load<CarList>("S_AllCars");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->prices, (std::vector<int>{0, 1500, 4000}));
  EXPECT_EQ(ResourceStore::Load<CarList>("S_AllCars"), first);
  // Asking for the base type must give the same object, not a second copy, so three loads still
  // make one parse.
  EXPECT_EQ(ResourceStore::Load<Resource>("S_AllCars"), first);
  EXPECT_EQ(carListParses, 1);
}

TEST_F(ResourceStoreTest, AbsentForAMissingNameOrAnotherKind) {
  write("S_AllCars", R"({"kind": "CarList", "CarPrices": []})");
  EXPECT_EQ(ResourceStore::Load<Theme>("S_AllCars"), nullptr);
  EXPECT_NE(ResourceStore::Load<CarList>("S_AllCars"), nullptr);
  EXPECT_EQ(ResourceStore::Load<CarList>("NoSuchThing"), nullptr);
  // Asking for the wrong type first must not cost a second parse when the right type is asked for.
  EXPECT_EQ(carListParses, 1);
  // Neither a missing file nor a mismatched type counts as an error, so nothing is logged.
  EXPECT_TRUE(Log::History().empty());
}

TEST_F(ResourceStoreTest, AMalformedFileLogsOneLineAndIsRetriedNextTime) {
  fs::path file = write("S_AllCars", R"({"kind": "CarList", "CarPrices": [0, 1500, "4000"]})");
  EXPECT_EQ(ResourceStore::Load<CarList>("S_AllCars"), nullptr);
  ASSERT_EQ(Log::History().size(), 1u);
  EXPECT_EQ(Log::History()[0], file.string() + ": field 'CarPrices[2]': expected an integer, found a string");

  write("S_AllCars", R"({"kind": "CarList", "CarPrices": [0, 1500, 4000]})");
  // The failed load must not have been remembered as absent, or the corrected file would never be
  // read.
  auto fixed = ResourceStore::Load<CarList>("S_AllCars");
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->prices.back(), 4000);
}

TEST_F(ResourceStoreTest, AFifoInAResourcesPlaceIsRefusedWithALineNamingIt) {
  const fs::path file = root / "content" / "resources" / "S_AllCars.json";
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(ResourceStore::Load<CarList>("S_AllCars"), nullptr);
  EXPECT_EQ(Log::History(), std::vector<std::string>{file.string() + ": cannot read the file: not a regular file"});
}

TEST_F(ResourceStoreTest, KindProblemsAreContentErrors) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"CarPrices": []})", ": field 'kind': missing"},
      {R"({"kind": 3})", ": field 'kind': expected a string, found 3"},
      {R"({"kind": "Garage"})", ": field 'kind': no parser is registered for 'Garage'"},
      {R"({"kind": "CarList", )", ": invalid JSON at byte"},
  };
  for (const Case& c : cases) {
    // Without this the size check below would also count the lines of earlier cases.
    Log::ClearHistory();
    fs::path file = write("Broken", c.json);
    // Loading as the base Resource rules out a type mismatch as the reason for null. The same name
    // is used for each case, so this also needs failed loads to be tried again.
    EXPECT_EQ(ResourceStore::Load<Resource>("Broken"), nullptr) << c.json;
    ASSERT_EQ(Log::History().size(), 1u) << c.json;
    EXPECT_TRUE(Log::History()[0].starts_with(file.string() + c.message)) << Log::History()[0];
  }
}

TEST_F(ResourceStoreTest, AParserFailureOtherThanContentIsLoggedWithTheFile) {
  // The return type is spelled out because the body only throws; it would otherwise be deduced as
  // void.
  ResourceStore::RegisterKind(
      "Fragile", [](const ContentReader&) -> std::shared_ptr<Resource> { throw std::out_of_range("wheel index 9"); });
  fs::path file = write("Fragile", R"({"kind": "Fragile"})");
  EXPECT_EQ(ResourceStore::Load<Resource>("Fragile"), nullptr);
  EXPECT_TRUE(Log::HistoryContains(file.string() + ": wheel index 9"));
}

TEST_F(ResourceStoreTest, NamesCannotReachOutsideTheContentFolder) {
  // These files really exist where "../Secret" and "../../Secret" would lead from the resources
  // directory, so a null result shows that the name was refused, not that the file was missing.
  std::ofstream(root / "content" / "Secret.json") << R"({"kind": "Theme", "Sky": "leaked"})";
  std::ofstream(root / "Secret.json") << R"({"kind": "Theme", "Sky": "leaked"})";
  for (const char* name :
       {"../Secret", "../../Secret", "sub/Secret", "..", "", "Sky.Blue", "Sky Blue", "/tmp/Secret", "Secret\n"}) {
    Log::ClearHistory();
    EXPECT_EQ(ResourceStore::Load<Theme>(name), nullptr) << name;
    // A plain miss logs nothing, so this line is what separates a refused name from an absent one.
    EXPECT_TRUE(Log::HistoryContains("resources: cannot load")) << name;
  }
  ResourceStore::Add("../Made", std::make_shared<Theme>());
  EXPECT_TRUE(Log::HistoryContains(R"(resources: cannot add "../Made")"));
}

TEST_F(ResourceStoreTest, AddedResourcesLoadByNameUntilCleared) {
  auto made = std::make_shared<Theme>();
  // The name uses a hyphen, a digit and an underscore, which have to be accepted. No file backs
  // it, so after Clear there is nothing to load it from.
  ResourceStore::Add("Generated-Night_2", made);
  EXPECT_EQ(ResourceStore::Load<Theme>("Generated-Night_2"), made);
  EXPECT_EQ(ResourceStore::Load<CarList>("Generated-Night_2"), nullptr);
  ResourceStore::Clear();
  EXPECT_EQ(ResourceStore::Load<Theme>("Generated-Night_2"), nullptr);
}

TEST_F(ResourceStoreTest, ChangingTheContentDirForgetsWhatWasLoaded) {
  write("Sky", R"({"kind": "Theme", "Sky": "day"})");
  EXPECT_EQ(ResourceStore::Load<Theme>("Sky")->sky, "day");
  fs::create_directories(root / "other" / "resources");
  // The same name exists in both folders with a different sky, so a result kept from the first
  // folder would show up as "day".
  std::ofstream(root / "other" / "resources" / "Sky.json") << R"({"kind": "Theme", "Sky": "night"})";
  ResourceStore::SetContentDir(root / "other");
  EXPECT_EQ(ResourceStore::ContentDir(), root / "other");
  EXPECT_EQ(ResourceStore::Load<Theme>("Sky")->sky, "night");
}

// What a run loaded or added is its own: the next engine reads the file again, and with none
// each load is parsed for its caller alone.
TEST_F(ResourceStoreTest, EachRunLoadsAnewAndWithoutAnEngineNothingIsKept) {
  write("S_AllCars", R"({"kind": "CarList", "CarPrices": [0]})");
  auto first = ResourceStore::Load<CarList>("S_AllCars");
  ResourceStore::Add("Generated", std::make_shared<Theme>());
  // From here no engine exists, so the Add below has nowhere to keep its object and the next Load
  // finds neither object nor file.
  engine.reset();
  ResourceStore::Add("Generated", std::make_shared<Theme>());
  EXPECT_EQ(ResourceStore::Load<Theme>("Generated"), nullptr);
  auto bare = ResourceStore::Load<CarList>("S_AllCars");
  ASSERT_TRUE(bare);
  EXPECT_NE(bare, first);
  // The variable bare still holds its object, so the new one cannot reuse its address and the
  // pointer comparison is meaningful. The same goes for first.
  EXPECT_NE(ResourceStore::Load<CarList>("S_AllCars"), bare);
  engine = std::make_unique<Engine>();
  EXPECT_EQ(ResourceStore::Load<Theme>("Generated"), nullptr);
  EXPECT_NE(ResourceStore::Load<CarList>("S_AllCars"), first);
  // One parse under the first engine, two with no engine, and one under the second.
  EXPECT_EQ(carListParses, 4);
}

}  // namespace
}  // namespace sc
