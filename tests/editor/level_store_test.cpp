#include "editor/level_store.h"

#include "editor/editor_model.h"

#include <fmt/format.h>
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace sc {
namespace {

namespace fs = std::filesystem;

class LevelStore : public ::testing::Test {
 protected:
  testkit::TempDir tmp;
  fs::path dir = tmp.path();
};

// A typed name picks the file's name inside the folder and nowhere else.
TEST_F(LevelStore, ALevelsNameBecomesASafeFileNameInTheFolder) {
  const std::pair<std::string, std::string> cases[] = {
      {"Jump Street", "jump-street.json"},   {"../../etc/passwd", "etc-passwd.json"},
      {"/abs/path", "abs-path.json"},        {"", "level.json"},
      {"日本語", "level.json"},               {"a\\b:c*?", "a-b-c.json"},
      {std::string(80, 'x'), std::string(40, 'x') + ".json"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(NewLevelPath(dir, name), dir / file) << name;
  std::ofstream(dir / "jump-street.json") << "{}";
  std::ofstream(dir / "jump-street-2.json.autosave") << "{}";
  EXPECT_EQ(NewLevelPath(dir, "Jump Street"), dir / "jump-street-3.json");
}

TEST_F(LevelStore, AnAutosaveIsOfferedUntilTheLevelIsSaved) {
  fs::path file = dir / "mine.json";
  EditorModel m;
  std::string why;
  ASSERT_TRUE(SaveLevel(file, m.level(), why)) << why;
  EXPECT_FALSE(PendingAutosave(file));
  m.AppendPiece("ramp");
  ASSERT_TRUE(WriteAutosave(file, m.level(), why)) << why;
  auto pending = PendingAutosave(file);
  ASSERT_TRUE(pending);
  EXPECT_EQ(*pending, m.level());
  EXPECT_EQ(FilesWithAutosave(dir), std::vector<fs::path>{file});
  ASSERT_TRUE(SaveLevel(file, m.level(), why)) << why;
  EXPECT_FALSE(PendingAutosave(file));  // the same as the file: nothing to offer
  DropAutosave(file);
  EXPECT_TRUE(FilesWithAutosave(dir).empty());
  EXPECT_EQ(LevelFilesIn(dir), std::vector<fs::path>{file});

  std::ofstream(AutosavePath(file)) << "{ half a";
  EXPECT_FALSE(PendingAutosave(file));  // a broken one is not offered
}

// The tab lists every level file of the folder: a broken one with why, naming file and field;
// a level's key follows its content.
TEST_F(LevelStore, MyLevelsReadsEveryFileAndSaysWhyABrokenOneIsNot) {
  EditorModel m;
  std::string why;
  ASSERT_TRUE(SaveLevel(dir / "a.json", m.level(), why)) << why;
  std::ofstream(dir / "b.json") << R"({"name": "x", "theme": "noon"})";
  std::ofstream(dir / "notes.txt") << "not a level";
  auto levels = ReadMyLevels(dir);
  ASSERT_EQ(levels.size(), 2u);
  ASSERT_TRUE(levels[0].level);
  EXPECT_EQ(levels[0].key, LevelKey(WriteLevelFile(m.level())));
  EXPECT_FALSE(levels[1].level);
  EXPECT_EQ(levels[1].error.rfind("b.json: field 'theme': unknown theme \"noon\"", 0), 0u) << levels[1].error;

  m.AppendPiece("box");
  EXPECT_NE(LevelKey(WriteLevelFile(m.level())), levels[0].key);
}

// Killed at any moment of a save, the file is the old level or the new one, whole.
TEST_F(LevelStore, AKillDuringASaveLeavesTheOldOrTheNewFileWhole) {
  fs::path file = dir / "mine.json";
  EditorModel a, b;
  for (int i = 0; i < 200; ++i) b.AppendPiece(i % 7 == 3 ? "curve" : "box");  // a larger file: a longer write
  const std::string oldText = WriteLevelFile(a.level()), newText = WriteLevelFile(b.level());
  std::string why;
  ASSERT_TRUE(SaveLevel(file, a.level(), why)) << why;
  std::mt19937 rng(31);
  std::uniform_int_distribution<int> killAfterUs(0, 20000);
  for (int kill = 0; kill < 40; ++kill) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string error;
      for (int i = 0;; ++i) SaveLevel(file, i % 2 ? a.level() : b.level(), error);
    }
    usleep(killAfterUs(rng));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(text == oldText || text == newText) << "after kill " << kill << ": " << text.size() << " bytes";
  }
}

}  // namespace
}  // namespace sc
