/*
 * Takes the static PreferenceStore through its life on a real directory: opening, writing, closing
 * and reopening, then damaged files, full disks, foreign locks, links, read-only directories and
 * two processes at once. The fixture gives each test a fresh temporary directory and an engine
 * that owns the store, and closes the store before and after, since its state is shared by the
 * whole process. Outcomes are judged by the values read back, by the bytes or rows on file and by
 * counting log lines. Tests that lower process limits or change the user do so in a child process.
 */
#include "platform/prefs/prefs.h"
#include "testkit/testkit.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/prefs/data_dir_lock.h"

#include <sqlite3.h>

namespace sc {
namespace {
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces what was there. The temporary stream closes at the end of the statement, so the bytes
// are on file when the function returns.
void writeBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Counts lines, not occurrences, since the history was last cleared. Tests use it to show that a
// message came exactly once.
int logLinesContaining(std::string_view text) {
  const auto& h = Log::History();
  return int(
      std::count_if(h.begin(), h.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferenceStore::Close();
    std::string tmpl = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
    // mkdtemp fills in the X's inside tmpl itself, so it needs a writable string. The data
    // directory below root is left uncreated: making it is up to Open or the test.
    root = mkdtemp(tmpl.data());
    dataDir = root / "data";
    Log::ClearHistory();
  }
  void TearDown() override {
    PreferenceStore::Close();
    // Gives the owner full rights on root again so it can be emptied. This does not reach into
    // subdirectories, so a test that locks one with files in it must unlock it itself.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root);
  }
  // Closing and reopening in the same process drops what is in memory, so later reads show what
  // reached the file.
  void restart() {
    PreferenceStore::Close();
    PreferenceStore::Open(dataDir);
  }
  fs::path root, dataDir;
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();  // the store is its
};

// Two levels of the path are missing, and Open must create both with mode 0700.
TEST_F(PrefsTest, FreshStoreCreatesTheFileAndReadsDefaults) {
  dataDir = root / "share" / "stuntcar";
  PreferenceStore::Open(dataDir);
  EXPECT_TRUE(fs::exists(dataDir / "prefs.db"));
  for (const fs::path& dir : {root / "share", dataDir}) {
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir << ": the save is the player's own";
  }
  EXPECT_EQ(PreferenceStore::GetInt("Coins"), 0);
  EXPECT_EQ(PreferenceStore::GetInt("Coins", 250), 250);
  EXPECT_EQ(PreferenceStore::GetFloat("Volume", 0.8f), 0.8f);
  // The reads above passed defaults; none of them may have been stored.
  EXPECT_FALSE(PreferenceStore::HasKey("Coins"));
}

TEST_F(PrefsTest, ValuesSurviveARestartExactly) {
  PreferenceStore::Open(dataDir);
  const int ints[] = {0, -1, 42, INT_MAX, INT_MIN};
  // Edge values: a fraction with no exact binary form, negative zero, the largest float, the
  // smallest denormal and minus infinity.
  const float floats[] = {0.1f, -0.f, 3.4028235e38f, 1e-45f, -std::numeric_limits<float>::infinity()};
  for (int i = 0; i < 5; ++i) {
    PreferenceStore::SetInt(fmt::format("int{}", i), ints[i]);
    PreferenceStore::SetFloat(fmt::format("float{}", i), floats[i]);
  }
  PreferenceStore::SetInt("Coins", 10);
  PreferenceStore::SetInt("Coins", 20);
  // The empty string is a key like others, and the next key would break the statement if it were
  // pasted into the SQL instead of passed as data.
  PreferenceStore::SetInt("", 5);
  PreferenceStore::SetInt("Name with 'quotes'; DROP TABLE prefs;--", 6);
  restart();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(PreferenceStore::GetInt(fmt::format("int{}", i), 7), ints[i]);
    float f = PreferenceStore::GetFloat(fmt::format("float{}", i), 7.f);
    EXPECT_EQ(f, floats[i]);
    // -0.f equals 0.f, so the comparison above cannot notice a lost sign.
    EXPECT_EQ(std::signbit(f), std::signbit(floats[i]));
  }
  EXPECT_EQ(PreferenceStore::GetInt("Coins"), 20);
  EXPECT_EQ(PreferenceStore::GetInt(""), 5);
  EXPECT_EQ(PreferenceStore::GetInt("Name with 'quotes'; DROP TABLE prefs;--"), 6);
  EXPECT_TRUE(PreferenceStore::HasKey("Coins"));
}

// Kinds are not converted on reading: an int 3 asked for as a float gives the default -1, not 3.0.
TEST_F(PrefsTest, AKeyReadAsTheOtherKindGivesTheDefault) {
  PreferenceStore::Open(dataDir);
  PreferenceStore::SetInt("Level", 3);
  PreferenceStore::SetFloat("Volume", 0.5f);
  EXPECT_EQ(PreferenceStore::GetFloat("Level", -1.f), -1.f);
  EXPECT_EQ(PreferenceStore::GetInt("Volume", -1), -1);
  // Setting the other kind replaces the value and its kind.
  PreferenceStore::SetFloat("Level", 2.f);
  restart();
  EXPECT_EQ(PreferenceStore::GetInt("Level", -1), -1);
  EXPECT_EQ(PreferenceStore::GetFloat("Level", -1.f), 2.f);
}

TEST_F(PrefsTest, NaNIsRefusedAndTheStoredValueKept) {
  PreferenceStore::Open(dataDir);
  PreferenceStore::SetFloat("Speed", 1.5f);
  PreferenceStore::SetFloat("Speed", std::nanf(""));
  EXPECT_EQ(PreferenceStore::GetFloat("Speed"), 1.5f);
  EXPECT_TRUE(Log::HistoryContains("refusing NaN for 'Speed'"));
  // A refused value is not a failed write, so the message about keeping values in memory must not
  // appear.
  EXPECT_EQ(logLinesContaining("kept in memory"), 0);
}

// The store accepts values while closed but holds them in memory only. Open starts from the file
// and drops "Early", and Close likewise forgets "Saved", though that one is on file.
TEST_F(PrefsTest, WorksInMemoryBeforeOpenAndAfterClose) {
  EXPECT_EQ(PreferenceStore::GetInt("Early", 3), 3);
  PreferenceStore::SetInt("Early", 4);
  EXPECT_EQ(PreferenceStore::GetInt("Early", 3), 4);
  PreferenceStore::Open(dataDir);
  EXPECT_FALSE(PreferenceStore::HasKey("Early"));
  PreferenceStore::SetInt("Saved", 1);
  PreferenceStore::Close();
  EXPECT_EQ(PreferenceStore::GetInt("Saved", 9), 9);
  EXPECT_EQ(logLinesContaining("kept in memory"), 0);
}

// A real store file holding `keys` values, closed cleanly.
std::string makeRealDatabase(const fs::path& dataDir, int keys) {
  PreferenceStore::Open(dataDir);
  for (int i = 0; i < keys; ++i) PreferenceStore::SetInt(fmt::format("LevelStars_{:04}", i), i);
  PreferenceStore::Close();
  // Read only after Close: SQLite can keep recent writes in the -wal file until the last
  // connection closes, and the main file alone would then be incomplete.
  return readBytes(dataDir / "prefs.db");
}

// The name becomes part of the gtest name, so it may hold only letters, digits and underscores.
struct DamageCase {
  const char* name;
  std::string (*damage)(const fs::path& dataDir);  // writes the damaged file, returns its bytes
};

const DamageCase kDamageCases[] = {
    {"Garbage",
     [](const fs::path& d) {
       std::string bytes = "this is not a database, just some text the player's disk turned into\n";
       writeBytes(d / "prefs.db", bytes);
       // A leftover -wal belongs to the old file. The test checks that it moves aside as well, so
       // the new database does not pick it up.
       writeBytes(d / "prefs.db-wal", "stale wal");
       return bytes;
     }},
    {"TruncatedToHalf",
     [](const fs::path& d) {
       // 3000 keys make the file many pages long, so cutting it in half loses real data while the
       // header stays intact.
       std::string bytes = makeRealDatabase(d, 3000);
       bytes.resize(bytes.size() / 2);
       writeBytes(d / "prefs.db", bytes);
       return bytes;
     }},
    {"TruncatedInsideTheHeader",
     [](const fs::path& d) {
       // An SQLite header is 100 bytes long, so 60 bytes end inside it.
       std::string bytes = makeRealDatabase(d, 10).substr(0, 60);
       writeBytes(d / "prefs.db", bytes);
       return bytes;
     }},
    {"CorruptPage",
     [](const fs::path& d) {
       std::string bytes = makeRealDatabase(d, 3000);
       // With 4096-byte pages this overwrites the first 300 bytes of the fourth page, 12288 to
       // 12587. The header stays valid, so the damage is found only by looking further in.
       for (size_t i = 3 * 4096; i < 3 * 4096 + 300; ++i) bytes[i] = char(0xA5);
       writeBytes(d / "prefs.db", bytes);
       return bytes;
     }},
    {"SomeoneElsesDatabase",
     [](const fs::path& d) {
       std::string bytes = makeRealDatabase(d, 1);
       // Same file format, but the prefs table has other columns.
       std::string swapped = bytes;
       // SQLite stores the table's CREATE text in the file. The replacement has the same 9
       // characters, so no offset moves and the file stays a well-formed database.
       auto at = swapped.find("value ANY");
       if (at != std::string::npos) swapped.replace(at, 9, "price ANY");
       writeBytes(d / "prefs.db", swapped);
       return swapped;
     }},
};

class PrefsDamageTest : public PrefsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PrefsDamageTest, DamagedFileIsMovedAsideAndTheGameStartsOnDefaults) {
  fs::create_directories(dataDir);
  const std::string damaged = GetParam().damage(dataDir);
  // Noted before Open, which moves the file away. The history is cleared next because building the
  // database also uses the store.
  const bool hadWal = fs::exists(dataDir / "prefs.db-wal");
  Log::ClearHistory();

  PreferenceStore::Open(dataDir);

  ASSERT_EQ(logLinesContaining("damaged"), 1) << fmt::format("{}", fmt::join(Log::History(), "\n"));
  std::optional<fs::path> aside;
  for (const auto& e : fs::directory_iterator(dataDir)) {
    std::string n = e.path().filename().string();
    // The companions carry the same prefix, so they are skipped to find the copy of the main file.
    if (n.starts_with("prefs.db.damaged-") && !n.ends_with("-wal") && !n.ends_with("-shm")) aside = e.path();
  }
  ASSERT_TRUE(aside);
  EXPECT_TRUE(Log::HistoryContains(aside->string()));
  EXPECT_EQ(readBytes(*aside), damaged);
  if (hadWal) {
    EXPECT_EQ(readBytes(aside->string() + "-wal"), "stale wal");
    // The new store may have a -wal of its own by now, so the check is for different content, not
    // for a missing file.
    EXPECT_NE(readBytes(dataDir / "prefs.db-wal"), "stale wal");
  }

  EXPECT_EQ(PreferenceStore::GetInt("LevelStars_0001", -1), -1);
  PreferenceStore::SetInt("Coins", 100);
  restart();
  EXPECT_EQ(PreferenceStore::GetInt("Coins"), 100);
  // Still one line after the restart: the fresh file opens normally and is not moved aside in its
  // turn.
  EXPECT_EQ(logLinesContaining("damaged"), 1);
  EXPECT_EQ(logLinesContaining("kept in memory"), 0);
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both passes are likely to fall in the same second, so a copy named by time alone would overwrite
// the first one. The second pass writes its junk over the fresh database that the first Open left
// behind.
TEST_F(PrefsTest, TwoDamagedFilesInOneSecondKeepBothCopies) {
  fs::create_directories(dataDir);
  for (const char* bytes : {"first junk", "second junk"}) {
    PreferenceStore::Close();
    writeBytes(dataDir / "prefs.db", bytes);
    PreferenceStore::Open(dataDir);
  }
  std::vector<std::string> copies;
  for (const auto& e : fs::directory_iterator(dataDir))
    if (e.path().filename().string().starts_with("prefs.db.damaged-")) copies.push_back(readBytes(e.path()));
  // Directory order is unspecified, so the copies are sorted before comparing.
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (std::vector<std::string>{"first junk", "second junk"}));
}

// make prepares the obstacle under root and returns the path to use as the data directory.
struct UnusableDirCase {
  const char* name;
  bool needsNonRoot;
  fs::path (*make)(const fs::path& root);
};

const UnusableDirCase kUnusableDirCases[] = {
    {"UnderARegularFile", false,
     [](const fs::path& root) {
       writeBytes(root / "file", "x");
       // A path below a regular file cannot be created even by root, so this case needs no check
       // of the user.
       return root / "file" / "stuntcar";
     }},
    {"ReadOnlyDir", true,
     [](const fs::path& root) {
       fs::create_directories(root / "ro");
       chmod((root / "ro").c_str(), 0500);
       return root / "ro";
     }},
};

class PrefsUnusableDirTest : public PrefsTest, public ::testing::WithParamInterface<UnusableDirCase> {};

TEST_P(PrefsUnusableDirTest, LogsOnceAndKeepsValuesForTheSession) {
  // Root ignores permission bits, so a read-only dir stops nothing.
  if (GetParam().needsNonRoot && geteuid() == 0) GTEST_SKIP() << "running as root";
  dataDir = GetParam().make(root);
  PreferenceStore::Open(dataDir);
  // A hundred failing writes must still give a single log line, and the values must read back from
  // memory.
  for (int i = 0; i < 100; ++i) PreferenceStore::SetInt(fmt::format("k{}", i), i);
  PreferenceStore::SetFloat("Volume", 0.25f);
  EXPECT_EQ(PreferenceStore::GetInt("k99"), 99);
  EXPECT_EQ(PreferenceStore::GetFloat("Volume"), 0.25f);
  EXPECT_EQ(logLinesContaining("kept in memory"), 1) << fmt::format("{}", fmt::join(Log::History(), "\n"));
  EXPECT_FALSE(fs::exists(dataDir / "prefs.db"));
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsUnusableDirTest, ::testing::ValuesIn(kUnusableDirCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file size limit stands in for a full disk: writes past it fail (EFBIG) instead of raising
// SIGXFSZ. Returns the limit before.
rlim_t LimitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlim_t before = limit.rlim_cur;
  // Only the soft limit changes. The hard limit stays, so an ordinary user can raise the soft one
  // again afterwards.
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
  return before;
}

// Runs in a child so the file size limit stays there.
void playOnAFullDisk(const fs::path& dataDir) {
  std::string problems;
  // The parent sees only the exit status and stderr, so failed checks are gathered as text and
  // turned into exit code 1 at the end.
  auto check = [&](bool ok, const char* what) {
    if (!ok) problems += fmt::format("{}; ", what);
  };
  PreferenceStore::Open(dataDir);
  PreferenceStore::SetInt("Before", 1);
  // Set after "Before" is saved, so the store is open and working when writes begin to fail.
  const rlim_t unlimited = LimitFileSize(1);
  Log::ClearHistory();
  PreferenceStore::SetInt("During", 2);
  PreferenceStore::SetFloat("Later", 3.5f);
  // A retry while the disk is still full must neither lose the two values nor log the failure
  // again.
  PreferenceStore::RetryPending();
  check(PreferenceStore::GetInt("Before") == 1, "value from before the failure lost");
  check(PreferenceStore::GetInt("During") == 2, "failed write does not read back");
  check(PreferenceStore::GetFloat("Later") == 3.5f, "later write does not read back");
  check(PreferenceStore::PendingCount() == 2, "failed writes are not pending");
  check(logLinesContaining("cannot write") == 1, "failure not logged exactly once");
  // The disk has room again: the next write takes the pending ones with it.
  LimitFileSize(unlimited);
  // No RetryPending here: an ordinary write has to carry the waiting values along.
  PreferenceStore::SetInt("After", 3);
  check(PreferenceStore::PendingCount() == 0, "pending writes not retried");
  check(logLinesContaining("saving again") == 1, "resumed saving not logged once");
  PreferenceStore::SetInt("After", 4);
  check(logLinesContaining("saving again") == 1, "resumed saving logged again");
  fmt::print(stderr, "{}", problems);
  std::exit(problems.empty() ? 0 : 1);
}

TEST_F(PrefsTest, WritesThatFailOnAFullDiskArePendingAndSavedWhenThereIsRoom) {
  // The child has its own store and limits. The parent opens the directory afterwards and reads
  // what the child really saved, including the last value of "After".
  EXPECT_EXIT(playOnAFullDisk(dataDir), ::testing::ExitedWithCode(0), "");
  PreferenceStore::Open(dataDir);
  EXPECT_EQ(PreferenceStore::GetInt("Before"), 1);
  EXPECT_EQ(PreferenceStore::GetInt("During"), 2);
  EXPECT_EQ(PreferenceStore::GetFloat("Later"), 3.5f);
  EXPECT_EQ(PreferenceStore::GetInt("After"), 4);
}

// A disk full when the game starts: nothing can be saved yet, and once there is room the
// values set meanwhile are saved without a restart. Runs in a child, as above.
void startOnAFullDisk(const fs::path& dataDir, int savedCash) {
  std::string problems;
  auto check = [&](bool ok, const char* what) {
    if (!ok) problems += fmt::format("{}; ", what);
  };
  // Here the limit comes before Open, so the store cannot even set up its file for writing.
  const rlim_t unlimited = LimitFileSize(1);
  Log::ClearHistory();
  PreferenceStore::Open(dataDir);
  check(!PreferenceStore::Saving(), "claims to be saving on a full disk");
  // On a first start nothing is saved and the default 1000 comes back, so the caller passes 1000
  // as savedCash for that case and 1234 for an earlier save.
  check(PreferenceStore::GetInt("cash", 1000) == savedCash, "the saved progress does not show");
  PreferenceStore::SetInt("cash", 5);
  PreferenceStore::RetryPending();
  check(PreferenceStore::GetInt("cash") == 5, "a write does not read back");
  check(PreferenceStore::PendingCount() == 1, "the write is not pending");
  LimitFileSize(unlimited);
  // One call has to both make the store writable and save the waiting value.
  PreferenceStore::RetryPending();
  check(PreferenceStore::Saving(), "not saving once there is room");
  check(PreferenceStore::PendingCount() == 0, "the pending write was not saved");
  check(logLinesContaining("can be written now") == 1, "resumed saving not logged once");
  PreferenceStore::SetInt("later", 6);
  check(PreferenceStore::PendingCount() == 0, "a later write is not saved");
  fmt::print(stderr, "{}", problems);
  std::exit(problems.empty() ? 0 : 1);
}

TEST_F(PrefsTest, ADiskFullAtStartIsSavedToOnceThereIsRoom) {
  for (bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "a save from before" : "a first start");
    // Each pass starts without a data directory, so the first leaves no save for the second.
    fs::remove_all(dataDir);
    if (saved) {
      PreferenceStore::Open(dataDir);
      PreferenceStore::SetInt("cash", 1234);
      PreferenceStore::Close();
    }
    EXPECT_EXIT(startOnAFullDisk(dataDir, saved ? 1234 : 1000), ::testing::ExitedWithCode(0), "");
    PreferenceStore::Open(dataDir);
    EXPECT_EQ(PreferenceStore::GetInt("cash"), 5);
    EXPECT_EQ(PreferenceStore::GetInt("later"), 6);
    PreferenceStore::Close();
  }
}

// SQLite follows a link in place of the save, its -wal or its -shm and writes wherever it
// points; such a link is refused and the values are kept in memory.
TEST_F(PrefsTest, ALinkInPlaceOfTheSaveIsNotWrittenThrough) {
  for (const char* name : {"prefs.db", "prefs.db-wal", "prefs.db-shm"}) {
    SCOPED_TRACE(name);
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    // The target lies outside the data directory, and its bytes are compared after Close, when
    // late writes would have landed too.
    writeBytes(root / "victim", "the player's other file");
    fs::create_symlink(root / "victim", dataDir / name);
    Log::ClearHistory();
    PreferenceStore::Open(dataDir);
    PreferenceStore::SetInt("cash", 5);
    PreferenceStore::RetryPending();
    EXPECT_EQ(PreferenceStore::GetInt("cash"), 5);
    EXPECT_FALSE(PreferenceStore::Saving());
    EXPECT_EQ(logLinesContaining((dataDir / name).string() + " is a symbolic link"), 1);
    PreferenceStore::Close();
    EXPECT_EQ(readBytes(root / "victim"), "the player's other file");
  }
}

// Deleting the game's files (or the old lock file) must not let a second game in.
TEST_F(PrefsTest, TheDataDirLockHoldsWhateverIsDeletedInTheDir) {
  // Opening and closing the store once fills the directory, so the loop below has files to delete.
  PreferenceStore::Open(dataDir);
  PreferenceStore::Close();
  auto first = std::make_unique<DataDirLock>(dataDir);
  ASSERT_EQ(first->problem(), "");
  ASSERT_TRUE(first->held());
  for (const auto& e : fs::directory_iterator(dataDir)) fs::remove_all(e.path());
  // Both locks live in one process, so the lock must also refuse a second holder in the same
  // process, not only in another.
  DataDirLock second(dataDir);
  EXPECT_TRUE(second.heldElsewhere());
  EXPECT_FALSE(second.held());
  first.reset();
  EXPECT_TRUE(DataDirLock(dataDir).held()) << "free again once the first game quits";
}

// Another program's connection to the same file, for locks and for reading what is on file.
struct RawDb {
  // Opens without the create flag, so the file has to exist already.
  explicit RawDb(const fs::path& file) { sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr); }
  // Closing rolls back a transaction that is still open and releases its lock.
  ~RawDb() { sqlite3_close(db); }
  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  // The value on file, or nullopt.
  std::optional<long long> Int(const std::string& key) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::optional<long long> out;
    // No matching row leaves out empty. A failed prepare does the same: the statement stays null
    // and the step returns an error.
    if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return out;
  }
  sqlite3* db = nullptr;
};

TEST_F(PrefsTest, AWriteBlockedByAnotherProgramsLockIsSavedOnceTheLockGoes) {
  PreferenceStore::Open(dataDir);
  PreferenceStore::SetInt("cash", 1000);
  RawDb other(dataDir / "prefs.db");
  // An open exclusive transaction keeps other writers out until COMMIT.
  ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE; INSERT OR REPLACE INTO prefs VALUES ('theirs', 1)"));
  Log::ClearHistory();

  PreferenceStore::SetInt("cash", 2500);
  PreferenceStore::SetInt("unlockedLevels", 2);
  PreferenceStore::RetryPending();
  EXPECT_EQ(PreferenceStore::GetInt("cash"), 2500);
  // Two keys are waiting; the retry made under the lock neither saves nor drops them.
  EXPECT_EQ(PreferenceStore::PendingCount(), 2);
  EXPECT_EQ(logLinesContaining("cannot write"), 1);

  ASSERT_TRUE(other.Exec("COMMIT"));
  PreferenceStore::RetryPending();
  EXPECT_EQ(PreferenceStore::PendingCount(), 0);
  EXPECT_EQ(logLinesContaining("saving again: 2 pending values"), 1);
  // Read through the other connection, so this shows the file and not the store's memory.
  EXPECT_EQ(other.Int("cash"), 2500);
  EXPECT_EQ(other.Int("unlockedLevels"), 2);
  EXPECT_EQ(PreferenceStore::GetInt("theirs"), 1);
}

// Opens the store and sets cash to 7 while another program holds the file; that program then
// ends, leaving the value pending.
void LeaveCashPending(const fs::path& dataDir) {
  PreferenceStore::Open(dataDir);
  RawDb other(dataDir / "prefs.db");
  ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
  // The lock makes this write fail. When the function returns, the destructor of other ends its
  // transaction, so nothing blocks the file any more, yet the value stays pending until something
  // retries it.
  PreferenceStore::SetInt("cash", 7);
  ASSERT_EQ(PreferenceStore::PendingCount(), 1);
}

TEST_F(PrefsTest, CloseSavesWhatIsPending) {
  // An ASSERT inside a helper returns only from the helper; this wrapper stops the test as well.
  ASSERT_NO_FATAL_FAILURE(LeaveCashPending(dataDir));
  restart();
  EXPECT_EQ(PreferenceStore::GetInt("cash"), 7);
}

// The store is its engine's: it closes with it, saving what is pending, and the next engine's
// starts closed, with nothing of the last run's in memory.
TEST_F(PrefsTest, TheStoreClosesWithItsEngineAndTheNextStartsClosed) {
  ASSERT_NO_FATAL_FAILURE(LeaveCashPending(dataDir));
  // Ends the store through its owner, without calling Close.
  engine.reset();
  engine = std::make_unique<Engine>();
  EXPECT_TRUE(PreferenceStore::DataDir().empty());
  EXPECT_FALSE(PreferenceStore::HasKey("cash"));
  EXPECT_FALSE(PreferenceStore::Saving());
  PreferenceStore::Open(dataDir);
  EXPECT_EQ(PreferenceStore::GetInt("cash"), 7);
}

// Follows one group of writes from two sides: the store sees them at once, while a second
// connection keeps reading 100 until the outer Commit. Committing the inner transaction puts
// nothing on file by itself.
TEST_F(PrefsTest, ATransactionReachesTheFileWholeAtCommit) {
  PreferenceStore::Open(dataDir);
  PreferenceStore::SetInt("cash", 100);
  RawDb file(dataDir / "prefs.db");
  {
    PreferenceStore::Transaction t;
    PreferenceStore::SetInt("cash", 600);
    PreferenceStore::SetInt("StarsEarned0", 3);
    {
      PreferenceStore::Transaction inner;  // joins the outer one
      PreferenceStore::SetInt("unlockedLevels", 2);
      inner.Commit();
    }
    EXPECT_EQ(PreferenceStore::GetInt("cash"), 600);  // reads see the group's writes
    EXPECT_EQ(PreferenceStore::GetInt("unlockedLevels"), 2);
    EXPECT_EQ(file.Int("cash"), 100);
    EXPECT_EQ(file.Int("unlockedLevels"), std::nullopt);
    t.Commit();
  }
  EXPECT_EQ(file.Int("cash"), 600);
  EXPECT_EQ(file.Int("StarsEarned0"), 3);
  EXPECT_EQ(file.Int("unlockedLevels"), 2);
}

// Undoes two levels in turn: leaving the inner block takes cash from 9999 back to 600, and leaving
// the outer one takes it back to 100, the value from before. The restart shows that the file
// agrees with memory.
TEST_F(PrefsTest, ATransactionNotCommittedDropsItsWritesOnly) {
  PreferenceStore::Open(dataDir);
  PreferenceStore::SetInt("cash", 100);
  {
    PreferenceStore::Transaction t;
    PreferenceStore::SetInt("cash", 600);
    {
      PreferenceStore::Transaction inner;
      PreferenceStore::SetInt("cash", 9999);
      PreferenceStore::SetInt("car1", 1);
    }  // rolls back to where it began
    EXPECT_EQ(PreferenceStore::GetInt("cash"), 600);
    EXPECT_FALSE(PreferenceStore::HasKey("car1"));
  }
  EXPECT_EQ(PreferenceStore::GetInt("cash"), 100);
  restart();
  EXPECT_EQ(PreferenceStore::GetInt("cash"), 100);
  EXPECT_FALSE(PreferenceStore::HasKey("car1"));
}

TEST_F(PrefsTest, StoredValuesOfTheWrongTypeAreLoggedOncePerKey) {
  PreferenceStore::Open(dataDir);
  PreferenceStore::SetInt("cash", 1);
  {
    RawDb other(dataDir / "prefs.db");
    ASSERT_TRUE(other.Exec("INSERT OR REPLACE INTO prefs VALUES ('cash', 'lots'), ('currentCar', 2.5), "
                           "('unlockedLevels', 5000000000), ('MusicVolume', 1)"));
  }
  Log::ClearHistory();
  // 5000000000 does not fit in 32 bits; cut down it would read as 705032704, a believable wrong
  // number, so the default is wanted instead. Each key is read twice and must be logged once.
  struct Case {
    const char* key;
    const char* logged;
  } cases[] = {{"cash", "'cash' holds text where a 32-bit int is read"},
               {"currentCar", "'currentCar' holds a real where a 32-bit int is read"},
               {"unlockedLevels", "'unlockedLevels' holds the 64-bit int 5000000000"}};
  for (const Case& c : cases) {
    EXPECT_EQ(PreferenceStore::GetInt(c.key, -7), -7) << c.key;
    EXPECT_EQ(PreferenceStore::GetInt(c.key, -7), -7) << c.key;
    EXPECT_EQ(logLinesContaining(c.logged), 1) << c.key;
  }
  EXPECT_EQ(PreferenceStore::GetFloat("MusicVolume", 0.5f), 0.5f);
  EXPECT_EQ(logLinesContaining("'MusicVolume' holds an int where a float is read"), 1);
}

// Root reads and writes anything, so the read-only player is `nobody` in a child.
void playFromAReadOnlyDir(const fs::path& dataDir) {
  // The group goes first, because after setuid the process may no longer change it. Exit code 3
  // tells a failed switch from a failed check, which gives 1.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::exit(3);
  std::string problems;
  auto check = [&](bool ok, const char* what) {
    if (!ok) problems += fmt::format("{}; ", what);
  };
  Log::ClearHistory();
  PreferenceStore::Open(dataDir);
  check(PreferenceStore::GetInt("cash") == 4321, "saved progress not shown");
  check(!PreferenceStore::Saving(), "claims to be saving");
  check(logLinesContaining("can be read but not written") == 1, "not logged once");
  PreferenceStore::SetInt("cash", 1);
  check(PreferenceStore::GetInt("cash") == 1, "a write does not read back for the session");
  PreferenceStore::Close();
  // Close has a changed value in memory but must not try to write it: the store knows the file is
  // read-only.
  check(logLinesContaining("cannot write") == 0, "a write was tried");
  fmt::print(stderr, "{}", problems);
  std::exit(problems.empty() ? 0 : 1);
}

TEST_F(PrefsTest, AReadOnlyDirShowsTheSavedProgressAndSavesNothing) {
  PreferenceStore::Open(dataDir);
  PreferenceStore::SetInt("cash", 4321);
  PreferenceStore::Close();
  const std::string before = readBytes(dataDir / "prefs.db");
  // mkdtemp makes the directory with mode 0700, which another user could not even pass through.
  chmod(root.c_str(), 0755);
  chmod(dataDir.c_str(), 0555);
  chmod((dataDir / "prefs.db").c_str(), 0444);
  EXPECT_EXIT(playFromAReadOnlyDir(dataDir), ::testing::ExitedWithCode(0), "");
  // Restores write permission so that TearDown can delete the file inside.
  chmod(dataDir.c_str(), 0755);
  EXPECT_EQ(readBytes(dataDir / "prefs.db"), before);
  // One entry means prefs.db alone: no -wal, -shm or moved copy was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dataDir), fs::directory_iterator()), 1);
}

TEST_F(PrefsTest, TwoGamesShareOneFileWithoutLosingWrites) {
  constexpr int kKeys = 400;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t children[2];
  for (int id = 0; id < 2; ++id) {
    children[id] = fork();
    ASSERT_GE(children[id], 0);
    if (children[id] == 0) {
      // A read on a pipe ends only when its last write end is closed. Each child closes its own
      // copy and then waits; the parent's close below releases both together.
      close(go[1]);
      char c;
      (void)!read(go[0], &c, 1);  // both start writing at once
      PreferenceStore::Open(dataDir);
      for (int i = 0; i < kKeys; ++i) {
        PreferenceStore::SetInt(fmt::format("p{}_int{}", id, i), i);
        PreferenceStore::SetFloat(fmt::format("p{}_float{}", id, i), i + 0.5f);
        PreferenceStore::SetInt("Shared", id);
      }
      PreferenceStore::Close();
      // _exit leaves without running the exit handlers and static destructors inherited from the
      // test process. The store is closed just before, so nothing is left to save.
      _exit(Log::HistoryContains("could not be saved") ? 1 : 0);
    }
  }
  close(go[0]);
  close(go[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal fails here too, as WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer lost values";
  }
  PreferenceStore::Open(dataDir);
  // Counts over 2 * 400 * 2 = 1600 values and reports one number instead of a failure for each.
  int missing = 0;
  for (int id = 0; id < 2; ++id)
    for (int i = 0; i < kKeys; ++i) {
      missing += PreferenceStore::GetInt(fmt::format("p{}_int{}", id, i), -1) != i;
      missing += PreferenceStore::GetFloat(fmt::format("p{}_float{}", id, i), -1.f) != i + 0.5f;
    }
  EXPECT_EQ(missing, 0);
  // Both processes keep writing this key, so either may come last, but the value must be one of
  // the two.
  EXPECT_TRUE(PreferenceStore::GetInt("Shared", -1) == 0 || PreferenceStore::GetInt("Shared", -1) == 1);
}

using testkit::ScopedEnv;

TEST(PrefsDataDir, FollowsXdgDataHomeOnlyWhenAbsolute) {
  // A relative or empty XDG_DATA_HOME counts as unset, and the path then falls back to
  // .local/share under HOME.
  struct Case {
    const char* xdg;
    const char* expected;
  } cases[] = {
      {"/srv/data", "/srv/data/stuntcar"},
      {"relative/data", "/home/player/.local/share/stuntcar"},
      {"", "/home/player/.local/share/stuntcar"},
      {nullptr, "/home/player/.local/share/stuntcar"},
  };
  ScopedEnv home("HOME", "/home/player");
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(PreferenceStore::DefaultDataDir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace sc
