#pragma once
// The game's save data: 32-bit int and float values by key, written through to SQLite.
//
// prefs.db lives in the data dir and runs in WAL mode with synchronous=NORMAL: every Set is
// committed before it returns, so killing the process at any moment loses nothing already set;
// only a power cut or OS crash can roll back the last few Sets, and never damages the file.
// Two running games may share the file: writers wait for each other (busy timeout).
//
// The store never stops the game. A damaged file is moved aside as prefs.db.damaged-<time>
// and the game starts on defaults. When the file can't be written, one error line is logged
// and the values live in memory for the rest of the session. Before Open (or after Close)
// the store is an empty in-memory one. Main thread only.
#include <filesystem>
#include <string_view>

namespace sc {

class PreferenceStore {
 public:
  static void Open(const std::filesystem::path& dataDir);
  static void Close();

  // A key stored with the other kind reads as the default.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.f);
  static void SetInt(std::string_view key, int value);
  // NaN is refused (logged) and the stored value kept.
  static void SetFloat(std::string_view key, float value);
  static bool HasKey(std::string_view key);

  // $XDG_DATA_HOME/stuntcar when XDG_DATA_HOME is absolute, else ~/.local/share/stuntcar.
  static std::filesystem::path DefaultDataDir();
};

}  // namespace sc
