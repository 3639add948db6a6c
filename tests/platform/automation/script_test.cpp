#include "platform/automation/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace sc {
namespace {

std::filesystem::path WriteScript(const std::string& name, const std::string& text) {
  auto p = std::filesystem::temp_directory_path() / ("sc_script_" + name + ".txt");
  std::ofstream(p) << text;
  return p;
}

struct BadLine {
  const char* text;
  const char* problem;
};

TEST(ScriptParse, BadLinesNameTheLineAndTheProblem) {
  const BadLine cases[] = {
      {"jump 3", "unknown step 'jump'"},
      {"wait", "wait takes one non-negative number"},
      {"wait -1", "wait takes one non-negative number"},
      {"expect shiny Button", "unknown condition 'shiny'"},
      {"expect text Label == unquoted", "text takes OBJECT == \"...\""},
      {"expect pref int cash = 3", "pref takes int|float KEY OP NUMBER"},
      {"wait-until visible X timeout soon", "timeout takes seconds"},
      {"tap \"open", "unterminated string"},
      {"expect scene-loaded two", "scene-loaded takes a build index"},
      {"expect position Car near 1 2 3", "position takes OBJECT near X Y Z within D"},
      {"expect image Countdown == countdown_3", "image takes OBJECT == \"...\""},
  };
  for (const auto& c : cases) {
    auto file = WriteScript("bad", std::string("# comment\n\nwait 1\n") + c.text + "\n");
    std::string error;
    EXPECT_FALSE(ParseScript(file, error)) << c.text;
    EXPECT_EQ(error, file.string() + ":4: " + c.problem) << c.text;
  }
}

TEST(ScriptParse, GoodScriptKeepsQuotedSpaces) {
  auto file = WriteScript("good", "expect text Panel/Title == \"TImes Up\"  # trailing comment\nquit\n");
  std::string error;
  auto steps = ParseScript(file, error);
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), 2u);
  EXPECT_EQ((*steps)[0].line, 1);
  EXPECT_EQ((*steps)[0].words.back(), "\"TImes Up");
}

// The real binary: a passing script exits 0, a failing one exits 1 naming the line and what was seen.
int RunGame(const std::string& script, std::string& output) {
  auto dir = std::filesystem::temp_directory_path() / "sc_script_run";
  std::filesystem::remove_all(dir);
  auto out = dir.string() + ".out";
  std::string cmd = std::string(SC_STUNTCAR_BIN) + " --headless --scene sample --log-level error --data-dir " +
                    dir.string() + " --script " + WriteScript("run", script).string() + " > " + out + " 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream in(out);
  output.assign(std::istreambuf_iterator<char>(in), {});
  return WEXITSTATUS(status);
}

TEST(ScriptRun, PassAndFailThroughTheBinary) {
  std::string out;
  EXPECT_EQ(RunGame("wait 1.5\nexpect pref int sampleTicks == 1\n", out), 0) << out;
  EXPECT_EQ(RunGame("wait 1\n\nexpect pref int sampleTicks == 2\nquit\n", out), 1);
  EXPECT_NE(out.find(":3: expect pref int sampleTicks == 2 — saw: sampleTicks is 1"), std::string::npos) << out;
  EXPECT_EQ(RunGame("wait-until visible Done timeout 1\n", out), 1);
  EXPECT_NE(out.find(":1: wait-until visible Done timeout 1 — timed out after 1 s: Done is hidden"), std::string::npos)
      << out;
  EXPECT_EQ(RunGame("expect visible Nowhere\n", out), 1);
  EXPECT_NE(out.find("Nowhere not found"), std::string::npos) << out;
  EXPECT_EQ(RunGame("bogus step\n", out), 2) << "a script that does not parse is a usage error";
}

}  // namespace
}  // namespace sc
