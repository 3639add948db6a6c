#pragma once
// Child processes for tests that drive the real binary (headed ones under an Xvfb of their own).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace sc::testkit {

// Starts `argv` with `env` ("NAME=value") added to this process's environment; its stdout and
// stderr go to `output`. Returns the pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::filesystem::path& output = "/dev/null");

// The exit status once the process ends within `limit`; otherwise it is killed and -1 returned.
int WaitFor(pid_t pid, std::chrono::seconds limit);

}  // namespace sc::testkit
