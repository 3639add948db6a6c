/*
 * Keeps each clip as one file, a 32-byte header followed by the raw samples, and hands it back as
 * a read-only mapping. Callers get the folder and key first and pass both to Read and Write, which
 * agree on the file through Path. The key is in the file name and again in the header, and Read
 * maps nothing until header, size and checksum all match. An empty folder makes Read find nothing
 * and Write store nothing.
 */
#include "platform/audio/source/clip_cache.h"

#include "platform/core/fingerprint.h"
#include "platform/files/files.h"
#include "platform/log/log.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace sc::clipcache {
namespace {

constexpr std::array<char, 8> kMagic = {'S', 'C', 'P', 'C', 'M', '1', '\0', '\0'};

// Written to disk as raw memory, so the order and size of these fields are the file format.
struct Header {
  std::array<char, 8> magic;
  uint64_t key;
  uint64_t frames;    // stereo frames that follow
  uint64_t checksum;  // of the sample bytes
};
static_assert(sizeof(Header) == 32);

// Hashes the running executable's own bytes, so a rebuild that changes them gives every clip a new
// key. The static makes threads that arrive together wait for one hash.
uint64_t ProgramHash() {
  static const uint64_t hash = [] {
    Fingerprint h;
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::vector<char> chunk(1 << 16);
    while (in) {
      // The last read falls short and ends the loop, but gcount still tells how many bytes
      // arrived, so the tail is hashed too.
      in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      h.Bytes(chunk.data(), static_cast<size_t>(in.gcount()));
    }
    return h.h;
  }();
  return hash;
}

// Clip names are identifiers; anything else is kept out of the path.
std::string SafeName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') c = '_';
  return out;
}

// Each program keeps its own files, so the game and a test binary don't replace each other's.
const std::string& Prefix(std::string_view name) {
  static const std::string program = [] {
    std::error_code ec;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
    return SafeName(exe.empty() ? "program" : exe) + ".";
  }();
  // The returned reference holds only until this thread's next call; a caller that needs it longer
  // copies it, as Write does.
  thread_local std::string prefix;
  prefix = program + SafeName(name) + "-";
  return prefix;
}

// The checksum is read through read(), not the mapping, so checking a file costs no memory.
bool ChecksumMatches(int fd, const Header& header) {
  // Write hashes all samples in one call and this goes piece by piece, so Fingerprint must not
  // depend on how the bytes are split. One second is 44100 frames, 176400 bytes: two chunks of
  // 65536 and one of 45328.
  Fingerprint h;
  std::vector<char> chunk(1 << 16);
  off_t at = sizeof(Header);
  uint64_t left = header.frames * 2 * sizeof(int16_t);
  while (left > 0) {
    ssize_t got = pread(fd, chunk.data(), std::min<uint64_t>(left, chunk.size()), at);
    if (got <= 0) return false;
    h.Bytes(chunk.data(), static_cast<size_t>(got));
    left -= static_cast<uint64_t>(got);
    at += got;
  }
  return h.h == header.checksum;
}

}  // namespace

std::filesystem::path Folder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is passed over like an empty one, and HOME decides.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "stuntcar" / "sounds";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".cache" / "stuntcar" / "sounds";
  return {};
}

uint64_t RecipeKey(std::string_view name) {
  Fingerprint h;
  uint64_t program = ProgramHash();
  h.Bytes(&program, sizeof program);
  h.Bytes(name.data(), name.size());
  return h.h;
}

std::filesystem::path Path(const std::filesystem::path& folder, std::string_view name, uint64_t key) {
  // Sixteen zero-padded digits and the terminator. Write's cleanup relies on this fixed length.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
  return folder / (Prefix(name) + hex + ".pcm");
}

std::optional<Samples> Read(const std::filesystem::path& folder, std::string_view name, uint64_t key) {
  if (folder.empty()) return std::nullopt;
  std::filesystem::path path = Path(folder, name, key);
  files::FileError error;
  int fd = files::OpenRegular(path, error);
  if (fd < 0) {
    if (!error.absent) Log::Info("sound cache: {} is {}; the clip is made again", path.string(), error.why);
    return std::nullopt;
  }
  Header header{};
  struct stat st {};
  // The order matters: the frame limit keeps the size sum from overflowing, and the exact size is
  // known before the checksum reads that far. One second of sound must be 32 + 176400 = 176432
  // bytes.
  bool ok = pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) && fstat(fd, &st) == 0 &&
            header.magic == kMagic && header.key == key && header.frames < (uint64_t(1) << 40) &&
            static_cast<uint64_t>(st.st_size) == sizeof(Header) + header.frames * 2 * sizeof(int16_t) &&
            ChecksumMatches(fd, header);
  if (!ok) {
    close(fd);
    Log::Info("sound cache: {} is damaged; the clip is made again", path.string());
    return std::nullopt;
  }
  if (header.frames == 0) {
    close(fd);
    return Samples{std::make_shared<int>(0), {}};
  }
  void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping stays valid without the descriptor.
  close(fd);
  if (map == MAP_FAILED) return std::nullopt;
  madvise(map, static_cast<size_t>(st.st_size), MADV_SEQUENTIAL);
  size_t bytes = static_cast<size_t>(st.st_size);
  // The owner holds the whole mapping, header included, because munmap needs its start and full
  // length.
  std::shared_ptr<const void> owner(map, [bytes](const void* p) { munmap(const_cast<void*>(p), bytes); });
  auto* first = reinterpret_cast<const int16_t*>(static_cast<const char*>(map) + sizeof(Header));
  return Samples{owner, {first, static_cast<size_t>(header.frames * 2)}};
}

bool Write(const std::filesystem::path& folder, std::string_view name, uint64_t key, std::span<const int16_t> samples) {
  if (folder.empty()) return false;
  std::error_code ec;
  // A failure here isn't checked; it shows when the file itself can't be written.
  std::filesystem::create_directories(folder, ec);
  std::filesystem::path path = Path(folder, name, key);
  // Samples must come in whole left-right pairs: an odd count would leave the file longer than its
  // header says, and Read would reject it.
  Header header{kMagic, key, samples.size() / 2, 0};
  Fingerprint h;
  h.Bytes(samples.data(), samples.size_bytes());
  header.checksum = h.h;
  std::string why;
  if (!files::ReplaceAtomically(path,
                                {{reinterpret_cast<const char*>(&header), sizeof header},
                                 {reinterpret_cast<const char*>(samples.data()), samples.size_bytes()}},
                                files::Sync::Cache, why)) {
    Log::Error("sound cache: cannot write {}: {}", path.string(), why);
    return false;
  }
  // The same clip under older keys is dead weight.
  std::string prefix = Prefix(name);
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string file = entry.path().filename().string();
    // The length test spares clips whose names merely begin alike: for "a", the file of "a-b" also
    // starts with the prefix but is two characters too long. A removed file that is still mapped
    // stays readable until its owner lets go.
    if (entry.path() != path && file.starts_with(prefix) && file.ends_with(".pcm") &&
        file.size() == prefix.size() + 16 + 4)
      std::filesystem::remove(entry.path(), ec);
  }
  return true;
}

}  // namespace sc::clipcache
