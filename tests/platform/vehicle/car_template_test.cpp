/*
 * Checks how car templates are read from JSON: the shipped ones for their looks, and altered
 * copies of the starter car for the exact complaint each mistake brings. A test takes a fresh copy
 * from Starter, changes it in memory and passes it to ErrorOf, which writes it to a temporary
 * content dir, loads it and returns the error text. The content dir is shared state outside the
 * fixture, so ErrorOf leaves it on the temporary dir for later loads in the same test, and
 * TearDown sets it back.
 */
#include "platform/resources/resource_store.h"
#include "platform/vehicle/car_template.h"
#include "platform/vehicle/vehicle_package.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace sc {
namespace {

// The shipped starter car with one field changed, read back from a content dir of its own.
class CarTemplateTest : public ::testing::Test {
 protected:
  testkit::TempDir temp;
  // Initialised from temp, so it has to stay declared after it.
  std::filesystem::path dir = temp.path();
  Engine engine;  // keeps the templates read

  void SetUp() override { std::filesystem::create_directories(dir / "cars"); }
  // Runs before the fixture's members are destroyed, and also after a failed assertion, so the
  // next test starts from the shipped content.
  void TearDown() override { ResourceStore::SetContentDir(SC_CONTENT_DIR); }
  // Reads the shipped file by its full path, so it still works once ErrorOf has moved the content
  // dir.
  static nlohmann::json Starter() {
    std::ifstream in(std::string(SC_CONTENT_DIR) + "/cars/car_0.json");
    return nlohmann::json::parse(in);
  }
  // Returns the message of the ContentError, or an empty string if the car loaded; an exception of
  // another type escapes and fails the test.
  std::string ErrorOf(const nlohmann::json& car) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // Load opens the file.
    std::ofstream(dir / "cars" / "bad.json") << car.dump(2);
    ResourceStore::SetContentDir(dir);
    try {
      VehicleTemplates::Load("bad");
    } catch (const ContentError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(CarTemplateTest, ShippedCarsReadWithTheirLooks) {
  // Entry i is the paint of car_i, so a repainted car needs its entry changed too.
  const char* paint[] = {"#E8412C", "#F2F4F7", "#FDB022", "#2E90FA"};
  for (int i = 0; i < 4; ++i) {
    auto t = VehicleTemplates::Load("car_" + std::to_string(i));
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->displayName.empty());
    unsigned rgb = std::stoul(std::string(paint[i]).substr(1), nullptr, 16);
    // Channels are plain byte fractions, with no gamma curve: car_0's red is 0xE8, 232 / 255 or
    // about 0.91.
    EXPECT_NEAR(t->paint.r, ((rgb >> 16) & 255) / 255.f, 1e-6f);
    EXPECT_NEAR(t->paint.b, (rgb & 255) / 255.f, 1e-6f);
    EXPECT_EQ(t->wheels.size(), 4u);
    EXPECT_GE(t->crashPieces.size(), 4u);
    EXPECT_EQ(ResourceStore::Load<CarTemplate>("car_" + std::to_string(i)), t);  // kept by name
  }
}

TEST_F(CarTemplateTest, MalformedTemplatesNameTheFileAndTheField) {
  // The pointer says which value to replace, and field is a part of the expected message. In the
  // crossing outline, the edge from (0,0) to (1,1) meets the one from (1,0) to (0,1) at (0.5,0.5),
  // hence points 0 and 2.
  struct Case {
    const char* pointer;
    nlohmann::json value;
    const char* field;
  } cases[] = {
      {"/mass", 20000, "field 'mass': must be between 200 and 5000"},
      {"/wheelRadius", "big", "field 'wheelRadius': expected a number"},
      {"/body/2/color", "blue", "field 'body[2].color'"},
      {"/body/0/shape", "sphere", "field 'body[0].shape'"},
      {"/gearbox/ratios/1", 4.0, "field 'gearbox.ratios[1]'"},
      {"/engine/torqueCurve/2/rpm", 100, "field 'engine.torqueCurve[2].rpm': must rise"},
      {"/suspension/stiffness", -1, "field 'suspension.stiffness'"},
      {"/steering/highSpeedLockDegrees", 80, "field 'steering.highSpeedLockDegrees'"},
      {"/steering/digitalGrip", 3, "field 'steering.digitalGrip': must be between"},  // optional, still checked
      {"/air/maxRate", -5, "field 'air.maxRate': must be between"},
      // The look: body[0] is a hull, body[3] a box.
      {"/body/0/profile", nlohmann::json::array({{0, 0}, {1, 0}}),
       "field 'body[0].profile': at least 3 points are needed, found 2"},
      {"/body/0/profile/2", nlohmann::json::array({1, 2, 3}),
       "field 'body[0].profile[2]': expected [z, y], found [1,2,3]"},
      {"/body/0/profile/2", "up", "field 'body[0].profile[2]': expected [z, y]"},
      {"/body/0/profile/1", nlohmann::json::array({0, 50}),
       "field 'body[0].profile[1]': every number must be between -10 and 10"},
      {"/body/0/profile", nlohmann::json::array({{0, 0}, {1, 1}, {1, 0}, {0, 1}}),
       "field 'body[0].profile': the edges from point 0 and from point 2 cross"},
      {"/body/0/profile", nlohmann::json::array({{0, 0}, {1, 0}, {2, 0}}),
       "field 'body[0].profile': the outline encloses no area"},
      {"/body/0/widths", nlohmann::json::array(), "field 'body[0].widths': at least one [y, width] is needed"},
      {"/body/0/widths/1", nlohmann::json::array({0.5, 1.0}), "field 'body[0].widths[1]': the heights must rise"},
      {"/body/0/widths/0", nlohmann::json::array({0.86, 0}), "field 'body[0].widths[0]': the width must be above 0"},
      {"/body/0/bevel", 0.9, "field 'body[0].bevel': must be between 0 and 0.5"},
      {"/body/0/bevel", 0.3, "field 'body[0].profile': a bevel of 0.3 m is too deep for the outline"},
      {"/body/0/size", nlohmann::json::array({1, 1, 1}), "field 'body[0].size': not a field of a \"hull\" part"},
      {"/body/3/profile", nlohmann::json::array({{0, 0}, {1, 0}, {0, 1}}),
       "field 'body[3].profile': not a field of a \"box\" part"},
      {"/body/3/colour", "#FFFFFF", "field 'body[3].colour': not a field of a \"box\" part"},
      {"/rimColor", "silver", "field 'rimColor': expected \"#RRGGBB\" or \"paint\", found \"silver\""},
  };
  for (const Case& c : cases) {
    // A fresh copy each time, so that one case's mistake can't hide the next one's.
    nlohmann::json car = Starter();
    // Indexing by pointer also adds a key that isn't there, which is how the unknown "colour" gets
    // in.
    car[nlohmann::json::json_pointer(c.pointer)] = c.value;
    std::string error = ErrorOf(car);
    // A car that loads gives an empty string, which fails both searches.
    EXPECT_NE(error.find("bad.json"), std::string::npos) << c.pointer << ": " << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << c.pointer << ": " << error;
  }

  nlohmann::json threeWheels = Starter();
  threeWheels["wheels"].erase(3);
  EXPECT_NE(ErrorOf(threeWheels).find("field 'wheels': expected 4 wheels"), std::string::npos);
  nlohmann::json noBrakes = Starter();
  noBrakes.erase("brakes");
  EXPECT_NE(ErrorOf(noBrakes).find("field 'brakes': missing"), std::string::npos);
}

TEST_F(CarTemplateTest, RimsAreTheCarsAndCrashPiecesAreNoHulls) {
  nlohmann::json hullPiece = Starter();
  // The starter's body[0] is a valid hull, so only its place among the crash pieces can be
  // refused.
  hullPiece["crashPieces"][0] = hullPiece["body"][0];
  EXPECT_NE(ErrorOf(hullPiece).find("field 'crashPieces[0].shape': a crash piece is a box, wedge, cylinder or wheel"),
            std::string::npos);
  nlohmann::json rims = Starter();
  rims["rimColor"] = "#102030";
  // The double braces make an object with the single key "shape"; everything else about the part
  // is left to the reader's defaults.
  rims["body"].push_back({{"shape", "wheel"}});
  // Stops here on an error, as the Load below would throw; it finds the same file because ErrorOf
  // left the content dir in place.
  ASSERT_EQ(ErrorOf(rims), "");
  auto t = VehicleTemplates::Load("bad");
  EXPECT_NEAR(t->rimColor.b, 0x30 / 255.f, 1e-6f);
  EXPECT_EQ(t->body.back().color, t->rimColor);  // a wheel part's rim is the car's unless it says
}

TEST_F(CarTemplateTest, SpawningAnUnreadableCarGivesNothing) {
  testkit::World world;
  // Its cars folder is empty in this test, so there is no car_9 to read.
  ResourceStore::SetContentDir(dir);
  EXPECT_EQ(VehiclePackage::SpawnCar("car_9", {}, glm::quat(1, 0, 0, 0),
                                     {.registerAsPlayer = true, .controllable = true, .engineRunning = true}),
            nullptr);
  // Load throws where SpawnCar returns null, so direct callers must catch.
  EXPECT_THROW(VehicleTemplates::Load("../secrets"), ContentError);
}

}  // namespace
}  // namespace sc
