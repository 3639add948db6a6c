// The player's progress survives kills, bad stored values and a second game on the same save.
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/prefs/data_dir_lock.h"
#include "platform/prefs/prefs.h"
#include "state/cash.h"
#include "state/catalogue.h"
#include "state/ghost_run.h"
#include "testkit/testkit.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>

namespace sc {
namespace {
namespace fs = std::filesystem;

constexpr int kLevels = 30;
constexpr int kCars = 8;
constexpr int kPrice = 100;
int Reward(int level) { return 150 + level; }
float RunTime(int level) { return 30.f + static_cast<float>(level) * 0.25f; }
// The run a completion saves as the level's ghost.
GhostRun Ghost() {
  GhostRun run;
  run.car = "car_0";
  run.samples.resize(300);
  return run;
}

// A game with kLevels levels and kCars cars of kPrice each, on the save in `dir`.
class SaveGame {
 public:
  explicit SaveGame(const fs::path& dir) {
    PreferenceStore::Open(dir);
    RegisterCatalogueKinds();
    auto cars = std::make_shared<S_AllCars>();
    for (int i = 0; i < kCars; ++i) {
      cars->vehicle_cars.push_back(fmt::format("car_{}", i));
      cars->CarPrices.push_back(kPrice);
      cars->carDescriptions.emplace_back();
      cars->CarOwnershipKeys.push_back(fmt::format("OwnedCar{}", i));
    }
    ResourceStore::Add("S_AllCars", cars);
    for (int i = 0; i < 5 + kLevels; ++i) SceneLoader::Register(i, {"empty", [](SceneBuild&) {}});
  }
  ~SaveGame() {
    PreferenceStore::Close();
    ResourceStore::Clear();
  }

 private:
  testkit::World world_;
};

// What a player does as fast as the game allows: finish the newest level, buy the next car.
// Returns when every level is done.
void PlayOn() {
  auto levels = S_AllLevels::Instance();
  auto cars = S_AllCars::Instance();
  while (levels->PP_UnlockedLevels() < kLevels) {
    int n = levels->PP_UnlockedLevels() - 1;
    S_AllLevels::Instance()->SaveCompletion(n, Reward(n), RunTime(n), Ghost());
    int next = 1;
    while (next < kCars && cars->IsCarBought(next)) ++next;
    if (next < kCars) cars->BuyCar(next, true);
  }
}

// Every completed level is paid, starred and has its ghost, and nothing else; every car owned
// is paid for.
std::string Inconsistency() {
  int unlocked = PreferenceStore::GetInt("unlockedLevels", 1);
  long long cash = 1000;
  for (int n = 0; n < kLevels; ++n) {
    int stars = PreferenceStore::GetInt(fmt::format("StarsEarned{}", n), 0);
    bool completed = n < unlocked - 1;
    if (stars != (completed ? 3 : 0)) return fmt::format("level {} has {} stars with {} unlocked", n, stars, unlocked);
    float best = PreferenceStore::GetFloat(fmt::format("BestTime{}", n), 0.f);
    if (best != (completed ? RunTime(n) : 0.f))
      return fmt::format("level {} has best time {} with {} unlocked", n, best, unlocked);
    if (completed && !ghost_file::Load(ghost_file::For(n), n)) return fmt::format("level {} has no ghost", n);
    if (completed) cash += Reward(n);
  }
  int owned = 0;
  bool gap = false;
  for (int i = 1; i < kCars; ++i) {
    bool bought = PreferenceStore::GetInt(fmt::format("OwnedCar{}", i), 0) != 0;
    if (bought && gap) return fmt::format("car {} owned out of order", i);
    gap = gap || !bought;
    owned += bought;
  }
  cash -= static_cast<long long>(owned) * kPrice;
  int current = PreferenceStore::GetInt("currentCar", 0);
  if (PreferenceStore::GetInt("cash", 1000) != cash)
    return fmt::format("cash {} but {} levels done and {} cars bought make {}", PreferenceStore::GetInt("cash", 1000),
                       unlocked - 1, owned, cash);
  if (current != owned) return fmt::format("car {} selected after buying {}", current, owned);
  return "";
}

TEST(SaveKill, AKillAtAnyMomentLeavesTheProgressWhole) {
  testkit::TempDir temp;
  const fs::path dir = temp.path();
  std::mt19937 rng(20261225);
  std::uniform_int_distribution<int> killAfterUs(0, 40000);
  int kills = 0;
  while (kills < 60) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("SC_PREFS_WRITE_DELAY_MS", "1", 1);  // widens the window inside each commit
      {
        SaveGame game(dir);
        PlayOn();
      }
      _exit(0);
    }
    usleep(killAfterUs(rng));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    {
      SaveGame game(dir);
      std::string problem = Inconsistency();
      ASSERT_EQ(problem, "") << "after kill " << kills;
    }
    if (WIFSIGNALED(status)) {
      ++kills;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      fs::remove_all(dir);  // every level played: start a new save
    }
  }
}

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::ClearHistory();
    game = std::make_unique<SaveGame>(dir);
  }
  static int LogLines(std::string_view text) {
    const auto& h = Log::History();
    return int(std::count_if(h.begin(), h.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  testkit::TempDir temp;
  fs::path dir = temp.path();
  std::unique_ptr<SaveGame> game;
};

TEST_F(SaveTest, StoredIndicesOutsideTheContentFallBackToTheNearestWithOneLogLine) {
  struct Case {
    const char* key;
    int stored;
    int (*read)();
    int expected;
  } cases[] = {
      {"currentCar", 99, [] { return S_AllCars::Instance()->PP_CurrentCar(); }, kCars - 1},
      {"currentCar", -1, [] { return S_AllCars::Instance()->PP_CurrentCar(); }, 0},
      {"currentLevel", INT_MAX, [] { return S_AllLevels::Instance()->PP_CurrentLevelNumber(); }, kLevels - 1},
      {"currentLevel", -5, [] { return S_AllLevels::Instance()->PP_CurrentLevelNumber(); }, 0},
      {"unlockedLevels", 0, [] { return S_AllLevels::Instance()->PP_UnlockedLevels(); }, 1},
      {"unlockedLevels", kLevels + 7, [] { return S_AllLevels::Instance()->PP_UnlockedLevels(); }, kLevels},
  };
  // Car and level are indices, so the highest valid values are 7 and 29, while unlockedLevels is a
  // count from 1 to 30: a stored 37 reads as 30 and a stored 0 as 1.
  for (const Case& c : cases) {
    PreferenceStore::SetInt(c.key, c.stored);
    Log::ClearHistory();
    EXPECT_EQ(c.read(), c.expected) << c.key << " " << c.stored;
    // The second read must give the same value without logging again; the count below covers both
    // reads.
    EXPECT_EQ(c.read(), c.expected);
    EXPECT_EQ(LogLines(fmt::format("stored '{}' is {}", c.key, c.stored)), 1) << c.key << " " << c.stored;
  }
  PreferenceStore::SetInt("currentCar", 99);
  EXPECT_EQ(S_AllCars::Instance()->CurrentCarTemplate(), fmt::format("car_{}", kCars - 1));
}

TEST_F(SaveTest, CashHoldsAtItsLimitInsteadOfWrapping) {
  Cash(INT_MAX - 10);
  S_AllLevels::Instance()->SaveCompletion(0, 1000, 40.f, Ghost());
  EXPECT_EQ(Cash(), INT_MAX);
  EXPECT_EQ(S_AllLevels::Instance()->PP_UnlockedLevels(), 2);
  AddCash(INT_MAX);
  EXPECT_EQ(Cash(), INT_MAX);
  Cash(5);
  AddCash(-INT_MAX);
  EXPECT_EQ(Cash(), 5 - INT_MAX);
  AddCash(INT_MIN);
  EXPECT_EQ(Cash(), INT_MIN);
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the game binary; returns its exit code with stdout and stderr in `output`. A game that
// should have refused to start but runs on is stopped after two minutes.
int RunGame(const std::string& args, std::string& output) {
  testkit::TempDir temp;
  fs::path out = temp / "out.txt";
  int status = std::system(fmt::format("timeout -s KILL 120 {} {} > {} 2>&1", SC_STUNTCAR_BIN, args, out.string()).c_str());
  output = ReadFile(out);
  return WEXITSTATUS(status);
}

// What another program reads from, or writes to, a game's save file.
std::optional<long long> RawValue(const fs::path& file, const char* key, const char* write = nullptr) {
  sqlite3* db = nullptr;
  std::optional<long long> out;
  // Without the create flag a missing file fails to open and gives an empty result, so polling
  // early cannot create the database ahead of the game.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    // The game may be writing at this moment; wait up to a second for its lock instead of failing
    // at once.
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* st = nullptr;
    std::string sql = write ? fmt::format("INSERT OR REPLACE INTO prefs VALUES ('{}', {})", key, write)
                            : fmt::format("SELECT value FROM prefs WHERE key = '{}'", key);
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    // Only a read yields a row. A write, a missing key or a table not yet created leaves the
    // result empty.
    if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  // SQLite wants the handle closed even when opening it failed.
  sqlite3_close(db);
  return out;
}

// A second game starts on the save while the first has just paid a level: the second is sent
// away with one line, and the first one's progress is all saved.
TEST(SaveSecondGame, IsTurnedAwayAndNoRewardIsLost) {
  testkit::TempDir dir;
  const fs::path data = dir / "data";
  const fs::path script = dir / "finish.txt";
  // The first game stays up until the test lets it go, or for the longest wait a script may
  // take: an hour of headless time. Millisecond frames make that hour last well past what a
  // loaded machine needs to start and turn away the second game.
  std::ofstream(script) << "set-pref int unlockedLevels 4\n"
                           "wait-until visible MainPanel timeout 20\n"
                           "wait-until text levelTimerText == \"0:50\" timeout 30\n"
                           "press throttle\n"
                           "wait-until log \"level_complete4\" timeout 5\n"
                           "wait-until pref int released == 1 timeout 3600\n";
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    fs::current_path(fs::path(SC_CONTENT_DIR).parent_path());
    execl(SC_STUNTCAR_BIN, SC_STUNTCAR_BIN, "--headless", "--data-dir", data.c_str(), "--script", script.c_str(),
          "--mission", "3", "--levels-dir", "tests/levels-flow", "--fixed-dt", "0.001", "--log-level", "error",
          nullptr);
    _exit(127);
  }
  for (int i = 0; i < 6000 && RawValue(data / "prefs.db", "StarsEarned3") != 3; ++i) usleep(10000);
  if (RawValue(data / "prefs.db", "StarsEarned3") != 3) {
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    FAIL() << "the first game did not finish its level: " << ReadFile(data / "stuntcar.log");
  }
  EXPECT_TRUE(DataDirLock(data).heldElsewhere());

  std::string output;
  EXPECT_EQ(RunGame(fmt::format("--headless --data-dir {} --seconds 1", data.string()), output), 1);
  EXPECT_EQ(output, fmt::format("stuntcar: another Stunt Car is already running on the data dir {}; close it first, "
                                "or start this one with another --data-dir\n",
                                data.string()));
  RawValue(data / "prefs.db", "released", "1");
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(data / "stuntcar.log");

  {
    Engine engine;
    PreferenceStore::Open(data);
    EXPECT_EQ(PreferenceStore::GetInt("cash", 1000), 3000);
    EXPECT_EQ(PreferenceStore::GetInt("StarsEarned3"), 3);
    EXPECT_EQ(PreferenceStore::GetInt("unlockedLevels"), 5);
  }
  // Once the first game has quit, the save is free again.
  EXPECT_EQ(RunGame(fmt::format("--headless --data-dir {} --frames 2", data.string()), output), 0) << output;
}

// What a run killed while writing left beside the save goes at the next start; the files
// themselves stay.
TEST(SaveStart, TemporariesAStoppedRunLeftAreRemoved) {
  testkit::TempDir dir;
  const fs::path data = dir / "data";
  fs::create_directories(data);
  const char* left[] = {"ghost_3.bin.tmp", "ghost_4.bin.tmp.Ab12Cd", "ad_consent.json.tmp"};
  for (const char* name : left) std::ofstream(data / name) << "half";
  std::ofstream(data / "ghost_3.bin") << "the saved ghost";
  std::string output;
  ASSERT_EQ(RunGame(fmt::format("--headless --data-dir {} --frames 2", data.string()), output), 0) << output;
  for (const char* name : left) EXPECT_FALSE(fs::exists(data / name)) << name;
  EXPECT_EQ(ReadFile(data / "ghost_3.bin"), "the saved ghost");
  EXPECT_NE(ReadFile(data / "stuntcar.log").find("removed 3 temporary files"), std::string::npos);
}

// Every option is checked, against the content too, before the data dir is touched; numbers
// are plain decimal.
TEST(SaveCommandLine, BadOptionsAreRefusedBeforeTheDataDir) {
  testkit::TempDir dir;
  const fs::path data = dir / "data";
  std::ofstream(dir / "bad_script.txt") << "jump 3\n";
  std::ofstream(dir / "bad_network.json") << "{\"banner\": ";
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--mission 2147483647", "--mission 2147483647: no such level; the levels run from 0 to 19"},
      {"--mission 20", "--mission 20: no such level"},
      {"--mission 020", "--mission 20: no such level"},
      {"--mission -1", "--mission: expected a number from 0 to 2147483647, got '-1'"},
      {"--mission 0x1", "--mission: expected a number from 0 to 2147483647, got '0x1'"},
      {"--mission +1", "--mission: expected a number from 0 to 2147483647, got '+1'"},
      {"--mission 99999999999999999999", "--mission: expected a number from 0 to 2147483647"},
      {"--frames 1e30", "--frames: expected a number from 0 to"},
      {"--frames 1e3", "--frames: expected a number from 0 to 1000000000000, got '1e3'"},
      {"--frames 2.5", "--frames: expected a number from 0 to 1000000000000, got '2.5'"},
      {"--seconds 0x10", "--seconds: expected a number from 0 to"},
      {"--fixed-dt nan", "--fixed-dt: expected a number from 0.0001 to 1, got 'nan'"},
      {"--fixed-dt 1e-2", "--fixed-dt: expected a number from 0.0001 to 1, got '1e-2'"},
      {"--fixed-dt .5", "--fixed-dt: expected a number from 0.0001 to 1, got '.5'"},
      {"--render-scale 0.39", "--render-scale: expected a number from 0.4 to 1, got '0.39'"},
      {"--window-size 640x360junk", "--window-size: expected WxH, at least 640x360"},
      {"--window-size 0x280x360", "--window-size: expected WxH, at least 640x360"},
      {"--window-size 99999999999x720", "--window-size: expected WxH, at least 640x360"},
      {"--script " + (dir / "bad_script.txt").string(), "bad_script.txt:1: unknown step 'jump'"},
      {"--ad-network " + (dir / "bad_network.json").string(), "bad_network.json"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(RunGame(fmt::format("--headless --data-dir {} {}", data.string(), c.args), output), 2) << c.args;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(data)) << c.args << ": the data dir was made";
  }
  struct Good {
    const char* args;
    const char* why;
  } good[] = {
      {"--render-scale 0.4", "the least scale itself, though 0.4 is not exact in a float"},
      {"--mission 019", "decimal with a leading zero, not octal"},
      {"--window-size 0640x0360 --fixed-dt 0.02", "leading zeros are still decimal"},
  };
  for (const Good& g : good) {
    std::string output;
    EXPECT_EQ(RunGame(fmt::format("--headless --data-dir {} --frames 1 {}", data.string(), g.args), output), 0)
        << g.why << ": " << output;
  }
}

}  // namespace
}  // namespace sc
