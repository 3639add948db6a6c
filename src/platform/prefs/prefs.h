#pragma once
// The game's save data: 32-bit int and float values by key, written through to SQLite.
//
// prefs.db lives in the data dir and runs in WAL mode with synchronous=NORMAL: a Set is
// committed before it returns, so killing the process at any moment loses nothing already
// saved; only a power cut or OS crash can roll back the last few commits, and never damages
// the file.
//
// Several values that one player action writes go in a Transaction, so they reach the file
// together or not at all:
//     PreferenceStore::Transaction t;
//     PreferenceStore::SetInt("cash", ...);
//     PreferenceStore::SetInt("unlockedLevels", ...);
//     t.Commit();
// Until Commit the Sets are held back; reads see them at once. A Transaction destroyed without
// Commit drops the Sets made since it began. A Transaction opened inside another joins it:
// its Commit only ends it, and the outermost one writes everything in one SQLite transaction.
//
// The store never stops the game, and never drops a value the game set while it runs:
// - A write that fails (the file locked by another program, a full disk) stays pending: reads
//   see it, it is retried with the next write and by RetryPending (the app calls it on a
//   timer), and Close tries once more. One error line is logged when saving stops and one
//   information line when it resumes.
// - A damaged file is moved aside as prefs.db.damaged-<time> and the game starts on defaults.
// - A file that can be read but not written (a read-only dir or file, a disk full at start) is
//   opened read-only: the saved progress shows, nothing is saved, and Saving() is false.
// - A data dir that can't be used at all, or a link in place of prefs.db (or its -wal or -shm;
//   links there are never followed), keeps the values in memory.
// - In these two cases, while values wait to be saved, RetryPending tries again to open the
//   file for writing, and saving starts once it can.
// A stored value of the wrong type (text, real for an int, beyond 32 bits) reads as the
// default, with one error line per key. Before Open (or after Close) the store is an empty
// in-memory one. The store is the current engine's: it closes with the engine, writing what is
// pending, and the next engine's starts closed. Main thread only.
//
// Test hook: SC_PREFS_WRITE_DELAY_MS=N (read at Open) sleeps N ms after each value written
// inside the SQLite transaction, so a test can kill the process in the middle of a commit.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace sc {

class PreferenceStore {
 public:
  static void Open(const std::filesystem::path& dataDir);
  // Writes what is pending, then forgets everything (the engine's end does it too).
  static void Close();

  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.f);
  static void SetInt(std::string_view key, int value);
  // NaN is refused (logged) and the stored value kept.
  static void SetFloat(std::string_view key, float value);
  static bool HasKey(std::string_view key);

  // Tries again to write pending values (and, when Open found no writable file, to open it);
  // cheap when there are none.
  static void RetryPending();
  static int PendingCount();
  // False when the values set this run can't reach a file (read-only or no file).
  static bool Saving();

  using Values = std::map<std::string, std::variant<int, float>, std::less<>>;

  class Transaction {
   public:
    Transaction();
    ~Transaction();
    void Commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    bool open_ = true;
    Values before_;  // the held-back Sets when this began, for a rollback
  };

  // The dir Open was given, for the game's own files beside the save; empty before Open.
  static std::filesystem::path DataDir();

  // $XDG_DATA_HOME/stuntcar when XDG_DATA_HOME is absolute, else ~/.local/share/stuntcar.
  static std::filesystem::path DefaultDataDir();
};

}  // namespace sc
