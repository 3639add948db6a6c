#include "levelfile/level_file.h"

#include "platform/resources/content_reader.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sc {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> LevelFiles() {
  std::vector<fs::path> files;
  for (const fs::path& dir : {fs::path(SC_CONTENT_DIR) / "levels", fs::path(SC_TESTS_DIR) / "levels-props"})
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Every shipped level (and the one with a prop of each kind) reads back as the model it was
// written from, and writing that model again gives the very same text.
TEST(LevelFile, EveryLevelRoundTripsThroughTheWriter) {
  auto files = LevelFiles();
  ASSERT_GE(files.size(), 20u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    LevelFile read = ReadLevelFile(file);
    std::string text = WriteLevelFile(read);
    LevelFile again = ParseLevelFile(text, file.filename().string());
    EXPECT_EQ(again, read);
    EXPECT_EQ(WriteLevelFile(again), text);
  }
}

// What the author left out stays out, so the theme still picks the colours; numbers keep
// their short form.
TEST(LevelFile, WritesOnlyWhatTheAuthorSetInShortNumbers) {
  const std::string text = R"({
  "name": "Hop", "theme": "dusk", "LevelReward": 0, "LevelTime": 20,
  "SpawnPoint": {"position": [0, 0, 0.1], "yaw": 0}, "FinishPoint": {"position": [0, 0, 30], "yaw": 0},
  "pieces": [{"kind": "box", "position": [0, -1, 15], "size": [12, 1, 40]},
             {"kind": "curve", "position": [0, 0, 35], "radius": 30, "angle": 90, "width": 12, "colour": "#112233"}],
  "volumes": [{"tag": "Finish", "position": [0, 0, 30], "size": [14, 6, 3]}],
  "autopilot": {"path": [[0, 0, 0], [0, 0, 40]], "speeds": [60.5, 0]}
})";
  std::string out = WriteLevelFile(ParseLevelFile(text, "hop.json"));
  EXPECT_NE(out.find(R"({"kind": "box", "position": [0, -1, 15], "size": [12, 1, 40]})"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("radius": 30, "angle": 90, "width": 12, "colour": "#112233"})"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("position": [0, 0, 0.1])"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("speeds": [60.5, 0])"), std::string::npos) << out;
  EXPECT_EQ(out.find("rotation"), std::string::npos) << out;
  EXPECT_EQ(out.find("pattern"), std::string::npos) << out;
  EXPECT_EQ(out.find("props"), std::string::npos) << out;
}

TEST(LevelFile, AMistakeNamesTheFileAndField) {
  try {
    ParseLevelFile(R"({"name": "x", "theme": "noon"})", "mine.json");
    FAIL() << "no error";
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(), "mine.json: field 'theme': unknown theme \"noon\" (known: \"dawn\", \"day\", \"dusk\", \"night\")");
  }
}

}  // namespace
}  // namespace sc
