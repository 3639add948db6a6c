#include "testkit/build_paths.h"

#include <filesystem>

namespace sc::testkit {
namespace {

namespace fs = std::filesystem;

// Test binaries sit one folder below the build folder (tests/, bench/).
const fs::path& BuildDir() {
  static const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
  return dir;
}

}  // namespace

const std::string& ContentDir() {
  static const std::string dir = fs::canonical(BuildDir() / "content").string();
  return dir;
}

const std::string& TestsDir() {
  static const std::string dir = (fs::path(ContentDir()).parent_path() / "tests").string();
  return dir;
}

const std::string& StuntcarBin() {
  static const std::string bin = (BuildDir() / "stuntcar").string();
  return bin;
}

}  // namespace sc::testkit
