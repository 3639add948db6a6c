#include "platform/prefs/prefs.h"

#include <fmt/chrono.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/core/engine.h"
#include "platform/files/files.h"
#include "platform/log/log.h"

namespace sc {
namespace fs = std::filesystem;
namespace {

// How long a write waits for another program's lock. A pending write is retried without
// waiting, so a stuck lock freezes the game once, not on every retry.
constexpr int kBusyTimeoutMs = 1000;
// How long two games opening one new file keep trying (see attach).
constexpr int kOpenRetryMs = 5000;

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
  std::string file;
  fs::path dir;
  bool onFile = false;
  bool readOnly = false;
  bool reopen = false;  // Open found no writable file: RetryPending tries again
  // Set but not yet on file: held back by an open Transaction or pending after a failure.
  // Reads look here first.
  PreferenceStore::Values unsaved;
  int depth = 0;  // open Transactions
  bool failing = false;  // the last write failed; cleared by the next that succeeds
  bool failureLogged = false;  // Open's failures are reported once
  std::set<std::string, std::less<>> wrongTypeLogged;
  int writeDelayMs = 0;
  ~Store();
};

// The current engine's: a run's save closes with it, and the next run opens its own.
Store& store() { return Engine::Current().Service<Store>(); }

void reportFailure(std::string_view line) {
  Store& s = store();
  if (s.failureLogged) return;
  s.failureLogged = true;
  Log::Error(line);
}

constexpr const char* kKeptInMemory = "settings are kept in memory, and saved once the file can be written";

struct SetupError {
  bool damaged;
  std::string what;
  int code = SQLITE_ERROR;
};

bool isDamage(int rc) { return rc == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT; }

SetupError errorOf(sqlite3* db, int rc) {
  return {isDamage(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc & 0xff};
}

std::optional<SetupError> openDb(Connection& c, const std::string& name, int flags, int busyMs = kBusyTimeoutMs) {
  int rc = sqlite3_open_v2(name.c_str(), &c.db, flags, nullptr);
  if (rc != SQLITE_OK) {
    SetupError e = errorOf(c.db, rc);
    c.close();
    return e;
  }
  sqlite3_busy_timeout(c.db, busyMs);
  return std::nullopt;
}

// SQLite follows links to the file and its -wal and -shm, so a link planted in the data dir
// would have it write wherever that points. (SQLITE_OPEN_NOFOLLOW would also refuse a data dir
// under a linked folder, which is common.) Returns the first link found.
std::optional<std::string> plantedLink(const std::string& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::string name = file + suffix;
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return name;
  }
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

// Checks the database, then (when writable) sets the journal and prepares the statements.
std::optional<SetupError> prepare(Connection& c, bool writable) {
  // Until the file is known to be sound, closing must not checkpoint anything into it.
  sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (auto e = quickCheck(c.db)) return e;
  if (writable) {
    for (const char* sql :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
          "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT"}) {
      int rc = sqlite3_exec(c.db, sql, nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return errorOf(c.db, rc);
    }
  }
  // ANY keeps each value's own type, which is how an int key is told from a float key.
  int rc = sqlite3_prepare_v2(c.db, "SELECT value FROM prefs WHERE key = ?1", -1, &c.get, nullptr);
  if (rc == SQLITE_OK && writable)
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
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenRetryMs);
  for (;;) {
    auto e = openDb(c, name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!e) e = prepare(c, true);
    if (!e) return std::nullopt;
    c.close();
    if (e->code != SQLITE_BUSY || std::chrono::steady_clock::now() > giveUp) return e;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string uriOf(const std::string& file, const char* query) {
  std::string uri = "file:";
  for (char ch : file) {
    if (ch == '%' || ch == '?' || ch == '#') uri += fmt::format("%{:02x}", static_cast<unsigned char>(ch));
    else uri += ch;
  }
  return uri + query;
}

// A WAL file in a dir that can't be written can only be read as immutable (no -shm to share).
std::optional<SetupError> attachReadOnly(Connection& c, const std::string& file) {
  std::optional<SetupError> e;
  for (const char* query : {"?mode=ro", "?immutable=1"}) {
    e = openDb(c, uriOf(file, query), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (!e) e = prepare(c, false);
    if (!e) return std::nullopt;
    c.close();
  }
  return e;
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

const char* describeType(sqlite3_stmt* st) {
  switch (sqlite3_column_type(st, 0)) {
    case SQLITE_INTEGER: return "an int";
    case SQLITE_FLOAT: return "a real";
    case SQLITE_TEXT: return "text";
    default: return "a blob";
  }
}

void wrongType(std::string_view key, std::string_view found, std::string_view wanted) {
  Store& s = store();
  if (!s.wrongTypeLogged.insert(std::string(key)).second) return;
  Log::Error("prefs: '{}' holds {} where {} is read; reading the default", key, found, wanted);
}

// Runs the lookup for key in the file; `onRow` sees the value when the key exists.
template <class F>
void lookup(std::string_view key, F onRow) {
  Connection& c = store().conn;
  if (!c.get) return;
  sqlite3_bind_text(c.get, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(c.get);
  if (rc == SQLITE_ROW)
    onRow(c.get);
  else if (rc != SQLITE_DONE)
    reportFailure(fmt::format("prefs: cannot read '{}': {}; reading defaults", key, sqlite3_errmsg(c.db)));
  sqlite3_reset(c.get);
}

const std::variant<int, float>* unsavedValue(std::string_view key) {
  auto& unsaved = store().unsaved;
  auto it = unsaved.find(key);
  return it == unsaved.end() ? nullptr : &it->second;
}

int runSet(Connection& c, const std::string& key, const std::variant<int, float>& value) {
  sqlite3_bind_text(c.set, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  if (auto* i = std::get_if<int>(&value)) sqlite3_bind_int(c.set, 2, *i);
  else sqlite3_bind_double(c.set, 2, std::get<float>(value));
  int rc = sqlite3_step(c.set);
  sqlite3_reset(c.set);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Writes every unsaved value in one SQLite transaction; on failure they all stay unsaved.
void flush(Store& s) {
  if (s.depth > 0 || s.unsaved.empty() || !s.onFile || s.readOnly) return;
  Connection& c = s.conn;
  int rc = sqlite3_exec(c.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (auto it = s.unsaved.begin(); rc == SQLITE_OK && it != s.unsaved.end(); ++it) {
    rc = runSet(c, it->first, it->second);
    if (s.writeDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.writeDelayMs));
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    std::string what = sqlite3_errmsg(c.db);
    if (!sqlite3_get_autocommit(c.db)) sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!s.failing) {
      s.failing = true;
      sqlite3_busy_timeout(c.db, 0);
      Log::Error("prefs: cannot write to {}: {}; {} values kept and retried", s.file, what, s.unsaved.size());
    }
    return;
  }
  size_t written = s.unsaved.size();
  s.unsaved.clear();
  if (s.failing) {
    s.failing = false;
    sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
    Log::Info("prefs: saving again: {} pending values written to {}", written, s.file);
  }
}

void write(std::string_view key, std::variant<int, float> value) {
  store().unsaved.insert_or_assign(std::string(key), value);
  flush(store());
}

}  // namespace

void PreferenceStore::Open(const fs::path& dataDir) {
  Close();
  Store& s = store();
  s.failureLogged = false;
  s.wrongTypeLogged.clear();
  s.dir = dataDir;
  const char* delay = std::getenv("SC_PREFS_WRITE_DELAY_MS");
  s.writeDelayMs = delay ? std::max(0, std::atoi(delay)) : 0;
  // Until it has a file it can write, the store tries again when there is something to save:
  // a disk full at start must not keep the whole session from saving.
  s.reopen = true;
  fs::path file = dataDir / "prefs.db";
  s.file = file.string();
  std::error_code ec;
  if (!files::CreatePrivateDirs(dataDir, ec)) {
    reportFailure(fmt::format("prefs: cannot create {}: {}; {}", dataDir.string(), ec.message(), kKeptInMemory));
    return;
  }
  if (auto link = plantedLink(s.file)) {
    reportFailure(fmt::format("prefs: {} is a symbolic link, which is not followed; {}", *link, kKeptInMemory));
    return;
  }
  auto error = attach(s.conn, s.file);
  if (error && error->damaged) {
    std::string why;
    auto aside = moveAside(file, why);
    if (!aside) {
      reportFailure(fmt::format("prefs: {} is damaged ({}) and cannot be moved aside ({}); {}", s.file, error->what,
                                why, kKeptInMemory));
      return;
    }
    Log::Error("prefs: {} was damaged ({}); moved it to {} and started on defaults", s.file, error->what,
               aside->string());
    error = attach(s.conn, s.file);
  }
  if (error && fs::is_regular_file(file, ec) && !attachReadOnly(s.conn, s.file)) s.readOnly = true;
  if (error && !s.readOnly) {
    reportFailure(fmt::format("prefs: cannot use {}: {}; {}", s.file, error->what, kKeptInMemory));
    return;
  }
  if (!s.readOnly && sqlite3_db_readonly(s.conn.db, "main") == 1) s.readOnly = true;
  s.onFile = true;
  s.reopen = s.readOnly;
  if (s.readOnly)
    reportFailure(fmt::format("prefs: {} can be read but not written{}; the saved progress shows, and what is "
                              "set is saved once the file can be written",
                              s.file, error ? fmt::format(" ({})", error->what) : ""));
  else
    Log::Info("prefs: using {}", s.file);
}

namespace {

// One try, without waiting on another program's lock, to open for writing the file Open could
// not write. Damage found now is left alone: only Open moves a file aside.
void reopenForWrite() {
  Store& s = store();
  std::error_code ec;
  if (!files::CreatePrivateDirs(s.dir, ec) || plantedLink(s.file)) return;
  Connection c;
  auto error = openDb(c, s.file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 0);
  if (!error) error = prepare(c, true);
  if (error || sqlite3_db_readonly(c.db, "main") == 1) {
    c.close();
    return;
  }
  sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
  s.conn.close();
  s.conn = c;
  s.onFile = true;
  s.readOnly = false;
  s.reopen = false;
  Log::Info("prefs: {} can be written now; saving {} values", s.file, s.unsaved.size());
}

void closeStore(Store& s) {
  if (s.conn.db && !s.unsaved.empty() && s.onFile && !s.readOnly) {
    s.depth = 0;
    sqlite3_busy_timeout(s.conn.db, kBusyTimeoutMs);
    s.failing = false;  // quitting: one more full try, reported on its own
    flush(s);
    if (!s.unsaved.empty()) Log::Error("prefs: {} values could not be saved to {}", s.unsaved.size(), s.file);
  }
  s.conn.close();
  s.unsaved.clear();
  s.depth = 0;
  s.failing = false;
  s.onFile = false;
  s.readOnly = false;
  s.reopen = false;
  s.dir.clear();
}

}  // namespace

Store::~Store() { closeStore(*this); }

void PreferenceStore::Close() { closeStore(store()); }

fs::path PreferenceStore::DataDir() { return store().dir; }

int PreferenceStore::GetInt(std::string_view key, int defaultValue) {
  if (auto* v = unsavedValue(key)) {
    if (auto* i = std::get_if<int>(v)) return *i;
    wrongType(key, "a real", "a 32-bit int");
    return defaultValue;
  }
  int out = defaultValue;
  lookup(key, [&](sqlite3_stmt* st) {
    sqlite3_int64 v = sqlite3_column_int64(st, 0);
    if (sqlite3_column_type(st, 0) != SQLITE_INTEGER) wrongType(key, describeType(st), "a 32-bit int");
    else if (v < INT_MIN || v > INT_MAX) wrongType(key, fmt::format("the 64-bit int {}", v), "a 32-bit int");
    else out = int(v);
  });
  return out;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
  if (auto* v = unsavedValue(key)) {
    if (auto* f = std::get_if<float>(v)) return *f;
    wrongType(key, "an int", "a float");
    return defaultValue;
  }
  float out = defaultValue;
  lookup(key, [&](sqlite3_stmt* st) {
    if (sqlite3_column_type(st, 0) == SQLITE_FLOAT) out = float(sqlite3_column_double(st, 0));
    else wrongType(key, describeType(st), "a float");
  });
  return out;
}

void PreferenceStore::SetInt(std::string_view key, int value) { write(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
  // SQLite would store NaN as NULL, which no float read can return.
  if (std::isnan(value)) {
    Log::Error("prefs: refusing NaN for '{}'; the stored value is kept", key);
    return;
  }
  write(key, value);
}

bool PreferenceStore::HasKey(std::string_view key) {
  if (unsavedValue(key)) return true;
  bool found = false;
  lookup(key, [&](sqlite3_stmt*) { found = true; });
  return found;
}

void PreferenceStore::RetryPending() {
  Store& s = store();
  if (s.reopen && s.depth == 0 && !s.unsaved.empty()) reopenForWrite();
  flush(store());
}
int PreferenceStore::PendingCount() { return store().depth > 0 ? 0 : int(store().unsaved.size()); }
bool PreferenceStore::Saving() { return store().onFile && !store().readOnly; }

PreferenceStore::Transaction::Transaction() : before_(store().unsaved) { ++store().depth; }

void PreferenceStore::Transaction::Commit() {
  if (!open_) return;
  open_ = false;
  Store& s = store();
  if (s.depth > 0) --s.depth;  // Close ends every open group
  flush(store());
}

PreferenceStore::Transaction::~Transaction() {
  if (!open_) return;
  Store& s = store();
  if (s.depth == 0) return;
  --s.depth;
  s.unsaved = std::move(before_);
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
