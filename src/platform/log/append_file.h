#pragma once
// Opening the game's own append-only files (the log, analytics) without hanging: a FIFO or a
// device put in their place would block open() or every write, so only regular files are taken.
#include <filesystem>
#include <string>

namespace sc {

// Opens `file` for appending, creating it (0644). Returns the descriptor, or -1 with `why` set.
int OpenForAppend(const std::filesystem::path& file, std::string& why);

}  // namespace sc
