/*
 * Names, lists, reads and writes level files and their autosaves. Saves and autosaves share one
 * serialiser and one atomic replace, differing in target path and sync mode, which lets
 * PendingAutosave compare the two as plain text. Unreadable files and content errors come back as
 * empty results, with a message or a log line, so one bad level does not stop a listing.
 */
#include "editor/level_store.h"

#include "platform/files/files.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/resources/content_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace sc {
namespace fs = std::filesystem;
namespace {

constexpr size_t kMostSlug = 40;
constexpr std::string_view kAutosave = ".autosave";

// Each run of other characters becomes one dash, and dashes at the ends are dropped: "My Level!!
// 2" gives "my-level-2". Bytes outside ASCII count as separators, so a name without Latin letters
// or digits becomes "level".
std::string Slug(std::string_view name) {
  std::string slug;
  for (unsigned char c : name) {
    if (slug.size() >= kMostSlug) break;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) slug += static_cast<char>(c);
    else if (c >= 'A' && c <= 'Z') slug += static_cast<char>(c - 'A' + 'a');
    else if (!slug.empty() && slug.back() != '-') slug += '-';
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? "level" : slug;
}

}  // namespace

fs::path MyLevelsFolder() {
  fs::path data = PreferenceStore::DataDir();
  fs::path folder = (data.empty() ? PreferenceStore::DefaultDataDir() : data) / "levels";
  std::error_code ec;
  if (!files::CreatePrivateDirs(folder, ec) || ec)
    Log::Error("cannot make the levels folder {}: {}", folder.string(), ec.message());
  // The path is returned even if the folder could not be made; later reads and writes there report
  // their own failures.
  return folder;
}

std::vector<fs::path> LevelFilesIn(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  // Only the last extension counts, so "a.json.autosave" is not listed as a level. A folder that
  // cannot be opened gives an empty list.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json" && it->is_regular_file(ec)) out.push_back(it->path());
  std::sort(out.begin(), out.end());
  return out;
}

std::string LevelKey(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  // Zero padding keeps each key 16 digits long: a hash of 255 gives "00000000000000ff".
  return fmt::format("{:016x}", h);
}

MyLevel ReadMyLevel(const fs::path& file) {
  MyLevel out{file, std::nullopt, "", ""};
  files::FileError error;
  auto text = files::ReadRegular(file, 64u << 20, error);
  if (!text) {
    out.error = fmt::format("{}: {}", file.filename().string(), error.why);
    return out;
  }
  try {
    out.level = ParseLevelFile(*text, file.filename().string());
    // The key comes from the raw text, so even a change of spacing alters it. It is set after
    // parsing, so a file that fails to parse has an empty key.
    out.key = LevelKey(*text);
  } catch (const ContentError& e) {
    out.error = e.what();
  }
  return out;
}

std::vector<MyLevel> ReadMyLevels(const fs::path& folder) {
  std::vector<MyLevel> out;
  for (const fs::path& file : LevelFilesIn(folder)) out.push_back(ReadMyLevel(file));
  return out;
}

fs::path NewLevelPath(const fs::path& folder, std::string_view name) {
  const std::string slug = Slug(name);
  for (int n = 1;; ++n) {
    fs::path file = folder / (n == 1 ? slug + ".json" : fmt::format("{}-{}.json", slug, n));
    std::error_code ec;
    // Checks the link itself, so a dangling link counts as taken. A leftover autosave also blocks
    // the name, or a new level would be offered another level's edits. Nothing is created here, so
    // the name is not reserved until a save.
    if (!fs::exists(fs::symlink_status(file, ec)) && !fs::exists(fs::symlink_status(AutosavePath(file), ec)))
      return file;
  }
}

bool SaveLevel(const fs::path& file, const LevelFile& level, std::string& why) {
  const std::string text = WriteLevelFile(level);
  return files::ReplaceAtomically(file, {text}, files::Sync::Durable, why);
}

fs::path AutosavePath(const fs::path& file) {
  fs::path autosave = file;
  // Appends to the whole name, giving "a.json.autosave"; replacing the extension would lose the
  // ".json" that FilesWithAutosave looks for.
  autosave += kAutosave;
  return autosave;
}

bool WriteAutosave(const fs::path& file, const LevelFile& level, std::string& why) {
  // Written on every edit: a sync each would stall the editor on a busy disk, and what it guards
  // against is the game dying, which the page cache outlives.
  const std::string text = WriteLevelFile(level);
  return files::ReplaceAtomically(AutosavePath(file), {text}, files::Sync::Cache, why);
}

void DropAutosave(const fs::path& file) {
  // A missing autosave is no error, and a failed removal is silent.
  std::error_code ec;
  fs::remove(AutosavePath(file), ec);
}

std::optional<LevelFile> PendingAutosave(const fs::path& file) {
  files::FileError error;
  auto text = files::ReadRegular(AutosavePath(file), 64u << 20, error);
  if (!text) return std::nullopt;
  try {
    LevelFile edited = ParseLevelFile(*text, AutosavePath(file).filename().string());
    files::FileError none;
    // An autosave identical to the saved file holds no lost edits. If the level file cannot be
    // read, as when it was never saved, the autosave is still offered.
    if (auto saved = files::ReadRegular(file, 64u << 20, none); saved && *saved == *text) return std::nullopt;
    return edited;
  } catch (const ContentError& e) {
    Log::Error("the autosave {} does not read, left alone: {}", AutosavePath(file).string(), e.what());
    return std::nullopt;
  }
}

std::vector<fs::path> FilesWithAutosave(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.ends_with(std::string(".json") + std::string(kAutosave)))
      out.push_back(folder / name.substr(0, name.size() - kAutosave.size()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace sc
