// Cost of one PreferenceStore write (a committed SQLite statement in WAL mode) and one read.
// Usage: bench_prefs [dir]   (default: a fresh folder under the temp dir; the disk matters)
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

template <class F>
void report(const char* what, int count, F op) {
  std::vector<double> us(count);
  for (int i = 0; i < count; ++i) {
    auto t0 = Clock::now();
    op(i);
    us[i] = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  }
  std::sort(us.begin(), us.end());
  fmt::print("{:<28} n={:<6} median {:8.2f} us   p95 {:8.2f} us   max {:9.2f} us\n", what, count, us[count / 2],
             us[count * 95 / 100], us.back());
}

int main(int argc, char** argv) {
  // mkdtemp replaces the trailing X's in the buffer it is given, so the template has to live in a
  // writable string.
  std::string tmpl = (fs::temp_directory_path() / "bench-prefs-XXXXXX").string();
  fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(mkdtemp(tmpl.data()));
  sc::Log::SetLevel(sc::Log::Level::Error);
  sc::PreferenceStore::Open(dir);
  fmt::print("prefs.db in {}\n", dir.string());

  constexpr int kWrites = 10000;
  std::vector<std::string> keys(kWrites);
  // The keys are formatted up front so that string building stays out of the timed calls.
  for (int i = 0; i < kWrites; ++i) keys[i] = fmt::format("LevelStars_{}", i);
  // This run has to come first: the GetInt run below reads back the keys it writes.
  report("SetInt, new key", kWrites, [&](int i) { sc::PreferenceStore::SetInt(keys[i], i); });
  report("SetFloat, existing key", kWrites, [&](int i) { sc::PreferenceStore::SetFloat("Volume", i * 0.001f); });
  // The reads are summed into the exit code so that their results are used.
  int sink = 0;
  report("GetInt, existing key", kWrites, [&](int i) { sink += sc::PreferenceStore::GetInt(keys[i]); });
  sc::PreferenceStore::Close();
  // A folder made by this run is removed after Close; one named on the command line stays, with
  // its prefs.db.
  if (argc <= 1) fs::remove_all(dir);
  return sink == -1;
}
