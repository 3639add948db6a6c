#pragma once
// One game per data dir: an exclusive lock (flock) on the data dir itself, held for as long as
// the object lives and let go by the system when the process ends, however it ends. The dir,
// not a file in it, so deleting a file can't let a second game in. Two games on one dir would
// each pay rewards from their own view of the cash and overwrite the other's.
#include <filesystem>
#include <string>

namespace sc {

class DataDirLock {
 public:
  // Tries once, without waiting.
  explicit DataDirLock(const std::filesystem::path& dir);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  // Another process holds the lock.
  bool heldElsewhere() const { return heldElsewhere_; }
  // Why the dir could not be locked (it could not be made); empty when it could. The game then
  // runs unlocked: such a dir can't be saved to anyway.
  const std::string& problem() const { return problem_; }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool heldElsewhere_ = false;
  std::string problem_;
};

}  // namespace sc
