#include "platform/prefs/prefs.h"

#include <fmt/chrono.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "platform/log/log.h"

namespace sc {
namespace fs = std::filesystem;
namespace {

constexpr int kBusyTimeoutMs = 5000;

struct Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;

  void close() {
    sqlite3_finalize(get);
    sqlite3_finalize(set);
    sqlite3_close(db);
    *this = {};
  }
};

struct Store {
  Connection conn;
  bool onFile = false;
  // Failures are reported once per Open so a broken disk can't flood the log.
  bool failureLogged = false;
  ~Store() { conn.close(); }
};

Store& store() {
  static Store s;
  return s;
}

void reportFailure(std::string_view line) {
  Store& s = store();
  if (s.failureLogged) return;
  s.failureLogged = true;
  Log::Error(line);
}

constexpr const char* kSessionOnly = "settings are kept for this session only";

struct SetupError {
  bool damaged;
  std::string what;
  int code = SQLITE_ERROR;
};

bool isDamage(int rc) { return rc == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT; }

SetupError errorOf(sqlite3* db, int rc) {
  return {isDamage(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc & 0xff};
}

std::optional<SetupError> openDb(Connection& c, const std::string& name) {
  int rc = sqlite3_open_v2(name.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    SetupError e = errorOf(c.db, rc);
    c.close();
    return e;
  }
  sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
  return std::nullopt;
}

std::optional<SetupError> quickCheck(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  std::optional<SetupError> result;
  if (rc == SQLITE_ROW) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string verdict = text ? text : "";
    std::replace(verdict.begin(), verdict.end(), '\n', ' ');
    if (verdict != "ok") result = SetupError{true, "integrity check: " + verdict};
  } else {
    result = errorOf(db, rc);
  }
  sqlite3_finalize(st);
  return result;
}

// Checks the database, then sets the journal and prepares the statements.
std::optional<SetupError> prepare(Connection& c) {
  // Until the file is known to be sound, closing must not checkpoint anything into it.
  sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (auto e = quickCheck(c.db)) return e;
  for (const char* sql :
       {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT"}) {
    int rc = sqlite3_exec(c.db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return errorOf(c.db, rc);
  }
  // ANY keeps each value's own type, which is how an int key is told from a float key.
  int rc = sqlite3_prepare_v2(c.db, "SELECT value FROM prefs WHERE key = ?1", -1, &c.get, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(c.db,
                            "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                            -1, &c.set, nullptr);
  // A sound database whose prefs table has other columns is someone else's file.
  if (rc == SQLITE_ERROR) return SetupError{true, std::string("not a preferences database: ") + sqlite3_errmsg(c.db)};
  if (rc != SQLITE_OK) return errorOf(c.db, rc);
  sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return std::nullopt;
}

std::optional<SetupError> attach(Connection& c, const std::string& name) {
  // Two games opening one new file both need it exclusively to switch it to WAL; SQLite
  // fails one of them at once rather than deadlock, so that one waits and tries again.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    auto e = openDb(c, name);
    if (!e) e = prepare(c);
    if (!e) return std::nullopt;
    c.close();
    if (e->code != SQLITE_BUSY || std::chrono::steady_clock::now() > giveUp) return e;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Starts an in-memory store, copying the values of `from` when given.
void useMemory(sqlite3* from) {
  Store& s = store();
  Connection mem;
  if (!openDb(mem, ":memory:")) {
    if (from) {
      sqlite3_backup* b = sqlite3_backup_init(mem.db, "main", from, "main");
      if (b) sqlite3_backup_step(b, -1);
      sqlite3_backup_finish(b);
    }
    if (prepare(mem)) mem.close();
  }
  s.conn.close();
  s.conn = mem;
  s.onFile = false;
}

Connection* live() {
  Store& s = store();
  if (!s.conn.db) useMemory(nullptr);
  return s.conn.db ? &s.conn : nullptr;
}

std::optional<fs::path> moveAside(const fs::path& file, std::string& why) {
  std::string stamp = fmt::format("{:%Y%m%d-%H%M%S}", fmt::localtime(std::time(nullptr)));
  fs::path aside;
  std::error_code ec;
  for (int n = 1;; ++n) {
    aside = file.string() + ".damaged-" + stamp + (n > 1 ? fmt::format("-{}", n) : "");
    if (!fs::exists(aside, ec)) break;
  }
  fs::rename(file, aside, ec);
  if (ec) {
    why = ec.message();
    return std::nullopt;
  }
  // A stale -wal left beside a fresh file could be replayed into it, so it goes with the file.
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path side = file.string() + suffix;
    if (fs::exists(side, ec)) fs::rename(side, aside.string() + suffix, ec);
  }
  return aside;
}

// Runs the lookup for key; `onRow` sees the value when the key exists.
template <class F>
void lookup(std::string_view key, F onRow) {
  Connection* c = live();
  if (!c) return;
  sqlite3_bind_text(c->get, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(c->get);
  if (rc == SQLITE_ROW)
    onRow(c->get);
  else if (rc != SQLITE_DONE)
    reportFailure(fmt::format("prefs: cannot read '{}': {}; reading defaults", key, sqlite3_errmsg(c->db)));
  sqlite3_reset(c->get);
}

template <class Bind>
int runSet(Connection& c, std::string_view key, Bind bindValue) {
  sqlite3_bind_text(c.set, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  bindValue(c.set);
  int rc = sqlite3_step(c.set);
  sqlite3_reset(c.set);
  return rc;
}

template <class Bind>
void write(std::string_view key, Bind bindValue) {
  Store& s = store();
  Connection* c = live();
  if (!c) return;
  if (runSet(*c, key, bindValue) == SQLITE_DONE) return;
  std::string what = sqlite3_errmsg(c->db);
  if (s.onFile) {
    // Keep playing on a copy in memory so what the game wrote still reads back.
    useMemory(c->db);
    if ((c = live())) runSet(*c, key, bindValue);
  }
  reportFailure(fmt::format("prefs: cannot write '{}': {}; {}", key, what, kSessionOnly));
}

}  // namespace

void PreferenceStore::Open(const fs::path& dataDir) {
  Close();
  Store& s = store();
  s.failureLogged = false;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    useMemory(nullptr);
    reportFailure(fmt::format("prefs: cannot create {}: {}; {}", dataDir.string(), ec.message(), kSessionOnly));
    return;
  }
  fs::path file = dataDir / "prefs.db";
  auto error = attach(s.conn, file.string());
  if (error && error->damaged) {
    std::string why;
    auto aside = moveAside(file, why);
    if (!aside) {
      useMemory(nullptr);
      reportFailure(fmt::format("prefs: {} is damaged ({}) and cannot be moved aside ({}); {}", file.string(),
                                error->what, why, kSessionOnly));
      return;
    }
    Log::Error("prefs: {} was damaged ({}); moved it to {} and started on defaults", file.string(), error->what,
               aside->string());
    error = attach(s.conn, file.string());
  }
  if (error) {
    useMemory(nullptr);
    reportFailure(fmt::format("prefs: cannot use {}: {}; {}", file.string(), error->what, kSessionOnly));
    return;
  }
  s.onFile = true;
  Log::Info("prefs: using {}", file.string());
}

void PreferenceStore::Close() {
  Store& s = store();
  s.conn.close();
  s.onFile = false;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) {
  int out = defaultValue;
  lookup(key, [&](sqlite3_stmt* st) {
    if (sqlite3_column_type(st, 0) != SQLITE_INTEGER) return;
    sqlite3_int64 v = sqlite3_column_int64(st, 0);
    if (v >= INT_MIN && v <= INT_MAX) out = int(v);
  });
  return out;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
  float out = defaultValue;
  lookup(key, [&](sqlite3_stmt* st) {
    if (sqlite3_column_type(st, 0) == SQLITE_FLOAT) out = float(sqlite3_column_double(st, 0));
  });
  return out;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
  write(key, [value](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value); });
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  // SQLite would store NaN as NULL, which no float read can return.
  if (std::isnan(value)) {
    Log::Error("prefs: refusing NaN for '{}'; the stored value is kept", key);
    return;
  }
  write(key, [value](sqlite3_stmt* st) { sqlite3_bind_double(st, 2, value); });
}

bool PreferenceStore::HasKey(std::string_view key) {
  bool found = false;
  lookup(key, [&](sqlite3_stmt*) { found = true; });
  return found;
}

fs::path PreferenceStore::DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "stuntcar";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : ".";
  }
  return fs::path(home) / ".local" / "share" / "stuntcar";
}

}  // namespace sc
