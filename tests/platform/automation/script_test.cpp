/*
 * Tests the script language that drives the game, from the parser up to the real program.
 * ParseScript is called directly for messages and word splitting, and the command tables of
 * ScriptRunner are compared with the documentation. The remaining tests start the game binary on a
 * script file and check its exit code and output. They rely on the message format of file, line
 * number and problem, and on exit code 2 for input refused before the run.
 */
#include "platform/automation/script.h"

#include "testkit/process.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace sc {
namespace {

// Replaces script.txt in the folder on each call. The temporary stream is closed at the end of its
// statement, so the text is on disk before the path is returned.
std::filesystem::path WriteScript(const testkit::TempDir& dir, const std::string& text) {
  auto p = dir / "script.txt";
  std::ofstream(p) << text;
  return p;
}

// A script line that must be refused, with the message expected after the file name and line
// number.
struct BadLine {
  const char* text;
  const char* problem;
};

TEST(ScriptParse, BadLinesNameTheLineAndTheProblem) {
  testkit::TempDir dir;
  const BadLine cases[] = {
      {"jump 3", "unknown step 'jump'"},
      {"wait", "wait takes seconds from 0 to 3600"},
      {"wait -1", "wait takes seconds from 0 to 3600"},
      {"expect shiny Button", "unknown condition 'shiny'"},
      {"expect text Label == unquoted", "text takes OBJECT == \"...\""},
      {"expect pref int cash = 3", "pref takes int|float KEY OP NUMBER"},
      {"wait-until visible X timeout soon", "timeout takes seconds from 0 to 3600"},
      {"tap \"open", "unterminated string"},
      {"expect scene-loaded two", "scene-loaded takes a build index"},
      {"expect position Car near 1 2 3", "position takes OBJECT near X Y Z within D"},
      {"expect image Countdown == countdown_3", "image takes OBJECT == \"...\""},
  };
  for (const auto& c : cases) {
    // A comment, a blank line and a valid step come first, so the bad line is number 4. This shows
    // that skipped lines still count.
    auto file = WriteScript(dir, std::string("# comment\n\nwait 1\n") + c.text + "\n");
    std::string error;
    EXPECT_FALSE(ParseScript(file, error)) << c.text;
    EXPECT_EQ(error, file.string() + ":4: " + c.problem) << c.text;
  }
}

TEST(ScriptParse, GoodScriptKeepsQuotedSpaces) {
  testkit::TempDir dir;
  auto file = WriteScript(dir, "expect text Panel/Title == \"TImes Up\"  # trailing comment\nquit\n");
  std::string error;
  auto steps = ParseScript(file, error);
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), 2u);
  EXPECT_EQ((*steps)[0].line, 1);
  // The word keeps its opening quote and loses the closing one, which lets later code tell a
  // quoted string from a bare word. The space inside stays, and the trailing comment adds no word.
  EXPECT_EQ((*steps)[0].words.back(), "\"TImes Up");
}

// The forms in the first column of the docs' table under `header`: each backticked span that
// starts with a letter (not the `!=` beside `==`), with "\|" read as "|".
std::set<std::string> DocumentedForms(const std::string& doc, const std::string& header) {
  std::set<std::string> forms;
  // The newlines on both sides make the header match a whole line; the 2 added below skips them
  // both.
  size_t at = doc.find("\n" + header + "\n");
  EXPECT_NE(at, std::string::npos) << header;
  if (at == std::string::npos) return forms;
  std::istringstream rows(doc.substr(at + header.size() + 2));
  std::string row;
  std::getline(rows, row);  // |---|---|
  // The table ends at the first line that does not start with a bar and a space.
  while (std::getline(rows, row) && row.starts_with("| ")) {
    std::string first;
    for (size_t i = 2; i < row.size() && row[i] != '|'; ++i) {
      // Steps over the backslash so that the escaped bar is added as text, whereas a bare bar ends
      // the cell: int\|float comes out as int|float.
      if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') ++i;
      first += row[i];
    }
    for (size_t open = first.find('`'); open != std::string::npos; open = first.find('`', open)) {
      size_t close = first.find('`', open + 1);
      std::string form = first.substr(open + 1, close - open - 1);
      // The cast is needed because isalpha is undefined for negative char values, which UTF-8 text
      // can produce.
      if (!form.empty() && std::isalpha(static_cast<unsigned char>(form[0]))) forms.insert(form);
      // Continues after the closing backtick; starting at it would take the text between two spans
      // for a form.
      open = close + 1;
    }
  }
  return forms;
}

// Collects the forms of a command table and checks on the way that each command has at least one
// and that its forms begin with its own name.
std::set<std::string> FormsOf(const std::vector<ScriptRunner::Command>& table) {
  std::set<std::string> forms;
  for (const ScriptRunner::Command& c : table) {
    EXPECT_FALSE(c.forms.empty()) << c.name;
    for (std::string_view f : c.forms) {
      // The added space makes the name match as a whole word: a form starting with wait-frames
      // does not pass as a form of wait.
      EXPECT_TRUE(f == c.name || f.starts_with(std::string(c.name) + " ")) << f << " is not a form of " << c.name;
      forms.emplace(f);
    }
  }
  return forms;
}

// docs/scripting.md documents every step and condition with its arguments, and no other.
TEST(ScriptLanguage, TheDocsListExactlyTheCommandsOfTheTables) {
  std::ifstream in(std::filesystem::path(SC_CONTENT_DIR) / ".." / "docs" / "scripting.md");
  ASSERT_TRUE(in);
  std::string doc{std::istreambuf_iterator<char>(in), {}};
  // Comparing sets finds a difference in either direction: a command missing from the docs, or a
  // documented form that no table holds.
  EXPECT_EQ(DocumentedForms(doc, "| step | meaning |"), FormsOf(ScriptRunner::Steps()));
  EXPECT_EQ(DocumentedForms(doc, "| condition | holds when |"), FormsOf(ScriptRunner::Conditions()));
  for (const auto* table : {&ScriptRunner::Steps(), &ScriptRunner::Conditions()})
    for (const ScriptRunner::Command& c : *table) {
      EXPECT_TRUE(c.problem) << c.name;
      // Steps are carried out through run and conditions are tested through check, so the table
      // decides which of the two pointers must be set.
      EXPECT_TRUE(table == &ScriptRunner::Steps() ? c.run != nullptr : c.check != nullptr) << c.name;
    }
}

// The real binary: a passing script exits 0, a failing one exits 1 naming the line and what was
// seen, one that does not parse exits 2.
class ScriptRun : public ::testing::Test {
 protected:
  // Runs the script in the headless sample scene and waits for the game to end. Returns the exit
  // code and puts standard output and standard error together in output.
  int RunGame(const std::string& script, std::string& output) {
    ++runs_;
    // A new data folder for each run, so preferences saved by one script cannot satisfy or spoil
    // the next.
    auto data = dir_ / ("data" + std::to_string(runs_));
    auto out = dir_ / "out.txt";
    std::string cmd = std::string(SC_STUNTCAR_BIN) + " --headless --scene sample --log-level error --data-dir " +
                      data.string() + " --script " + WriteScript(dir_, script).string() + " > " + out.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(out);
    output.assign(std::istreambuf_iterator<char>(in), {});
    // std::system returns a wait status, from which the exit code has to be taken.
    return WEXITSTATUS(status);
  }
  // The path WriteScript uses for this folder, needed to match messages that begin with the
  // script's file name.
  std::string ScriptPath() const { return (dir_ / "script.txt").string(); }

 private:
  testkit::TempDir dir_;
  int runs_ = 0;
};

TEST_F(ScriptRun, PassAndFailThroughTheBinary) {
  std::string out;
  EXPECT_EQ(RunGame("wait 1.5\nexpect pref int sampleTicks == 1\n", out), 0) << out;
  EXPECT_EQ(RunGame("wait 1\n\nexpect pref int sampleTicks == 2\nquit\n", out), 1);
  EXPECT_NE(out.find(":3: expect pref int sampleTicks == 2 — saw: sampleTicks is 1"), std::string::npos) << out;
  EXPECT_EQ(RunGame("wait-until visible Done timeout 1\n", out), 1);
  EXPECT_NE(out.find(":1: wait-until visible Done timeout 1 — timed out after 1 s: Done is hidden"), std::string::npos)
      << out;
  EXPECT_EQ(RunGame("expect visible Nowhere\n", out), 1);
  EXPECT_NE(out.find("Nowhere not found"), std::string::npos) << out;
  EXPECT_EQ(RunGame("expect focused Sample/Done\n", out), 1);
  EXPECT_NE(out.find(":1: expect focused Sample/Done — saw: nothing is focused"), std::string::npos) << out;
  EXPECT_EQ(RunGame("bogus step\n", out), 2) << "a script that does not parse is a usage error";
}

// Values at the edges of what a script may say still run.
TEST_F(ScriptRun, ValuesAtTheLimitsRun) {
  std::string out;
  std::string nots;
  for (int i = 0; i < 16; ++i) nots += "not ";
  // The integer is the lowest that 32 bits hold, and -3.4e38 lies just inside the range of a
  // float. The 16 nots are the most allowed and cancel out in pairs, so the condition still asks
  // for a hidden object. That already holds, so the last wait need not use its 3600 s.
  EXPECT_EQ(RunGame("set-pref int cash -2147483648\n"
                    "expect pref int cash == -2147483648\n"
                    "set-pref float speed -3.4e38\n"
                    "expect pref float speed < -3e38\n"
                    "expect " + nots + "hidden Sample/Done\n"
                    "press pause\nrelease pause\n"
                    "wait-frames 0\nwait 0\nwait-until hidden Sample/Done timeout 3600\n",
                    out),
            0)
      << out;
}

// Each bad value is refused before the game starts, with exit 2 and the line, instead of an
// uncaught conversion, a stack overflow, a wait that never ends or a wrapped stored value.
TEST_F(ScriptRun, BadValuesExitTwoNamingTheLine) {
  std::string thirtyThousandNots;
  for (int i = 0; i < 30000; ++i) thirtyThousandNots += "not ";
  // The message for an unknown input ends with the full list of names, so adding or renaming an
  // input means changing this text too.
  const std::string inputs = "; inputs are throttle, brake, steer_left, steer_right, handbrake, boost, pause, back, restart, "
                             "ui_up, ui_down, ui_left, ui_right, ui_next, submit";
  const std::string index = "scene-loaded takes a build index";
  const std::string seconds = " takes seconds from 0 to 3600";
  const std::string frames = "wait-frames takes a whole number of frames from 0 to 216000";
  const std::string prefInt = "set-pref int takes a whole number that fits 32 bits";
  const std::string prefFloat = "set-pref float takes a finite number that fits 32 bits";
  // Many values sit just past a limit: 3600.5 seconds, 2147483648 as one more than the largest
  // 32-bit integer, and 1e39, which a double holds but a float does not. The others are not
  // finite, not whole or not well-formed names.
  const struct {
    std::string line, problem;
  } cases[] = {
      {"press Escape", "unknown input 'Escape'" + inputs},
      {"release steer", "unknown input 'steer'" + inputs},
      {"tap Panel//Button", "'Panel//Button' is not an object name or path"},
      {"tap /Button at 0.5 0.5", "'/Button' is not an object name or path"},
      {"drag Slider/ 10 0", "'Slider/' is not an object name or path"},
      {"drag Slider 10 nan", "drag takes OBJECT DX DY or screen X Y DX DY (pixels)"},
      {"expect visible \"\"", "'' is not an object name or path"},
      {"expect text Panel/ == \"x\"", "'Panel/' is not an object name or path"},
      {"expect focused", "focused takes one argument"},
      {"expect focused Panel//Next", "'Panel//Next' is not an object name or path"},
      {"expect nearby Car", "unknown condition 'nearby'"},
      {"expect scene-loaded .5", index},
      {"expect scene-loaded nan", index},
      {"expect scene-loaded inf", index},
      {"expect scene-loaded 99999999999", index},
      {"expect scene-loaded -1", index},
      {"expect active-scene 2.0", "active-scene takes a build index"},
      {"expect " + thirtyThousandNots + "visible Done", "more than 16 'not's in a row"},
      {"wait 1e308", "wait" + seconds},
      {"wait inf", "wait" + seconds},
      {"wait nan", "wait" + seconds},
      {"wait-real 3600.5", "wait-real" + seconds},
      {"wait-frames 1.5", frames},
      {"wait-frames 1e9", frames},
      {"wait-until visible Done timeout inf", "timeout" + seconds},
      {"wait-until visible Done timeout 1e308", "timeout" + seconds},
      {"set-pref int cash 1e308", prefInt},
      {"set-pref int cash 2147483648", prefInt},
      {"set-pref int cash 1.5", prefInt},
      {"set-pref float speed 1e39", prefFloat},
      {"set-pref float speed nan", prefFloat},
      {"expect pref int cash > 1e308", "pref int takes a whole number that fits 32 bits"},
      {"expect pref float speed == inf", "pref float takes a finite number"},
      {"expect position Car near 0 0 inf within 1", "position takes OBJECT near X Y Z within D"},
      {"expect position Car near 0 0 0 within -1", "position takes OBJECT near X Y Z within D"},
      {"expect timescale == nan", "timescale takes OP NUMBER"},
  };
  for (const auto& c : cases) {
    // Cut to 60 characters because one line repeats its word 30000 times and would flood the
    // failure output.
    SCOPED_TRACE(c.line.substr(0, 60));
    std::string out;
    EXPECT_EQ(RunGame("# comment\n\nwait 1\n" + c.line + "\nquit\n", out), 2) << out;
    // The newline at the end makes the problem text match up to its end, so extra words after it
    // fail the test.
    EXPECT_NE(out.find(ScriptPath() + ":4: " + c.problem + "\n"), std::string::npos) << out;
  }
}

// A FIFO given as a file would block the start forever, and /dev/zero would be read until
// memory runs out: each is refused, naming the file, as a usage error.
TEST(ScriptFiles, AFifoOrADeviceGivenAsAFileIsRefused) {
  testkit::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The option is given a link, so the refusal has to go by what the link leads to: a device, not
  // a regular file.
  std::filesystem::create_symlink("/dev/zero", dir / "zero");
  const struct {
    const char* option;
    std::filesystem::path file;
    std::string message;
  } cases[] = {
      {"--script", dir / "fifo", (dir / "fifo").string() + ": cannot read the script: not a regular file"},
      {"--script", dir / "zero", (dir / "zero").string() + ": cannot read the script: not a regular file"},
      {"--ad-network", dir / "fifo", (dir / "fifo").string() + ": cannot be read: not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.file.filename().string());
    // The arguments go as a list, without a shell, and the output goes to a file that is read once
    // the process has ended.
    pid_t game = testkit::Spawn({SC_STUNTCAR_BIN, "--headless", "--scene", "sample", "--frames", "1", "--data-dir",
                                 (dir / "data").string(), c.option, c.file.string()},
                                {}, dir / "out.txt");
    ASSERT_GT(game, 0);
    // The time limit is there because a game that opened the FIFO for reading would wait for a
    // writer that does not come.
    EXPECT_EQ(testkit::WaitFor(game, std::chrono::seconds(60)), 2);
    std::ifstream in(dir / "out.txt");
    std::string out(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace sc
