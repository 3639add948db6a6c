#pragma once
// Opening the game's own files so that nothing put in their place can hang the game or turn a
// write elsewhere. Reads take regular files only: a FIFO would block the open or the read
// forever and a device (/dev/zero) never ends. Writes never go through a symbolic link: the
// data dir's files are created new (O_EXCL) or refused when they are links.
//
// Every call is safe from any thread and none waits on another program.
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace sc::files {

// Why a file was not used: `absent` when there is no such file; `why` says it for the log.
struct FileError {
  bool absent = false;
  std::string why;
};

// A read-only descriptor on `file` (links followed) when it is a regular file; -1 otherwise.
int OpenRegular(const std::filesystem::path& file, FileError& error);
// The whole of `file` when it is a regular file of at most maxBytes.
std::optional<std::string> ReadRegular(const std::filesystem::path& file, size_t maxBytes, FileError& error);

// Opens `file` for appending, creating it (0600); a link, FIFO or device there is refused.
// Returns the descriptor, or -1 with `why` set.
int OpenForAppend(const std::filesystem::path& file, std::string& why);

// A new, empty file beside `file`, named "<file>.tmp.XXXXXX" (0600, never an existing file
// or link): its descriptor, with its name in `temporary`; -1 with `why` set.
int CreateTemporary(const std::filesystem::path& file, std::filesystem::path& temporary, std::string& why);
// How a replacement reaches the disk. Durable: the file and its dir are synced before the call
// returns, so even a power cut leaves the old file or the new one (the player's files). Cache:
// not synced, for files that are checked when read and made again when damaged; a sync each
// would stall a start on a busy disk.
enum class Sync { Durable, Cache };
// Replaces `file` with `parts` written one after another: to a temporary beside it, renamed
// over it, so a reader or a kill sees the old file or the new one, never half of one. A link
// at `file` is replaced, not followed.
bool ReplaceAtomically(const std::filesystem::path& file, std::initializer_list<std::string_view> parts, Sync sync,
                       std::string& why);
// Removes what a run killed while writing left in `dir`: names ending in ".tmp" or made by
// CreateTemporary. Only for a dir no other running program writes temporaries to. Returns how
// many went.
int RemoveStaleTemporaries(const std::filesystem::path& dir);

// Creates `dir` and any missing parents, each private to the user (0700); an existing dir
// keeps its mode.
bool CreatePrivateDirs(const std::filesystem::path& dir, std::error_code& ec);

}  // namespace sc::files
