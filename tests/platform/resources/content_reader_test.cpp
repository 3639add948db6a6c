/*
 * Checks how JSON content is read into typed values and how errors name the place that went wrong.
 * Parse or ParseFile gives a reader for the whole document; Child and Array give readers for its
 * parts, which carry the file name and a path such as Wheels[1]; the typed getters then convert a
 * value or throw ContentError. Messages are compared as text, so a change to their wording or to
 * the path format breaks these tests.
 */
#include "platform/resources/content_reader.h"
#include "testkit/testkit.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace sc {
namespace {
namespace fs = std::filesystem;

// The fields left out matter as much as those present: Boost, Lives, Hidden, Theme and Scale are
// asked for below as absent ones, so adding any of them here changes what those checks prove.
constexpr const char* kCar = R"({
  "Name": "Rocket", "Price": 1500, "Mass": 1200, "Grip": 0.85, "Unlocked": false,
  "Spawn": {"Position": [1, 2.5, -3]},
  "CarPrices": [0, 1500, 4000],
  "Wheels": [{"Radius": 0.4}, {"Radius": 0.45}]
})";

TEST(ContentReader, ReadsEveryKindOfField) {
  ContentReader car = ContentReader::Parse(kCar, "cars/rocket.json");
  EXPECT_EQ(car.String("Name"), "Rocket");
  EXPECT_EQ(car.Int("Price"), 1500);
  EXPECT_EQ(car.Float("Mass"), 1200.f);  // an integer where a number is wanted
  EXPECT_EQ(car.Float("Grip"), 0.85f);
  EXPECT_FALSE(car.Bool("Unlocked"));
  EXPECT_TRUE(car.Has("Spawn"));
  EXPECT_FALSE(car.Has("Boost"));

  ContentReader spawn = car.Child("Spawn");
  EXPECT_EQ(spawn.Path(), "Spawn");
  EXPECT_EQ(spawn.File(), "cars/rocket.json");
  // The array mixes integers with a fraction, so whole numbers have to be accepted as floats
  // inside a vector as well.
  EXPECT_EQ(spawn.Vec3("Position"), (std::array<float, 3>{1.f, 2.5f, -3.f}));

  std::vector<int> prices;
  for (const ContentReader& p : car.Array("CarPrices")) prices.push_back(p.Int());
  EXPECT_EQ(prices, (std::vector<int>{0, 1500, 4000}));
  auto wheels = car.Array("Wheels");
  ASSERT_EQ(wheels.size(), 2u);
  EXPECT_EQ(wheels[1].Path(), "Wheels[1]");
  EXPECT_EQ(wheels[1].Float("Radius"), 0.45f);
  EXPECT_EQ(wheels[1].Json().dump(), R"({"Radius":0.45})");
}

TEST(ContentReader, DefaultsApplyOnlyToAbsentFields) {
  ContentReader car = ContentReader::Parse(kCar, "car.json");
  EXPECT_EQ(car.Int("Lives", 3), 3);
  EXPECT_EQ(car.Float("Boost", 1.5f), 1.5f);
  EXPECT_EQ(car.Bool("Hidden", true), true);
  EXPECT_EQ(car.String("Theme", "day"), "day");
  EXPECT_EQ(car.Vec3("Scale", {1, 1, 1}), (std::array<float, 3>{1, 1, 1}));
  // Both fields are present, so the default of 7 must lose to the document's value.
  EXPECT_EQ(car.Int("Price", 7), 1500);
  EXPECT_EQ(car.Float("Grip", 7.f), 0.85f);
}

TEST(ContentReader, ChildrenKeepTheDocumentAlive) {
  // The reader returned by Parse is a temporary that ends with this statement, so the wheels must
  // keep the parsed document and the file name alive themselves; a bare pointer to the parent
  // would dangle in the reads below.
  std::vector<ContentReader> wheels = ContentReader::Parse(kCar, "car.json").Array("Wheels");
  EXPECT_EQ(wheels[0].Float("Radius"), 0.4f);
  EXPECT_EQ(wheels[0].File(), "car.json");
}

// One row of the table: text is parsed, read is run on the result, and message is how the expected
// error begins. A null read means that Parse itself has to throw.
struct Malformed {
  const char* text;
  std::function<void(const ContentReader&)> read;
  const char* message;
};

TEST(ContentReader, MalformedContentNamesTheFileAndField) {
  // The key is captured by value because ints has returned by the time a row runs. For [100, 200,
  // "300"] elements 0 and 1 read as integers and element 2 throws, which gives the path
  // CarPrices[2].
  auto ints = [](const char* key) {
    return [key](const ContentReader& r) {
      for (const auto& e : r.Array(key)) e.Int();
    };
  };
  // Byte positions count from one: the first text has 11 bytes, so its missing end is reported at
  // byte 12, and in the second the brace after the trailing comma is byte 13. 3000000000 is above
  // the 32-bit maximum of 2147483647, and 1e39 is above the largest float, about 3.4e38. The
  // "fast" row passes a default, which must not hide a value of the wrong type.
  const Malformed cases[] = {
      {R"({"Coins": 1)", nullptr, "f.json: invalid JSON at byte 12: parse error at line 1, column 12"},
      {R"({"Coins": 1,})", nullptr, "f.json: invalid JSON at byte 13: "},
      {"", nullptr, "f.json: invalid JSON at byte 1: "},
      {"{\"Name\": \"\xff\"}", nullptr, "f.json: invalid JSON at byte "},
      {"{}", [](auto& r) { r.Int("Coins"); }, "f.json: field 'Coins': missing"},
      {R"({"CarPrices": [100, 200, "300"]})", ints("CarPrices"),
       "f.json: field 'CarPrices[2]': expected an integer, found a string"},
      {R"({"Lives": 2.5})", [](auto& r) { r.Int("Lives"); }, "f.json: field 'Lives': expected an integer, found 2.5"},
      {R"({"Coins": 3000000000})", [](auto& r) { r.Int("Coins"); },
       "f.json: field 'Coins': expected a 32-bit integer, found 3000000000"},
      {R"({"Coins": -3000000000})", [](auto& r) { r.Int("Coins"); },
       "f.json: field 'Coins': expected a 32-bit integer, found -3000000000"},
      {R"({"Grip": "high"})", [](auto& r) { r.Float("Grip"); },
       "f.json: field 'Grip': expected a number, found a string"},
      {R"({"Grip": 1e39})", [](auto& r) { r.Float("Grip"); },
       "f.json: field 'Grip': expected a number in float range, found 1e+39"},
      {R"({"Grip": "fast"})", [](auto& r) { r.Float("Grip", 1.f); },
       "f.json: field 'Grip': expected a number, found a string"},
      {R"({"Unlocked": 1})", [](auto& r) { r.Bool("Unlocked"); },
       "f.json: field 'Unlocked': expected true or false, found 1"},
      {R"({"Name": null})", [](auto& r) { r.String("Name"); }, "f.json: field 'Name': expected a string, found null"},
      {R"({"Spawn": {"Position": [1, 2]}})", [](auto& r) { r.Child("Spawn").Vec3("Position"); },
       "f.json: field 'Spawn.Position': expected [x, y, z], found an array of 2"},
      {R"({"Spawn": {"Position": [1, "2", 3]}})", [](auto& r) { r.Child("Spawn").Vec3("Position"); },
       "f.json: field 'Spawn.Position[1]': expected a number, found a string"},
      {R"({"Spawn": [1, 2, 3]})", [](auto& r) { r.Child("Spawn"); },
       "f.json: field 'Spawn': expected an object, found an array of 3"},
      {R"({"Checkpoints": {}})", [](auto& r) { r.Array("Checkpoints"); },
       "f.json: field 'Checkpoints': expected an array, found an object"},
      {R"({"Cars": [{"Name": "a"}, {"Price": 1}]})",
       [](auto& r) {
         // Cars[0] has a name and passes; Cars[1] has only a price, so the path names both the
         // element and the field.
         for (const auto& car : r.Array("Cars")) car.String("Name");
       },
       "f.json: field 'Cars[1].Name': missing"},
      {R"({"Cars": [{"Name": "a"}, 5]})",
       [](auto& r) {
         // The default would cover a Name missing from an object, but 5 is not an object, so the
         // error stops at Cars[1] without adding a field name.
         for (const auto& car : r.Array("Cars")) car.String("Name", "");
       },
       "f.json: field 'Cars[1]': expected an object, found 5"},
      {"[1, 2]", [](auto& r) { r.Int("Coins"); }, "f.json: expected an object, found an array of 2"},
      {R"({"Theme": "noon"})", [](auto& r) { r.Fail("Theme", "expected day, dusk or night"); },
       "f.json: field 'Theme': expected day, dusk or night"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ContentReader r = ContentReader::Parse(c.text, "f.json");
      // Reached with a null read only if Parse accepted bad text. The assertion then leaves the
      // test before the empty std::function is called, which would throw bad_function_call instead
      // of reporting the row.
      ASSERT_TRUE(c.read) << "parsed";
      c.read(r);
      // This failure is not fatal, so the remaining rows still run.
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      // Only the beginning is compared, because some rows stop before the JSON parser's own
      // wording, and the \xff row stops even before the byte number.
      EXPECT_TRUE(std::string_view(e.what()).starts_with(c.message)) << e.what();
    }
  }
}

TEST(ContentReader, ParseFileReadsAFileAndNamesItInErrors) {
  testkit::TempDir temp;
  const fs::path dir = temp.path();
  // The unnamed stream closes at the end of its statement, so the text is in the file before
  // ParseFile opens it.
  std::ofstream(dir / "good.json") << R"({"Coins": 5})";
  std::ofstream(dir / "bad.json") << R"({"Coins": })";
  EXPECT_EQ(ContentReader::ParseFile(dir / "good.json").Int("Coins"), 5);
  EXPECT_EQ(ContentReader::ParseFile(dir / "good.json").File(), (dir / "good.json").string());
  // A file that reads without complaint gives "no error", which then shows up as a plain mismatch
  // in the comparisons below.
  auto errorOf = [](const fs::path& p) -> std::string {
    try {
      ContentReader::ParseFile(p);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(errorOf(dir / "missing.json"),
            (dir / "missing.json").string() + ": cannot read the file: No such file or directory");
  // The closing brace, standing where a value should be, is byte 11 of the text.
  EXPECT_TRUE(errorOf(dir / "bad.json").starts_with((dir / "bad.json").string() + ": invalid JSON at byte 11: "))
      << errorOf(dir / "bad.json");
  EXPECT_EQ(errorOf(dir), dir.string() + ": cannot read the file: not a regular file");
  // A FIFO in a content file's place would block the read until something writes to it.
  ASSERT_EQ(mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  EXPECT_EQ(errorOf(dir / "fifo.json"), (dir / "fifo.json").string() + ": cannot read the file: not a regular file");
}

}  // namespace
}  // namespace sc
