#pragma once
// Where the tests find the sources' content, the test levels and the game's binary: worked out
// at run time from the test binary's own place in the build folder, never compiled in, so that
// no object depends on the folder the tree sits in and the compiler cache serves a clone
// anywhere. Included ahead of every test file (see tests/CMakeLists.txt).
#include <string>

namespace sc::testkit {

const std::string& ContentDir();   // the sources' content (the build folder links it)
const std::string& TestsDir();     // the sources' tests/ folder
const std::string& StuntcarBin();  // the game's binary in this build folder

}  // namespace sc::testkit

#define SC_CONTENT_DIR (::sc::testkit::ContentDir().c_str())
#define SC_TESTS_DIR (::sc::testkit::TestsDir().c_str())
#define SC_STUNTCAR_BIN (::sc::testkit::StuntcarBin().c_str())
