/*
 * Checks how web addresses reach an external opener program, how long a quit request lasts and
 * where the config folder is found. The fixture installs a shell script as the opener, and each
 * run of it records its arguments in a temporary folder. The script runs as a separate process, so
 * tests call OpenURL and then poll that folder through waitForCalls. Refusals and failed starts
 * are checked through the log history instead.
 */
#include "platform/device/device.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "testkit/testkit.h"

namespace sc {
namespace {
namespace fs = std::filesystem;

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each run of the opener leaves its arguments, NUL-separated, in a file of its own.
    fs::path script = dir / "opener";
    // The script renames its file only after writing it, so a name without .tmp means a complete
    // list. Doubled braces are fmt's escape: the shell sees ${f%.tmp}.
    std::ofstream(script) << fmt::format(
        "#!/bin/sh\nf=$(mktemp '{0}/call.XXXXXX.tmp')\nprintf '%s\\0' \"$@\" > \"$f\"\nmv \"$f\" \"${{f%.tmp}}\"\n",
        dir.string());
    chmod(script.c_str(), 0755);
    Device::SetOpener(script.string());
    Log::ClearHistory();
  }

  // The argument lists of finished opener runs, once there are `count` of them.
  std::vector<std::vector<std::string>> waitForCalls(size_t count) {
    std::vector<std::vector<std::string>> calls;
    // Gives up after 1000 waits of 10 ms, about ten seconds, and returns what it has, so callers
    // must check the size.
    for (int tries = 0; tries < 1000; ++tries) {
      // Each pass rescans the whole folder; without this, earlier finds would be counted twice.
      calls.clear();
      for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (!name.starts_with("call.") || name.ends_with(".tmp")) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::string> args;
        // Every argument ends in a NUL, so "a\0b\0" yields "a" and "b", and an empty argument is
        // kept.
        for (size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
          args.push_back(bytes.substr(at, end - at));
        calls.push_back(args);
      }
      if (calls.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return calls;
  }
  testkit::TempDir temp;
  // Initialised from temp, so it must stay declared after it.
  fs::path dir = temp.path();
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();  // holds the opener
};

TEST_F(DeviceTest, HandsTheAddressOverUnchangedAsOneArgument) {
  // If a shell parsed the third address, its substitutions would run touch, with ${IFS} supplying
  // the space, and leave the files checked for below.
  const std::string addresses[] = {
      "https://example.com/store?id=stunt.car&ref=menu#top",
      "HTTP://Example.COM/a;b|c&&d>e<f*",
      fmt::format("hTtPs://x.test/$(touch${{IFS}}{0}/pwned)`touch${{IFS}}{0}/pwned2`'\"\\%20", dir.string()),
  };
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    // Clears the previous address's record, so that only this run can satisfy the wait.
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().starts_with("call.")) fs::remove(e.path());
    ASSERT_TRUE(Device::OpenURL(address));
    auto calls = waitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::vector<std::string>{address});
  }
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned2"));
  EXPECT_TRUE(Log::HistoryContains("device: opening https://example.com/store"));

  // Finished openers don't pile up as zombies: each call reaps the ones that have ended. The
  // last few may still be exiting when the next call looks, so a handful may be left over.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(Device::OpenURL("https://example.com/again" + std::to_string(i)));
    // The last address above left one record, so run 0 makes 2 and run 9 makes 11.
    ASSERT_EQ(waitForCalls(2 + i).size(), 2u + i);
  }
  // waitpid returns a pid for each ended child, then 0 if others still run or -1 if none remain;
  // both end the loop.
  int unreaped = 0;
  while (waitpid(-1, nullptr, WNOHANG) > 0) ++unreaped;
  EXPECT_LE(unreaped, 3);
}

TEST_F(DeviceTest, RefusesAnythingButAPlainWebAddress) {
  const std::string refused[] = {
      "ftp://example.com/file",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "mailto:player@example.com",
      "",
      "http://",
      "https:/example.com",
      "httpx://example.com",
      " https://example.com",
      "--help https://example.com",
      "https://example.com/a b",
      "https://example.com/\nhttps://evil.test",
      "https://example.com/\ttab",
      std::string("https://example.com/\0nul", 24),
      "https://example.com/\x7f",
      "https://example.com/caf\xc3\xa9",
  };
  for (const std::string& address : refused) {
    Log::ClearHistory();
    EXPECT_FALSE(Device::OpenURL(address)) << address;
    EXPECT_TRUE(Log::HistoryContains("device: refusing to open")) << address;
    ASSERT_EQ(Log::History().size(), 1u);
    // The address with a line feed in it is the case that matters here.
    EXPECT_EQ(Log::History()[0].find('\n'), std::string::npos) << "the log line must stay one line";
  }
  ASSERT_TRUE(Device::OpenURL("https://example.com/ok"));
  auto calls = waitForCalls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::vector<std::string>{"https://example.com/ok"});
}

TEST_F(DeviceTest, AMissingOpenerIsLoggedNotFatal) {
  Device::SetOpener((dir / "no-such-opener").string());
  EXPECT_FALSE(Device::OpenURL("https://example.com/"));
  EXPECT_TRUE(Log::HistoryContains("device: cannot start"));
}

// A quit asked for and an opener set in one run are gone in the next.
TEST_F(DeviceTest, ANewEngineHasTheDesktopsOpenerAndNoQuitRequest) {
  Device::Quit();
  ASSERT_TRUE(Device::QuitRequested());
  // Destroyed first on purpose: assigning directly would build the new engine while the old one
  // still existed.
  engine.reset();
  engine = std::make_unique<Engine>();
  EXPECT_FALSE(Device::QuitRequested());
  testkit::ScopedEnv path("PATH", dir.c_str());  // no xdg-open to find
  EXPECT_FALSE(Device::OpenURL("https://example.com/"));
  EXPECT_TRUE(Log::HistoryContains("device: cannot start xdg-open")) << "not the last run's opener";
  // A count of 0 is met on the first pass, so this looks once without waiting.
  EXPECT_TRUE(waitForCalls(0).empty());
}

// The XDG base-directory rules: a relative or empty value is ignored for the default.
TEST(ConfigHome, IsAnAbsoluteXdgConfigHomeElseTheHomeConfigFolder) {
  struct Case {
    // A null pointer here or in home stands for an unset variable, as distinct from an empty one.
    const char* xdg;
    const char* home;
    fs::path want;
  };
  const Case cases[] = {
      {"/cfg", "/home/p", "/cfg"},
      {"cfg", "/home/p", "/home/p/.config"},
      {"./cfg", "/home/p", "/home/p/.config"},
      {"", "/home/p", "/home/p/.config"},
      {nullptr, "/home/p", "/home/p/.config"},
      {"/cfg", nullptr, "/cfg"},
      {"cfg", nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    testkit::ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg), home("HOME", c.home);
    EXPECT_EQ(Device::ConfigHome(), c.want) << (c.xdg ? c.xdg : "(unset)") << ", HOME " << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace sc
