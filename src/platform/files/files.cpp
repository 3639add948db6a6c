/*
 * Reads, appends to and replaces files so that a FIFO or device at the path can't hang the caller
 * or pass for a file. Replacement writes a temporary beside the target, then renames it into
 * place, so a reader finds either the old content or the new. The temporary's name pattern is
 * shared by the code that makes it and the code that later sweeps up leftovers, so both must
 * change together. Failures come back as a return value plus a reason.
 */
#include "platform/files/files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sc::files {
namespace fs = std::filesystem;
namespace {

constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kLink = "a symbolic link";
constexpr std::string_view kTemporary = ".tmp.";
constexpr size_t kRandomChars = 6;  // mkstemp's XXXXXX

void setErrno(FileError& error, int code) {
  error.absent = code == ENOENT;
  error.why = std::strerror(code);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // Without this a write that takes nothing would loop forever. errno is set by hand because the
    // caller reads it after false.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

bool isTemporaryName(std::string_view name) {
  if (name.ends_with(".tmp")) return name.size() > 4;
  // The length test keeps the subtraction below from wrapping and demands a name before the
  // suffix. "save.tmp.Ab3x9Z" has 15 characters, so at is 4 and ".tmp." is found there.
  if (name.size() <= kTemporary.size() + kRandomChars) return false;
  size_t at = name.size() - kRandomChars - kTemporary.size();
  return name.substr(at, kTemporary.size()) == kTemporary &&
         std::all_of(name.end() - kRandomChars, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

int OpenRegular(const fs::path& file, FileError& error) {
  // O_NONBLOCK: opening a FIFO for reading returns at once instead of waiting for a writer.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    setErrno(error, errno);
    return -1;
  }
  struct stat st {};
  // Checks the descriptor, not the path, so the file tested is the one that will be read, even if
  // the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = {false, kNotRegular};
    ::close(fd);
    return -1;
  }
  return fd;
}

std::optional<std::string> ReadRegular(const fs::path& file, size_t maxBytes, FileError& error) {
  int fd = OpenRegular(file, error);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  ::fstat(fd, &st);
  std::string bytes;
  // One byte past the limit tells a file at the limit from one that is larger, whatever its
  // stat said (files of /proc report 0).
  bytes.resize(std::min<size_t>(size_t(st.st_size), maxBytes) + 1);
  size_t have = 0;
  while (true) {
    if (have == bytes.size()) {
      if (have > maxBytes) break;
      // have is at most maxBytes here, so the buffer always grows and read is never asked for 0
      // bytes; a result of 0 therefore means end of file.
      bytes.resize(std::min(maxBytes + 1, std::max<size_t>(have * 2, 4096)));
    }
    ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      setErrno(error, errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    have += size_t(n);
  }
  ::close(fd);
  if (have > maxBytes) {
    error = {false, fmt::format("larger than {} bytes", maxBytes)};
    return std::nullopt;
  }
  bytes.resize(have);
  return bytes;
}

int OpenForAppend(const fs::path& file, std::string& why) {
  // O_NONBLOCK so a FIFO can't hang the open (with no reader it fails with ENXIO); O_NOFOLLOW
  // so a link planted in the data dir can't make the game append to another file.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) {
    why = errno == ENXIO ? kNotRegular : errno == ELOOP ? kLink : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  // A FIFO that has a reader opens without error and is caught only here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = kNotRegular;
    ::close(fd);
    return -1;
  }
  // A regular file never blocks; writes go back to the usual semantics.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The temporary shares the target's directory because rename can't cross file systems. On success
// the caller owns both the descriptor and the file.
int CreateTemporary(const fs::path& file, fs::path& temporary, std::string& why) {
  std::string name = file.string() + std::string(kTemporary) + std::string(kRandomChars, 'X');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  temporary = name;
  return fd;
}

bool ReplaceAtomically(const fs::path& file, std::initializer_list<std::string_view> parts, Sync sync,
                       std::string& why) {
  fs::path temporary;
  int fd = CreateTemporary(file, temporary, why);
  if (fd < 0) return false;
  int error = 0;
  for (std::string_view part : parts)
    if (!writeAll(fd, part)) {
      error = errno;
      break;
    }
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  if (!error && sync == Sync::Durable && ::fsync(fd) != 0) error = errno;
  // Closes even after an error, but keeps the first error as the reason.
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
  if (error) {
    why = std::strerror(error);
    ::unlink(temporary.c_str());
    return false;
  }
  if (sync == Sync::Cache) return true;
  // The rename itself reaches the disk with the dir.
  fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

// Goes by name alone, so a temporary still being written would be removed too and its rename would
// fail. An unreadable dir gives 0.
int RemoveStaleTemporaries(const fs::path& dir) {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (!isTemporaryName(entry.path().filename().string()) || entry.symlink_status(ec).type() == fs::file_type::directory)
      continue;
    if (::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

bool CreatePrivateDirs(const fs::path& dir, std::error_code& ec) {
  fs::path at;
  for (const fs::path& part : dir) {
    at /= part;
    if (::mkdir(at.c_str(), 0700) == 0) continue;
    // Saved first, as is_directory may overwrite errno. Directories that already exist, such as
    // "/", are accepted with their mode unchanged.
    int error = errno;
    if (fs::is_directory(at, ec)) continue;
    ec.assign(error == EEXIST ? ENOTDIR : error, std::generic_category());
    return false;
  }
  ec.clear();
  return true;
}

}  // namespace sc::files
