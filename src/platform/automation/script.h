#pragma once
// Scenario scripts: one step per line, run against the live game a frame at a time.
// The language is documented in docs/scripting.md.
#include "platform/core/engine.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

struct ScriptStep {
  int line = 0;
  std::string text;                // the line as written, for messages
  std::vector<std::string> words;  // tokens; quoted strings keep their spaces
};

// Parses a script; on a bad line returns nothing and sets `error` to "FILE:LINE: problem".
std::optional<std::vector<ScriptStep>> ParseScript(const std::filesystem::path& file, std::string& error);

// What the runner needs from parts of the platform that headless runs may lack.
struct ScriptHooks {
  std::function<std::optional<std::string>(GameObject*)> textOf;  // label text, if it is a label
  std::function<std::optional<std::string>(GameObject*)> spriteOf;  // sprite name, if it is an image
  // "" when tapped at that point of the object (fractions from its top-left), else why not.
  std::function<std::string(GameObject*, std::optional<glm::vec2> fraction)> tap;
  // Where a finger put on the object at that fraction lands, in window pixels, or why it can't.
  std::function<std::string(GameObject*, glm::vec2 fraction, glm::vec2& windowPoint)> pointOn;
  std::function<bool(const std::filesystem::path&)> screenshot;   // false when there is no picture
  // A device event as the platform would see it from SDL: `device` is "key" (an SDL key name,
  // "F11", "Return", "Left Alt"), "pad" (an SDL controller button, "a", "start", "dpup") or
  // "axis" (an SDL controller axis and a value -1..1, "righttrigger 1"), "window"
  // ("focus-lost", "focus-gained", "minimised", "restored") or "unplug" (a gamepad pulled out);
  // "" when sent, else why not.
  std::function<std::string(const std::string& device, const std::string& what, bool down)> deviceEvent;
  std::function<bool()> fullscreen;  // the window's fullscreen flag; false headless
  std::function<GameObject*()> focused;  // the control keys and the gamepad have focused, if any
};

class ScriptRunner : public EngineSystem {
 public:
  enum class Outcome { Next, Block, Fail };
  // One step or condition of the language: its name, its forms as docs/scripting.md writes
  // them, the check of a line's words before the run ("" when well formed, else why not; `at`
  // is where the name stands), and what it does: a step runs, a condition checks (and says
  // what it saw).
  struct Command {
    std::string_view name;
    std::vector<std::string_view> forms;
    std::string (*problem)(const std::vector<std::string>& words, size_t at);
    Outcome (*run)(ScriptRunner& runner, const ScriptStep& step);
    bool (*check)(ScriptRunner& runner, const std::vector<std::string>& words, size_t at, std::string& seen) = nullptr;
  };
  static const std::vector<Command>& Steps();
  static const std::vector<Command>& Conditions();

  ScriptRunner(std::filesystem::path file, std::vector<ScriptStep> steps, ScriptHooks hooks);
  void Input() override;
  void EndOfFrame() override;
  bool finished() const { return finished_; }
  int exitCode() const { return exitCode_; }  // 0 passed, 1 failed

  // Finds "Name" or "Parent/Child" among the loaded scenes, inactive objects included.
  static GameObject* FindObject(std::string_view path);

 private:
  Outcome Run(const ScriptStep& s);
  bool Check(const std::vector<std::string>& cond, size_t from, std::string& seen);
  void Fail(const ScriptStep& s, const std::string& why);

  std::filesystem::path file_;
  std::vector<ScriptStep> steps_;
  ScriptHooks hooks_;
  size_t next_ = 0;
  bool waiting_ = false;
  double waitUntilGame_ = 0, waitUntilReal_ = 0;
  long waitUntilFrame_ = 0;
  bool finished_ = false;
  int exitCode_ = 0;
  std::vector<std::pair<std::string, bool>> pendingInputs_;
  // The finger of a drag step: put down, moved in even steps, lifted, then gone.
  struct Drag {
    glm::vec2 from{0.f}, by{0.f};
    int frame = 0;  // frames since it was put down
  };
  std::optional<Drag> drag_;
};

}  // namespace sc
