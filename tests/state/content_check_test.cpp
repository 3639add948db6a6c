// Content the game can't run without is checked before the game touches the data dir: a fault
// stops the start with one line naming the file and field, exit 1, and leaves no trace.
#include "testkit/process.h"
#include "testkit/testkit.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace sc {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// A file that can't be opened reads as an empty string, so a caller can't tell it from an empty
// file.
std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Returns an edit to be applied later to whichever file it is given. The JSON pointer counts from
// 0, so "/CarPrices/2" replaces the third price. Only the pointer's address is captured, so it
// must outlive the edit, as the string literals here do.
auto Field(const char* pointer, json value) {
  return [pointer, value](const fs::path& p) {
    json j = json::parse(Read(p));
    j[json::json_pointer(pointer)] = value;
    std::ofstream(p) << j.dump();
  };
}
void Truncate(const fs::path& p) {
  // Read before the output stream opens, because opening it empties the file.
  std::string text = Read(p);
  std::ofstream(p) << text.substr(0, text.size() / 2);
}
void Remove(const fs::path& p) { fs::remove_all(p); }
// Leaves the folder in place with nothing in it, which is a different fault from a folder that is
// gone.
void Empty(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

// A copy of the shipped content in the test's own folder, to damage.
class StartCheck : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy(SC_CONTENT_DIR, content, fs::copy_options::recursive); }
  // The game started on the copy; its exit code, with stdout and stderr in `output`.
  int Start(std::string& output, std::vector<std::string> extra = {}) {
    std::vector<std::string> argv{SC_STUNTCAR_BIN, "--headless", "--frames", "1", "--data-dir", data.string(),
                                  "--content-dir", content.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // Kept beside the data dir rather than in it, so capturing the output neither creates that
    // folder nor shows up in a snapshot of it.
    const fs::path out = dir / "output.txt";
    int code = testkit::WaitFor(testkit::Spawn(argv, {}, out), std::chrono::seconds(60));
    output = Read(out);
    return code;
  }
  // Declared first because the two paths below are built from it.
  testkit::TempDir dir;
  const fs::path content = dir / "content";
  // Only a path: nothing in the fixture creates the folder, so if it exists after a start, the
  // game made it.
  const fs::path data = dir / "data";
};

struct Fault {
  const char* file;  // under the content dir
  std::function<void(const fs::path&)> apply;
  const char* said;  // after the file's path
};

TEST_F(StartCheck, AFaultNamesTheFileAndFieldAndStopsBeforeTheDataDir) {
  // Each row damages one file and gives the start of the message expected after its path. A
  // pointer such as "/carDescriptions/1/Grip" comes back in the message as
  // carDescriptions[1].Grip. Some rows stop early, as car_3.json's ": " does, and so pin down the
  // file but not the wording that follows.
  const Fault faults[] = {
      {"resources/S_AllLevels.json", Remove, ": missing"},
      {"resources/S_AllLevels.json", Truncate, ": invalid JSON at byte"},
      {"resources/S_AllLevels.json", Field("/levelButtonTemplate", 3),
       ": field 'levelButtonTemplate': expected a string, found 3"},
      {"resources/S_AllCars.json", Remove, ": missing"},
      {"resources/S_AllCars.json", Field("/CarPrices/2", -5),
       ": field 'CarPrices[2]': must be between 0 and 10000000, found -5"},
      {"resources/S_AllCars.json", Field("/CarPrices/4", 2000000000),
       ": field 'CarPrices[4]': must be between 0 and 10000000, found 2000000000"},
      {"resources/S_AllCars.json", Field("/carDescriptions/1/Grip", 1.5),
       ": field 'carDescriptions[1].Grip': must be between 0 and 1, found 1.5"},
      {"resources/S_AllCars.json", Field("/vehicle_cars/1", "../cars/car_1"),
       ": field 'vehicle_cars[1]': expected a car template name"},
      {"resources/S_AllCars.json", Field("/CarOwnershipKeys", json::array({"a", "b"})),
       ": the four car arrays must have one entry per car"},
      {"resources/S_MyResources.json", Remove, ": missing"},
      {"resources/S_MyResources.json", Field("/CarButtonSprite", json::array({"car_card_1"})),
       ": field 'CarButtonSprite': needs one picture per car after the first, 4, found 1"},
      {"cars/car_3.json", Remove, ": "},
      {"cars/car_0.json", Field("/mass", -5), ": field 'mass': must be between 200 and 5000, found -5"},
      {"cars/car_2.json", Field("/body/1/size/2", 1e6),
       ": field 'body[1].size': every extent must be above 0 and at most 10"},
      {"cars/car_1.json", Field("/colliders/0/size/1", -1), ": field 'colliders[0].size': every extent must be above 0"},
      {"cars/car_4.json", Field("/body/3/offset", json::array({0, 50, 0})),
       ": field 'body[3].offset': every coordinate must be between -10 and 10, found [0, 50, 0]"},
      {"cars/car_0.json", Field("/wheels/2/position/2", -8),
       ": field 'wheels[2].position': every coordinate must be between -5 and 5"},
      {"cars/car_3.json", Field("/centerOfMass/1", 9), ": field 'centerOfMass': every coordinate must be between -5 and 5"},
      {"levels", Empty, ": no level files (*.json) to play"},
  };
  // An undamaged copy taken before the loop, since each row spoils the content folder.
  const fs::path shipped = dir / "shipped";
  fs::copy(content, shipped, fs::copy_options::recursive);
  for (const Fault& f : faults) {
    SCOPED_TRACE(fmt::format("{}{}", f.file, f.said));
    // Clearing the folder first matters: copying over it would collide with the files already
    // there, and damage from the row before must not be what stops this start.
    fs::remove_all(content);
    fs::copy(shipped, content, fs::copy_options::recursive);
    f.apply(content / f.file);
    std::string output;
    EXPECT_EQ(Start(output), 1);
    const std::string line = fmt::format("stuntcar: {}{}", (content / f.file).string(), f.said);
    // Compares just the beginning, as the message may go on after the expected text. Output
    // shorter than that gives a shorter substring and a failed comparison, not an exception. The
    // newline count below then holds the whole output to one line.
    EXPECT_EQ(output.substr(0, line.size()), line);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    // The data path is the same for every row, so a folder left by one fault would also fail the
    // rows after it.
    EXPECT_FALSE(fs::exists(data)) << "no data dir, save, lock or log";
  }
}

TEST_F(StartCheck, AnEmptyContentDirIsRefusedByItsFirstCatalogue) {
  Empty(content);
  std::string output;
  EXPECT_EQ(Start(output), 1);
  // Matched whole, unlike the table above: with everything missing, just the first catalogue is
  // reported, not a list of all that is absent.
  EXPECT_EQ(output, fmt::format("stuntcar: {}: missing\n", (content / "resources" / "S_AllLevels.json").string()));
  EXPECT_FALSE(fs::exists(data));
}

// What a player's data dir holds, file by file.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  // Keyed by path with the contents as value, so comparing two snapshots shows a file added,
  // removed or changed.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) files[e.path().string()] = Read(e.path());
  return files;
}

TEST_F(StartCheck, AnExistingSaveIsLeftAsItWas) {
  std::string output;
  // A healthy start comes first to create the save. Without it the comparison at the end would
  // have nothing to protect, which is also why prefs.db must be in the first snapshot.
  ASSERT_EQ(Start(output), 0) << output;
  const auto before = Snapshot(data);
  ASSERT_TRUE(before.contains((data / "prefs.db").string()));
  // The content is damaged only now, after the save exists, so the second start meets a player's
  // real data with a price below the allowed 0.
  Field("/CarPrices/1", -8000)(content / "resources" / "S_AllCars.json");
  EXPECT_EQ(Start(output), 1);
  EXPECT_EQ(Snapshot(data), before);
}

}  // namespace
}  // namespace sc
