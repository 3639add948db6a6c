#pragma once
// Generated sounds kept on disk, so a clip is synthesised once per recipe, not once per start:
// $XDG_CACHE_HOME/stuntcar/sounds/ (else ~/.cache/stuntcar/sounds/), one file per clip named
// after the program, the clip and its recipe key. Files are written whole to a temporary name and renamed,
// so a reader never sees half a file; a damaged or foreign file reads as absent (and is made
// again). A clip read back is mapped, not copied: only the parts that play take memory.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace sc::clipcache {

// Interleaved 16-bit stereo at 44100 Hz; `owner` keeps `samples` valid.
struct Samples {
  std::shared_ptr<const void> owner;
  std::span<const int16_t> samples;
};

// The cache folder; empty when neither XDG_CACHE_HOME nor HOME is set.
std::filesystem::path Folder();

// A key that changes whenever the named clip's recipe may have: the clip's name and a hash of
// the program holding the recipes (and the synthesiser), read once.
uint64_t RecipeKey(std::string_view name);

// Where the clip's file for this key goes.
std::filesystem::path Path(const std::filesystem::path& folder, std::string_view name, uint64_t key);
// The cached samples for this name and key in `folder`, or nothing (absent, damaged, unreadable).
std::optional<Samples> Read(const std::filesystem::path& folder, std::string_view name, uint64_t key);
// Stores them, replacing the files of older keys for the same name; false (logged) on failure.
bool Write(const std::filesystem::path& folder, std::string_view name, uint64_t key, std::span<const int16_t> samples);

}  // namespace sc::clipcache
