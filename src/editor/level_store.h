#pragma once
// Where the player's own levels live and how they reach the disk: the levels folder in the
// data dir, file names made from level names (a slug, never a path of the player's typing),
// atomic saves, and an autosave beside each level so a crash loses no edit.
#include "levelfile/level_file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// "levels" in the data dir, made if it is missing.
std::filesystem::path MyLevelsFolder();
// The level files in `folder`, by name.
std::vector<std::filesystem::path> LevelFilesIn(const std::filesystem::path& folder);

// The key a level's best time and ghost are kept under: a hash of its text (64-bit FNV-1a in
// hex), so a changed level is a new one.
std::string LevelKey(std::string_view text);

// A level file of the folder as "My levels" shows it: read, with its key, or why it is not.
struct MyLevel {
  std::filesystem::path file;
  std::optional<LevelFile> level;
  std::string key;
  std::string error;  // names the file and the field
};
std::vector<MyLevel> ReadMyLevels(const std::filesystem::path& folder);
MyLevel ReadMyLevel(const std::filesystem::path& file);

// A free file in `folder` for a level named `name`: its slug (a-z, 0-9 and '-', at most 40
// letters) with ".json", or "-2.json" and on when that is taken.
std::filesystem::path NewLevelPath(const std::filesystem::path& folder, std::string_view name);

// Replaces `file` with the level's canonical text, synced: a kill or a power cut leaves the old
// file or the new one. False with `why` set when it could not.
bool SaveLevel(const std::filesystem::path& file, const LevelFile& level, std::string& why);

// The unsaved state of `file`'s editing, beside it.
std::filesystem::path AutosavePath(const std::filesystem::path& file);
bool WriteAutosave(const std::filesystem::path& file, const LevelFile& level, std::string& why);
void DropAutosave(const std::filesystem::path& file);
// Edits a crash left unsaved: the autosave when it reads and differs from the file.
std::optional<LevelFile> PendingAutosave(const std::filesystem::path& file);
// Level files in `folder` with an autosave left, saved or not yet.
std::vector<std::filesystem::path> FilesWithAutosave(const std::filesystem::path& folder);

}  // namespace sc
