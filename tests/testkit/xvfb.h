#pragma once
// An X server of the test's own for headed tests: Xvfb (1280x720 unless told) on a free display, drawn
// with Mesa's software GL. Test with ok(); skip with whyNot() when it could not start.
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace sc::testkit {

class Xvfb {
 public:
  explicit Xvfb(std::string screen = "1280x720");
  // Kills the server, and undoes Apply().
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }
  const std::string& whyNot() const { return why_; }
  // "NAME=value" lines that send a child process's window to this server.
  std::vector<std::string> Environment() const;
  // Sets Environment() in this process, for tests that open the window themselves.
  void Apply();

 private:
  void Start(int n);

  std::string screen_;
  pid_t pid_ = 0;
  std::string display_;
  std::string why_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace sc::testkit
