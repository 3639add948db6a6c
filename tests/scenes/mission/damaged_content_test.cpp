// Damaged car and catalogue files: the game names the file and field. Content it can't run
// without stops the start before the data dir is touched; in a running game a damaged file is
// met where it can be (a mission turns back to the menu with the error pop-up; without sounds
// it runs silent).
#include "flow/game_manager.h"
#include "flow/information_panel.h"
#include "flow/loading_manager.h"
#include "menus/main_menu.h"
#include "mission/gameplay.h"
#include "platform/audio/source/audio_clip.h"
#include "platform/audio/source/audio_system.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "platform/resources/resource_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "scenes/scenes.h"
#include "state/catalogue.h"
#include "testkit/game_systems.h"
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

// Damages one piece of a scratch copy of the game's content and checks how the game reports it, in
// two ways. The parameterised test loads the scenes in this process, steps them until the menu or
// the drive is reached, and searches the log history. StartCheck instead launches the real binary
// on its copy and judges the exit code, the printed text and what is left in the data dir. Both
// take their damage from tables of functions that receive a path, and both expect the message to
// continue straight on from the damaged file's full path.
std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The expected outcome also decides how the run starts: SetUp asks for a mission for every value
// except Menu.
enum class Then { Menu, BackToMenu, Drives };

struct Damage {
  const char* name;
  const char* file;  // under the content dir
  std::function<void(const fs::path&)> apply;
  const char* logged;  // after the file's path
  Then then;           // in the menu, or started straight into a mission
};

// GoogleTest finds this by the argument's namespace and uses it to show the parameter; otherwise
// it would print the struct's raw bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

void Truncate(const fs::path& p) {
  // The text must be read in full before the next line, since opening the output stream empties
  // the file. Half of a JSON object has lost its closing brace, so it can't parse.
  std::string text = Read(p);
  std::ofstream(p) << text.substr(0, text.size() / 2);
}
// Builds a damage function that replaces a single value and leaves the file valid JSON, so the
// game gets past parsing to its field checks. Numbers in the pointer are array indices from 0:
// "/engine/torqueCurve/1/torque" is the field reported as engine.torqueCurve[1].torque. The
// pointer is kept as a bare char pointer, so pass a string literal or something else that outlives
// the function.
auto Field(const char* pointer, json value) {
  return [pointer, value](const fs::path& p) {
    json j = json::parse(Read(p));
    j[json::json_pointer(pointer)] = value;
    std::ofstream(p) << j.dump();
  };
}
void Remove(const fs::path& p) { fs::remove(p); }

// The missing sound catalogue appears twice because running silent has to hold both in the menu
// and in a mission.
const Damage kDamages[] = {
    {"CarTruncated", "cars/car_0.json", Truncate, ": invalid JSON", Then::BackToMenu},
    {"CarMass", "cars/car_0.json", Field("/mass", -5), ": field 'mass': must be between", Then::BackToMenu},
    {"CarWheelRadius", "cars/car_0.json", Field("/wheelRadius", 1e9), ": field 'wheelRadius': must be between", Then::BackToMenu},
    {"CarSuspension", "cars/car_0.json", Field("/suspension/stiffness", 0), ": field 'suspension.stiffness'", Then::BackToMenu},
    {"CarTorque", "cars/car_0.json", Field("/engine/torqueCurve/1/torque", 1e6), ": field 'engine.torqueCurve[1].torque'",
     Then::BackToMenu},
    {"CarGearbox", "cars/car_0.json", Field("/gearbox/ratios", json::array()), ": field 'gearbox.ratios'", Then::BackToMenu},
    {"CarWheels", "cars/car_0.json", Field("/wheels", json::array()), ": field 'wheels': expected 4 wheels", Then::BackToMenu},
    {"CarBodyText", "cars/car_0.json", Field("/body", "box"), ": field 'body': expected an array", Then::BackToMenu},
    {"AllCarsMissing", "resources/S_AllCars.json", Remove, ": the S_AllCars catalogue is missing", Then::BackToMenu},
    {"AllCarsTruncated", "resources/S_AllCars.json", Truncate, ": invalid JSON", Then::BackToMenu},
    {"AllCarsShortArray", "resources/S_AllCars.json", Field("/CarPrices", json::array()),
     ": the four car arrays must have one entry per car", Then::BackToMenu},
    {"MyResourcesMissing", "resources/S_MyResources.json", Remove, ": the S_MyResources catalogue is missing", Then::BackToMenu},
    {"MyResourcesTruncated", "resources/S_MyResources.json", Truncate, ": invalid JSON", Then::BackToMenu},
    {"CountdownTooShort", "resources/S_MyResources.json", Field("/CountdownSprites", json::array({"a", "b"})),
     ": field 'CountdownSprites': needs 4 pictures", Then::BackToMenu},
    {"AudioClipsMissing", "resources/S_AllAudioClips.json", Remove, ": the S_AllAudioClips catalogue is missing", Then::Menu},
    {"AudioClipsTruncated", "resources/S_AllAudioClips.json", Truncate, ": invalid JSON", Then::Menu},
    {"AudioClipsInMission", "resources/S_AllAudioClips.json", Remove, ": the S_AllAudioClips catalogue is missing",
     Then::Drives},
};

class DamagedContentTest : public ::testing::TestWithParam<Damage> {
 protected:
  void SetUp() override {
    fs::copy(SC_CONTENT_DIR, root / "content", fs::copy_options::recursive);
    // The damage is done before the store is pointed at the copy, so nothing can load the good
    // version of the file first.
    GetParam().apply(root / "content" / GetParam().file);
    ResourceStore::SetContentDir(root / "content");
    PreferenceStore::Open(root / "data");
    Log::ClearHistory();
    ui::Canvas::SetWindowSize({1280, 720});
    PhysicsSystem::Get();
    testkit::AddGameSystems(world.engine(), root / "data");
    AudioClips::Preload();
    // The levels come from the source tree's test levels, not the damaged copy, so a mission that
    // turns back does so because of the damaged file.
    int first = RegisterScenes(fs::path(SC_CONTENT_DIR) / ".." / "tests" / "levels");
    S_AllLevels::Instance()->PP_CurrentLevelNumber(0);
    GameManager::run().startWithMission = GetParam().then != Then::Menu;
    ASSERT_TRUE(SceneLoader::LoadSceneNow(first));
  }
  // The preference store and the content dir are static state that outlives the fixture. The store
  // is closed here while its folder still exists, because the members are destroyed only after
  // TearDown, and the content dir goes back to the shipped one for whatever test runs next.
  void TearDown() override {
    PreferenceStore::Close();
    ResourceStore::SetContentDir(SC_CONTENT_DIR);
  }
  testkit::TempDir root;  // before the world, which uses it until it ends
  testkit::World world;
};

TEST_P(DamagedContentTest, NamesTheFileAndFieldAndGoesOn) {
  const Damage& d = GetParam();
  const std::string file = (root / "content" / d.file).string();
  auto inMenu = [] { return MainMenu::Instance && GameManager::ActiveSceneIndex() == 2; };
  switch (d.then) {
    case Then::BackToMenu:  // with the error pop-up, never driving
      ASSERT_TRUE(world.Until(inMenu, 3000));
      // The menu alone would not prove the refusal; the pop-up's text shows that the mission was
      // tried and turned back.
      EXPECT_EQ(InformationPanel::Instance->Paragraph, "Level not Found");
      EXPECT_FALSE(Gameplay::Instance);
      break;
    case Then::Menu:
      ASSERT_TRUE(world.Until(inMenu, 3000));
      world.Frames(30);  // the menu music would have started
      break;
    case Then::Drives:  // silent: the countdown and the drive go on
      ASSERT_TRUE(world.Until([] { return Gameplay::Instance && Gameplay::Instance->MainPanel->activeSelf(); }, 3000));
      break;
  }
  // Path and message are searched for as one string, so the right complaint about another file
  // doesn't pass. On failure the whole history is printed.
  EXPECT_TRUE(Log::HistoryContains(file + d.logged)) << fmt::format("{}", fmt::join(Log::History(), "\n"));
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Content, DamagedContentTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder itself is put back, so the game meets an empty folder rather than a missing one.
void Empty(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

// A copy of the shipped content in the test's own folder, to damage.
class StartCheck : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy(SC_CONTENT_DIR, content, fs::copy_options::recursive); }
  // The game started on the copy; its exit code, with stdout and stderr in `output`.
  int Start(std::string& output) {
    // With sound content the game runs a single frame and exits with 0, which is what
    // AnExistingSaveIsLeftAsItWas relies on for its first start.
    const std::vector<std::string> argv{SC_STUNTCAR_BIN, "--headless", "--frames", "1", "--data-dir", data.string(),
                                        "--content-dir", content.string()};
    // Kept beside the data dir, not in it, so that capturing the output neither creates that
    // folder nor shows up in a Snapshot.
    const fs::path out = dir / "output.txt";
    int code = testkit::WaitFor(testkit::Spawn(argv, {}, out), std::chrono::seconds(60));
    output = Read(out);
    return code;
  }
  testkit::TempDir dir;
  // Members are initialised in the order declared, so dir has to stay above the two paths built
  // from it.
  const fs::path content = dir / "content";
  const fs::path data = dir / "data";
};

struct Fault {
  const char* file;  // under the content dir
  std::function<void(const fs::path&)> apply;
  const char* said;  // after the file's path
};

TEST_F(StartCheck, AFaultNamesTheFileAndFieldAndStopsBeforeTheDataDir) {
  // The expected text may stop short of the full message. For the removed car_3.json it is just ":
  // ", which pins the file's path and leaves the reason open.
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
      {"cars/car_2.json", Field("/body/4/size/2", 1e6),
       ": field 'body[4].size': every extent must be above 0 and at most 10"},
      {"cars/car_1.json", Field("/colliders/0/size/1", -1), ": field 'colliders[0].size': every extent must be above 0"},
      {"cars/car_4.json", Field("/body/3/offset", json::array({0, 50, 0})),
       ": field 'body[3].offset': every coordinate must be between -10 and 10, found [0, 50, 0]"},
      {"cars/car_0.json", Field("/wheels/2/position/2", -8),
       ": field 'wheels[2].position': every coordinate must be between -5 and 5"},
      {"cars/car_3.json", Field("/centerOfMass/1", 9), ": field 'centerOfMass': every coordinate must be between -5 and 5"},
      {"levels", Empty, ": no level files (*.json) to play"},
  };
  // An undamaged baseline, taken before the first fault. Each round rebuilds content from it, so
  // faults don't pile up and an earlier one can't be reported in place of the one under test.
  const fs::path shipped = dir / "shipped";
  fs::copy(content, shipped, fs::copy_options::recursive);
  for (const Fault& f : faults) {
    SCOPED_TRACE(fmt::format("{}{}", f.file, f.said));
    fs::remove_all(content);
    fs::copy(shipped, content, fs::copy_options::recursive);
    f.apply(content / f.file);
    std::string output;
    EXPECT_EQ(Start(output), 1);
    const std::string line = fmt::format("stuntcar: {}{}", (content / f.file).string(), f.said);
    // Compares only the start of the output. substr shortens the count when the output is shorter
    // than the line, so an early exit shows up as a mismatch, not an exception.
    EXPECT_EQ(output.substr(0, line.size()), line);
    // Exactly one newline means one fault on one line, with no further messages after it.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    // The test never creates this folder, so if it exists the game made it. It isn't cleared
    // between rounds: one early write makes the later rounds fail here too.
    EXPECT_FALSE(fs::exists(data)) << "no data dir, save, lock or log";
  }
}

TEST_F(StartCheck, AnEmptyContentDirIsRefusedByItsFirstCatalogue) {
  Empty(content);
  std::string output;
  EXPECT_EQ(Start(output), 1);
  // Compared whole, unlike the table above: nothing may follow the first missing catalogue, though
  // the others are gone as well.
  EXPECT_EQ(output, fmt::format("stuntcar: {}: missing\n", (content / "resources" / "S_AllLevels.json").string()));
  EXPECT_FALSE(fs::exists(data));
}

// What a player's data dir holds, file by file.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  // Keyed by full path, so comparing two snapshots catches added and removed files as well as
  // changed contents.
  for (const auto& e : fs::recursive_directory_iterator(folder)) files[e.path().string()] = Read(e.path());
  return files;
}

TEST_F(StartCheck, AnExistingSaveIsLeftAsItWas) {
  std::string output;
  // This start has to come before the damage, as it is the one that creates the save.
  ASSERT_EQ(Start(output), 0) << output;
  const auto before = Snapshot(data);
  // Makes sure there is a save to protect; otherwise the final comparison could pass without one.
  ASSERT_TRUE(before.contains((data / "prefs.db").string()));
  // Field only returns the function; the second pair of parentheses applies it to the file at
  // once.
  Field("/CarPrices/1", -8000)(content / "resources" / "S_AllCars.json");
  EXPECT_EQ(Start(output), 1);
  EXPECT_EQ(Snapshot(data), before);
}

}  // namespace
}  // namespace sc
