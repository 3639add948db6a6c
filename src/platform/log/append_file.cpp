#include "platform/log/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sc {

int OpenForAppend(const std::filesystem::path& file, std::string& why) {
  constexpr const char* kNotRegular = "not a regular file";
  // O_NONBLOCK so a FIFO can't hang the open; with no reader it fails with ENXIO.
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    why = errno == ENXIO ? kNotRegular : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = kNotRegular;
    close(fd);
    return -1;
  }
  // A regular file never blocks; writes go back to the usual semantics.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace sc
