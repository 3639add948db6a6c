/*
 * Turns a text script into checked steps, then plays them against the running game one frame at a
 * time. ParseScript splits each line into words and refuses the script at the first line its
 * step's table entry rejects, so the run functions read their numbers again without testing them.
 * EndOfFrame runs steps in a row until one blocks. A blocked step is run again next frame and
 * finds its progress in waiting_ or drag_. Held inputs and the drag's finger are only prepared by
 * steps; Input() passes them on in a later input phase. Conditions have a table of their own,
 * shared by expect, wait-until and not.
 */
#include "platform/automation/script.h"

#include "platform/analytics/analytics.h"
#include "platform/files/files.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <sstream>

namespace sc {
namespace {

// Seconds a wait-until without its own timeout may take, counted on unscaled time.
constexpr double kDefaultTimeout = 30.0;
// A drag step's finger moves over this many frames; its id is apart from every device's.
constexpr int kDragFrames = 12;
// Input() removes touches with this id before adding the current one, so the drag never has two
// fingers in the list.
constexpr long kDragFinger = -2000;
// Limits that keep a mistyped script from running forever or recursing without end.
constexpr double kMaxWaitSeconds = 3600.0;
constexpr long kMaxWaitFrames = 216000;  // an hour at 60 frames a second
// Check() calls itself once per 'not', so this bounds the depth: 16 in a row pass, the 17th is
// refused while parsing.
constexpr int kMaxNots = 16;

// The inputs a script may hold, the names the game reads.
constexpr std::string_view kInputs[] = {inputs::Throttle, inputs::Brake,   inputs::SteerLeft, inputs::SteerRight,
                                        inputs::Handbrake, inputs::Boost,   inputs::Pause,     inputs::Back,
                                        inputs::Restart,
                                        inputs::NavUp,    inputs::NavDown, inputs::NavLeft,   inputs::NavRight,
                                        inputs::NavNext,  inputs::Submit};

// Splits at white space. A '#' or a quote has its special meaning only where a token starts: a#b
// is one token, while text after a space and '#' is dropped. On failure `out` keeps the tokens
// found so far, and ParseScript throws the step away.
bool Tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) { ++i; continue; }
    if (line[i] == '#') break;
    std::string tok;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '\\' && i < line.size()) { tok += line[i++]; continue; }
        if (c == '"') { closed = true; break; }
        tok += c;
      }
      if (!closed) { error = "unterminated string"; return false; }
      // The closing quote is not kept, so "" becomes a token of one character, not an empty one.
      // The mark also keeps quoted text from matching a keyword: "timeout" in quotes is not the
      // word timeout.
      out.push_back("\"" + tok);  // a leading quote marks a string token
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) tok += line[i++];
      out.push_back(tok);
    }
  }
  return true;
}

// Drops only the mark Tokenize put in front; a bare token comes back unchanged, so Play and "Play"
// name the same object.
std::string Unquote(const std::string& t) { return !t.empty() && t[0] == '"' ? t.substr(1) : t; }

// Numbers as scripts write them: finite (no nan or inf), the whole token.
bool ToDouble(const std::string& t, double& v) {
  // from_chars ignores the locale, so the decimal sign is always a point, and it takes no leading
  // '+'. The end check refuses "3s", though v is already 3 by then: use v only when this returns
  // true.
  const char* b = t.data();
  auto r = std::from_chars(b, b + t.size(), v);
  return r.ec == std::errc() && r.ptr == b + t.size() && std::isfinite(v);
}

// Whole numbers that fit the type: ".5", "1e3" and out-of-range values are refused.
template <typename Int> bool ToWhole(const std::string& t, Int& v) {
  // For "12.5" from_chars stops at the point, short of the token's end, so the token is refused
  // rather than cut to 12.
  const char* b = t.data();
  auto r = std::from_chars(b, b + t.size(), v);
  return r.ec == std::errc() && r.ptr == b + t.size();
}

bool ToSeconds(const std::string& t) {
  double d;
  return ToDouble(t, d) && d >= 0 && d <= kMaxWaitSeconds;
}

// The tolerance loosens ==, <= and >= and tightens !=, but < and > stay exact. With tol 1e-4 a
// value of 1.00005 is therefore both == 1 and > 1.
bool Compare(double a, const std::string& op, double b, double tol) {
  if (op == "==") return std::fabs(a - b) <= tol;
  if (op == "!=") return std::fabs(a - b) > tol;
  if (op == "<") return a < b;
  if (op == "<=") return a <= b + tol;
  if (op == ">") return a > b;
  if (op == ">=") return a + tol >= b;
  return false;
}

// Keep this list in step with Compare(), which answers false for an operator it does not know.
bool IsOp(const std::string& op) {
  return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

// Six significant digits without trailing zeros: 30.0 prints as 30 and 1000000 as 1e+06. Two
// values that differ further down look the same in a failure message.
std::string FormatNumber(double v) { return fmt::format("{:g}", v); }

// An object's name or Parent/Child path: no empty segment.
bool IsObjectPath(const std::string& token) {
  // "HUD/Speed" passes; "/HUD", "HUD/" and "HUD//Speed" do not. FindObject relies on this: it
  // would take "HUD/" as plain "HUD", since an empty rest means the head itself.
  std::string p = Unquote(token);
  if (p.empty() || p.front() == '/' || p.back() == '/') return false;
  return p.find("//") == std::string::npos;
}

// Judges the spelling only. Whether the object exists is asked when the step runs, as its scene
// may be loaded by an earlier step.
std::string ObjectProblem(const std::string& token) {
  return IsObjectPath(token) ? "" : fmt::format("'{}' is not an object name or path", Unquote(token));
}

bool IsNumber(const std::string& t) {
  double d;
  return ToDouble(t, d);
}

// The object a condition names, or nullptr with `seen` saying so.
GameObject* NamedObject(const std::vector<std::string>& w, size_t i, std::string& seen) {
  // The name is the word after the condition's own. `seen` is written only when nothing is found,
  // so a caller that gets an object must fill it in.
  std::string path = Unquote(w[i + 1]);
  GameObject* g = ScriptRunner::FindObject(path);
  if (!g) seen = path + " not found";
  return g;
}

// What a text label or an image shows, compared with the quoted string.
bool CompareShown(const std::vector<std::string>& w, size_t i, const std::optional<std::string>& shown,
                  const char* what, std::string& seen) {
  // Without a label or image the answer is false for != as well as ==, so a != check cannot pass
  // on an object that shows nothing.
  if (!shown) {
    seen = Unquote(w[i + 1]) + (w[i] == "text" ? " has no text label" : " has no image");
    return false;
  }
  seen = fmt::format("{} is \"{}\"", what, *shown);
  bool eq = *shown == Unquote(w[i + 3]);
  return w[i + 2] == "==" ? eq : !eq;
}

using Words = std::vector<std::string>;

// "" when the condition at w[i] is well formed, else why not.
std::string ConditionProblem(const Words& w, size_t i) {
  // Conditions start at i, after words such as expect or not, and each entry checks w.size() - i,
  // the count including its own name. This bound keeps that unsigned subtraction from wrapping.
  // Since the counts are exact, extra words after a condition are refused.
  if (i >= w.size()) return "missing condition";
  for (const ScriptRunner::Command& c : ScriptRunner::Conditions())
    if (c.name == w[i]) return c.problem(w, i);
  return "unknown condition '" + w[i] + "'";
}

// The pointer stays valid for the whole run because it points into the static table in Steps().
const ScriptRunner::Command* FindStep(const std::string& name) {
  for (const ScriptRunner::Command& c : ScriptRunner::Steps())
    if (c.name == name) return &c;
  return nullptr;
}

// Needs at least one word; ParseScript skips blank and comment lines before calling it.
std::string StepProblem(const Words& w) {
  const ScriptRunner::Command* c = FindStep(w[0]);
  return c ? c->problem(w, 0) : "unknown step '" + w[0] + "'";
}

// Depth first: a child's whole subtree is searched before its next sibling, so a deep match under
// the first child beats a direct child further on. g itself is not compared, and inactive objects
// are found too, which `hidden` needs.
GameObject* FindBelow(GameObject* g, std::string_view name) {
  for (const auto& c : g->children()) {
    if (c->name == name) return c.get();
    if (GameObject* f = FindBelow(c.get(), name)) return f;
  }
  return nullptr;
}

}  // namespace

// All or nothing: the first bad line gives nullopt and "file:line: why". A script with no steps is
// valid and gives an empty list, which EndOfFrame finishes on its first call.
std::optional<std::vector<ScriptStep>> ParseScript(const std::filesystem::path& file, std::string& error) {
  // A script is a few hundred lines; the limit keeps /dev/zero or a huge file from eating memory.
  constexpr size_t kMaxScriptBytes = 4 << 20;
  files::FileError problem;
  auto text = files::ReadRegular(file, kMaxScriptBytes, problem);
  if (!text) {
    error = file.string() + ": cannot read the script: " + problem.why;
    return std::nullopt;
  }
  std::istringstream in(*text);
  std::vector<ScriptStep> steps;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    // n counts blank and comment lines too, so it matches an editor's line number. The raw line is
    // kept for Fail() to quote.
    ScriptStep s{n, line, {}};
    std::string why;
    if (!Tokenize(line, s.words, why)) {
      error = fmt::format("{}:{}: {}", file.string(), n, why);
      return std::nullopt;
    }
    if (s.words.empty()) continue;
    // Every step is checked before the first one runs, so a typo near the end shows at once and
    // not after minutes of play.
    why = StepProblem(s.words);
    if (!why.empty()) {
      error = fmt::format("{}:{}: {}", file.string(), n, why);
      return std::nullopt;
    }
    steps.push_back(std::move(s));
  }
  return steps;
}

// Any hook may be left empty. Each use tests it first and then fails the step, skips it or reads
// it as "nothing there".
ScriptRunner::ScriptRunner(std::filesystem::path file, std::vector<ScriptStep> steps, ScriptHooks hooks)
    : file_(std::move(file)), steps_(std::move(steps)), hooks_(std::move(hooks)) {}

// The first path segment may be a root or lie anywhere below one; the rest is looked up from
// there. For "Menu/Play" only the first Menu under each root is tried: if it has no Play, the
// search goes on with the next root, not with another Menu under the same one. Scenes are searched
// in loaded order and the first hit wins.
GameObject* ScriptRunner::FindObject(std::string_view path) {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (Scene* s : SceneLoader::LoadedScenes()) {
    for (const auto& r : s->roots()) {
      GameObject* top = r->name == head ? r.get() : FindBelow(r.get(), head);
      if (!top) continue;
      if (rest.empty()) return top;
      if (GameObject* g = top->Find(rest)) return g;
    }
  }
  return nullptr;
}

// Ends the run with exit code 1. The caller must still return Outcome::Fail, which makes
// EndOfFrame stop without moving to the next step.
void ScriptRunner::Fail(const ScriptStep& s, const std::string& why) {
  std::string msg = fmt::format("{}:{}: {} — {}", file_.string(), s.line, s.text, why);
  // Always on stderr, whatever the log level: this is the run's verdict.
  std::fprintf(stderr, "script failed: %s\n", msg.c_str());
  Log::Info("script failed: {}", msg);
  finished_ = true;
  exitCode_ = 1;
}

// Evaluates the condition at w[i] as things stand now, and leaves in `seen` what was found, for
// the failure message.
bool ScriptRunner::Check(const std::vector<std::string>& w, size_t i, std::string& seen) {
  for (const Command& c : Conditions())
    if (c.name == w[i]) return c.check(*this, w, i, seen);
  seen = "unknown condition";
  return false;
}

// The constructor takes any list of steps, so a name that ParseScript never checked ends the run
// here instead of calling through a null pointer.
ScriptRunner::Outcome ScriptRunner::Run(const ScriptStep& s) {
  if (const Command* c = FindStep(s.words[0])) return c->run(*this, s);
  Fail(s, "unknown step");
  return Outcome::Fail;
}

// ---- the language: one entry per step and per condition ----

const std::vector<ScriptRunner::Command>& ScriptRunner::Conditions() {
  // Each entry holds a name, its usage lines, the parse-time check, then run and check functions.
  // Conditions leave run null, which is fine because only entries of Steps() are run. The table is
  // built once, on the first call.
  auto oneObject = [](const Words& w, size_t i) -> std::string {
    if (w.size() - i != 2) return w[i] + " takes one argument";
    return ObjectProblem(w[i + 1]);
  };
  auto oneArgument = [](const Words& w, size_t i) -> std::string {
    return w.size() - i == 2 ? "" : w[i] + " takes one argument";
  };
  auto sceneIndex = [](const Words& w, size_t i) -> std::string {
    if (w.size() - i != 2) return w[i] + " takes one argument";
    int index;
    if (!ToWhole(w[i + 1], index) || index < 0) return w[i] + " takes a build index";
    return "";
  };
  auto equalsText = [](const Words& w, size_t i) -> std::string {
    // The last word must carry the quote mark, so a bare word is refused even if it would compare
    // equal.
    if (w.size() - i != 4 || (w[i + 2] != "==" && w[i + 2] != "!=") || w[i + 3].empty() || w[i + 3][0] != '"')
      return w[i] + " takes OBJECT == \"...\"";
    return ObjectProblem(w[i + 1]);
  };
  auto visibility = [](ScriptRunner&, const Words& w, size_t i, std::string& seen) {
    // A missing object makes both visible and hidden false. `not visible X` therefore holds when X
    // does not exist, whereas `hidden X` demands that it exists.
    GameObject* g = NamedObject(w, i, seen);
    if (!g) return false;
    bool vis = g->activeInHierarchy();
    seen = Unquote(w[i + 1]) + (vis ? " is visible" : " is hidden");
    return w[i] == "visible" ? vis : !vis;
  };
  auto scene = [](ScriptRunner&, const Words& w, size_t i, std::string& seen) {
    int idx = 0;
    ToWhole(w[i + 1], idx);
    std::string loaded;
    for (Scene* s : SceneLoader::LoadedScenes()) {
      // Scenes with a negative build index cannot be named by these conditions, so the message
      // leaves them out too.
      if (s->buildIndex() < 0) continue;
      if (!loaded.empty()) loaded += ',';
      loaded += std::to_string(s->buildIndex());
    }
    Scene* active = SceneLoader::GetActiveScene();
    // Both conditions report the full picture, for example "loaded [0,3], active 3"; -1 means no
    // active scene.
    seen = fmt::format("loaded [{}], active {}", loaded, active ? active->buildIndex() : -1);
    if (w[i] == "active-scene") return active && active->buildIndex() == idx;
    Scene* s = SceneLoader::GetSceneByBuildIndex(idx);
    return s && s->isLoaded();
  };

  static const std::vector<Command> table = {
      {"not", {"not COND"},
       [](const Words& w, size_t i) -> std::string {
         // Counts the run of 'not's in a loop and checks only what follows, so a long run cannot
         // recurse here. A 'not' with nothing after it ends as "missing condition".
         size_t nots = 0;
         while (i + nots < w.size() && w[i + nots] == "not")
           if (++nots > kMaxNots) return fmt::format("more than {} 'not's in a row", kMaxNots);
         return ConditionProblem(w, i + nots);
       },
       nullptr,
       [](ScriptRunner& r, const Words& w, size_t i, std::string& seen) {
         // Turns around whatever the inner condition says, including a false that only means the
         // object was not found.
         bool holds = r.Check(w, i + 1, seen);
         if (holds) seen = "it holds: " + seen;
         return !holds;
       }},
      {"visible", {"visible OBJECT"}, oneObject, nullptr, visibility},
      {"hidden", {"hidden OBJECT"}, oneObject, nullptr, visibility},
      {"focused", {"focused OBJECT"}, oneObject, nullptr,
       [](ScriptRunner& r, const Words& w, size_t i, std::string& seen) {
         GameObject* g = NamedObject(w, i, seen);
         if (!g) return false;
         // Compares objects, not names, so focus on another object of the same name does not
         // count. Without the hook it reads as nothing focused.
         GameObject* f = r.hooks_.focused ? r.hooks_.focused() : nullptr;
         seen = f ? "the focus is on " + f->name : "nothing is focused";
         return f == g;
       }},
      {"text", {"text OBJECT == \"...\""}, equalsText, nullptr,
       [](ScriptRunner& r, const Words& w, size_t i, std::string& seen) {
         GameObject* g = NamedObject(w, i, seen);
         // When the object is missing the && stops here and keeps the "not found" message. A
         // missing hook counts as no label.
         return g && CompareShown(w, i, r.hooks_.textOf ? r.hooks_.textOf(g) : std::nullopt, "text", seen);
       }},
      {"image", {"image OBJECT == \"...\""}, equalsText, nullptr,
       [](ScriptRunner& r, const Words& w, size_t i, std::string& seen) {
         GameObject* g = NamedObject(w, i, seen);
         return g && CompareShown(w, i, r.hooks_.spriteOf ? r.hooks_.spriteOf(g) : std::nullopt, "image", seen);
       }},
      {"position", {"position OBJECT near X Y Z within D"},
       [](const Words& w, size_t i) -> std::string {
         double d;
         // Eight words in a fixed order. The || chain stops at the first fault, so d is compared
         // only after it has been read.
         if (w.size() - i != 8 || w[i + 2] != "near" || !IsNumber(w[i + 3]) || !IsNumber(w[i + 4]) || !IsNumber(w[i + 5]) ||
             w[i + 6] != "within" || !ToDouble(w[i + 7], d) || d < 0)
           return "position takes OBJECT near X Y Z within D";
         return ObjectProblem(w[i + 1]);
       },
       nullptr,
       [](ScriptRunner&, const Words& w, size_t i, std::string& seen) {
         GameObject* g = NamedObject(w, i, seen);
         if (!g) return false;
         double x, y, z, d;
         ToDouble(w[i + 3], x);
         ToDouble(w[i + 4], y);
         ToDouble(w[i + 5], z);
         ToDouble(w[i + 7], d);
         glm::vec3 p = g->position();
         double dist = glm::distance(glm::dvec3(p), glm::dvec3(x, y, z));
         seen = fmt::format("{} is at {:.2f} {:.2f} {:.2f}, {:.2f} away", Unquote(w[i + 1]), p.x, p.y, p.z, dist);
         // D itself still counts as within: an object at 1 0 4 is 4.00 away from 1 0 0, so "within
         // 4" holds.
         return dist <= d;
       }},
      {"pref", {"pref int KEY OP N", "pref float KEY OP X"},
       [](const Words& w, size_t i) -> std::string {
         if (w.size() - i != 5 || (w[i + 1] != "int" && w[i + 1] != "float") || !IsOp(w[i + 3]))
           return "pref takes int|float KEY OP NUMBER";
         int whole;
         if (w[i + 1] == "int" && !ToWhole(w[i + 4], whole)) return "pref int takes a whole number that fits 32 bits";
         if (w[i + 1] == "float" && !IsNumber(w[i + 4])) return "pref float takes a finite number";
         return "";
       },
       nullptr,
       [](ScriptRunner&, const Words& w, size_t i, std::string& seen) {
         const std::string& key = w[i + 2];
         double want;
         ToDouble(w[i + 4], want);
         // A key that was never stored reads as 0, so `pref int K == 0` holds for it; the message
         // marks the difference.
         const char* stored = PreferenceStore::HasKey(key) ? "" : " (not stored)";
         if (w[i + 1] == "int") {
           int v = PreferenceStore::GetInt(key, 0);
           seen = fmt::format("{} is {}{}", key, v, stored);
           // A double holds every 32-bit integer exactly, so no tolerance is needed.
           return Compare(v, w[i + 3], want, 0.0);
         }
         float v = PreferenceStore::GetFloat(key, 0.f);
         seen = fmt::format("{} is {}{}", key, FormatNumber(v), stored);
         // A stored 0.1 is a float and differs from the script's double 0.1 by about 1.5e-9; the
         // tolerance lets == accept it.
         return Compare(v, w[i + 3], want, 1e-4);
       }},
      {"event", {"event NAME"}, oneArgument, nullptr,
       [](ScriptRunner&, const Words& w, size_t i, std::string& seen) {
         std::string name = Unquote(w[i + 1]);
         if (AnalyticsService::WasLogged(name)) {
           seen = "logged";
           return true;
         }
         const auto& ev = AnalyticsService::Events();
         std::string last;
         // Shows the last five events at most. The test comes before the unsigned subtraction: 8
         // events start at index 3, 4 events at 0.
         for (size_t j = ev.size() > 5 ? ev.size() - 5 : 0; j < ev.size(); ++j)
           last += (last.empty() ? "" : ", ") + ev[j];
         seen = "not logged; last events: [" + last + "]";
         return false;
       }},
      {"log", {"log \"substring\""}, oneArgument, nullptr,
       [](ScriptRunner&, const Words& w, size_t i, std::string& seen) {
         bool found = Log::HistoryContains(Unquote(w[i + 1]));
         seen = found ? "in the log" : "not in the log";
         return found;
       }},
      {"log-count", {"log-count \"substring\" OP N"},
       [](const Words& w, size_t i) -> std::string {
         if (w.size() - i != 4 || w[i + 1].empty() || w[i + 1][0] != '"' || !IsOp(w[i + 2]) || !IsNumber(w[i + 3]))
           return "log-count takes \"...\" OP NUMBER";
         return "";
       },
       nullptr,
       [](ScriptRunner&, const Words& w, size_t i, std::string& seen) {
         std::string sub = Unquote(w[i + 1]);
         std::vector<std::string> lines = Log::History();
         // Counts lines, not occurrences: a line with the text twice counts once.
         auto count =
             std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(sub) != l.npos; });
         double want;
         ToDouble(w[i + 3], want);
         seen = fmt::format("{} lines contain it", count);
         return Compare(static_cast<double>(count), w[i + 2], want, 0.0);
       }},
      {"scene-loaded", {"scene-loaded N"}, sceneIndex, nullptr, scene},
      {"active-scene", {"active-scene N"}, sceneIndex, nullptr, scene},
      {"timescale", {"timescale OP X"},
       [](const Words& w, size_t i) -> std::string {
         if (w.size() - i != 3 || !IsOp(w[i + 1]) || !IsNumber(w[i + 2])) return "timescale takes OP NUMBER";
         return "";
       },
       nullptr,
       [](ScriptRunner&, const Words& w, size_t i, std::string& seen) {
         double want;
         ToDouble(w[i + 2], want);
         seen = "timescale is " + FormatNumber(Time::timeScale());
         return Compare(Time::timeScale(), w[i + 1], want, 1e-6);
       }},
      {"fullscreen", {"fullscreen"},
       [](const Words& w, size_t i) -> std::string { return w.size() - i == 1 ? "" : "fullscreen takes nothing"; },
       nullptr,
       [](ScriptRunner& r, const Words&, size_t, std::string& seen) {
         // Without the hook this is false, so `not fullscreen` holds in a run that has no window.
         bool on = r.hooks_.fullscreen && r.hooks_.fullscreen();
         seen = on ? "the window is fullscreen" : "the window is not fullscreen";
         return on;
       }},
  };
  return table;
}

const std::vector<ScriptRunner::Command>& ScriptRunner::Steps() {
  auto seconds = [](const Words& w, size_t) -> std::string {
    return w.size() == 2 && ToSeconds(w[1]) ? "" : fmt::format("{} takes seconds from 0 to {:g}", w[0], kMaxWaitSeconds);
  };
  // Serves wait, wait-real and wait-frames. The first call sets a deadline on all three clocks and
  // later calls read the one that fits the name. `wait-frames 3` begun at frame 100 blocks at 100,
  // 101 and 102 and goes on at 103; a wait of 0 goes on in the same frame.
  auto wait = [](ScriptRunner& r, const ScriptStep& s) {
    const std::string& k = s.words[0];
    if (!r.waiting_) {
      double v = 0;
      ToDouble(s.words[1], v);
      r.waiting_ = true;
      r.waitUntilGame_ = Time::time() + v;
      r.waitUntilReal_ = Time::unscaledTime() + v;
      r.waitUntilFrame_ = Time::frameCount() + static_cast<long>(v);
    }
    // The small slack forgives rounding in the summed frame times, which could otherwise cost one
    // more frame.
    bool over = k == "wait"        ? Time::time() + 1e-7 >= r.waitUntilGame_
                : k == "wait-real" ? Time::unscaledTime() + 1e-7 >= r.waitUntilReal_
                                   : Time::frameCount() >= r.waitUntilFrame_;
    if (!over) return Outcome::Block;
    // Must be cleared, or the next waiting step would take over this one's expired deadline.
    r.waiting_ = false;
    return Outcome::Next;
  };
  auto input = [](const Words& w, size_t) -> std::string {
    if (w.size() != 2) return w[0] + " takes one argument";
    if (std::find(std::begin(kInputs), std::end(kInputs), Unquote(w[1])) != std::end(kInputs)) return "";
    std::string known;
    for (std::string_view in : kInputs) known += (known.empty() ? "" : ", ") + std::string(in);
    return fmt::format("unknown input '{}'; inputs are {}", Unquote(w[1]), known);
  };
  auto hold = [](ScriptRunner& r, const ScriptStep& s) {
    // Only queued here, in script order. A press directly followed by its release reaches SetHeld
    // within the same Input() call; a wait between them spreads them over frames.
    r.pendingInputs_.emplace_back(Unquote(s.words[1]), s.words[0] == "press");
    return Outcome::Next;
  };
  auto deviceName = [](const Words& w, size_t) -> std::string {
    return w.size() == 2 ? "" : w[0] + " takes one key or button name";
  };
  // A key, pad or window event as SDL would send it.
  auto device = [](ScriptRunner& r, const ScriptStep& s) {
    const std::string& k = s.words[0];
    // "pad-unplugged" and "pad-axis" must be tested before the fallback to "pad". `key-down A`
    // becomes kind "key" and what "A"; `pad-axis leftx 0.5` becomes "axis" and "leftx 0.5".
    std::string kind = k == "window"          ? "window"
                       : k == "pad-unplugged" ? "unplug"
                       : k.starts_with("key") ? "key"
                       : k == "pad-axis"      ? "axis"
                                              : "pad";
    std::string what = k == "pad-unplugged" ? ""
                       : k == "pad-axis"    ? Unquote(s.words[1]) + " " + s.words[2]
                                            : Unquote(s.words[1]);
    // The last argument is false only for key-up and pad-up; axis, window and unplug events pass
    // true.
    std::string why = r.hooks_.deviceEvent ? r.hooks_.deviceEvent(kind, what, !k.ends_with("-up"))
                                           : "this run takes no device events";
    if (why.empty()) return Outcome::Next;
    r.Fail(s, why);
    return Outcome::Fail;
  };

  static const std::vector<Command> table = {
      {"wait", {"wait S"}, seconds, wait},
      {"wait-real", {"wait-real S"}, seconds, wait},
      {"wait-frames", {"wait-frames N"},
       [](const Words& w, size_t) -> std::string {
         long frames;
         return w.size() == 2 && ToWhole(w[1], frames) && frames >= 0 && frames <= kMaxWaitFrames
                    ? ""
                    : fmt::format("wait-frames takes a whole number of frames from 0 to {}", kMaxWaitFrames);
       },
       wait},
      {"wait-until", {"wait-until COND [timeout S]"},
       [](const Words& w, size_t) -> std::string {
         // The timeout is recognised only as the last two words and is cut off before the
         // condition is checked, as conditions allow no extra words. `wait-until timeout 5` leaves
         // nothing and is refused as a missing condition. The run function must split in the same
         // way.
         if (w.size() >= 3 && w[w.size() - 2] == "timeout") {
           if (!ToSeconds(w.back())) return fmt::format("timeout takes seconds from 0 to {:g}", kMaxWaitSeconds);
           return ConditionProblem(Words(w.begin(), w.end() - 2), 1);
         }
         return ConditionProblem(w, 1);
       },
       [](ScriptRunner& r, const ScriptStep& s) {
         const Words& w = s.words;
         bool hasTimeout = w.size() >= 3 && w[w.size() - 2] == "timeout";
         double timeout = kDefaultTimeout;
         if (hasTimeout) ToDouble(w.back(), timeout);
         Words cond(w.begin(), hasTimeout ? w.end() - 2 : w.end());
         // Set on the first call only; setting it every frame would push the deadline ahead for
         // ever. Unscaled time lets the timeout pass even while game time stands still.
         if (!r.waiting_) {
           r.waiting_ = true;
           r.waitUntilReal_ = Time::unscaledTime() + timeout;
         }
         std::string seen;
         // Tested before the deadline, so `timeout 0` still gets one look, and a condition that
         // comes true on the last frame passes.
         if (r.Check(cond, 1, seen)) {
           r.waiting_ = false;
           return Outcome::Next;
         }
         if (Time::unscaledTime() + 1e-7 >= r.waitUntilReal_) {
           r.waiting_ = false;
           r.Fail(s, fmt::format("timed out after {} s: {}", FormatNumber(timeout), seen));
           return Outcome::Fail;
         }
         return Outcome::Block;
       }},
      {"expect", {"expect COND"}, [](const Words& w, size_t) { return ConditionProblem(w, 1); },
       [](ScriptRunner& r, const ScriptStep& s) {
         std::string seen;
         // Looks once and does not wait; for something that takes a few frames, a script needs
         // wait-until.
         if (r.Check(s.words, 1, seen)) return Outcome::Next;
         r.Fail(s, "saw: " + seen);
         return Outcome::Fail;
       }},
      {"tap", {"tap OBJECT", "tap OBJECT at FX FY"},
       [](const Words& w, size_t) -> std::string {
         double d;
         if (w.size() == 2) return ObjectProblem(w[1]);
         // d is reused for both fractions; the && order tests the first before the second
         // overwrites it.
         if (w.size() == 5 && w[2] == "at" && ToDouble(w[3], d) && d >= 0 && d <= 1 && ToDouble(w[4], d) && d >= 0 &&
             d <= 1)
           return ObjectProblem(w[1]);
         return "tap takes OBJECT [at FX FY], fractions 0..1";
       },
       [](ScriptRunner& r, const ScriptStep& s) {
         const Words& w = s.words;
         std::string path = Unquote(w[1]);
         GameObject* g = FindObject(path);
         if (!g) {
           r.Fail(s, path + " not found");
           return Outcome::Fail;
         }
         // Stays empty without "at", leaving the choice of the spot to the hook.
         std::optional<glm::vec2> at;
         if (w.size() == 5) {
           double fx, fy;
           ToDouble(w[3], fx);
           ToDouble(w[4], fy);
           at = glm::vec2(fx, fy);
         }
         std::string why = r.hooks_.tap ? r.hooks_.tap(g, at) : "no UI event system in this run";
         if (why.empty()) return Outcome::Next;
         r.Fail(s, why);
         return Outcome::Fail;
       }},
      {"drag", {"drag OBJECT DX DY", "drag screen X Y DX DY"},
       [](const Words& w, size_t) -> std::string {
         double d;
         bool numbers = true;
         // Both forms have their numbers from index 2 on, two after an object and four after
         // screen, so one loop serves both and the word count decides later.
         for (size_t j = 2; j < w.size(); ++j) numbers = numbers && ToDouble(w[j], d);
         if (w.size() == 6 && w[1] == "screen" && numbers) return "";
         // A bare screen with only two numbers is refused instead of being taken as an object. An
         // object really called screen can be written in quotes, as the mark makes the token
         // differ.
         if (w.size() == 4 && w[1] != "screen" && numbers) return ObjectProblem(w[1]);
         return "drag takes OBJECT DX DY or screen X Y DX DY (pixels)";
       },
       [](ScriptRunner& r, const ScriptStep& s) {
         const Words& w = s.words;
         // An empty drag_ marks the first call. It is filled only once the start point is known,
         // so a failed drag leaves no finger behind.
         if (!r.drag_) {
           double n[4] = {};
           for (size_t j = 2; j < w.size(); ++j) ToDouble(w[j], n[j - 2]);
           Drag d;
           if (w[1] == "screen") {
             d.from = {n[0], n[1]};
             d.by = {n[2], n[3]};
           } else {
             std::string path = Unquote(w[1]);
             GameObject* g = FindObject(path);
             if (!g) {
               r.Fail(s, path + " not found");
               return Outcome::Fail;
             }
             std::string why =
                 r.hooks_.pointOn ? r.hooks_.pointOn(g, glm::vec2(0.5f), d.from) : "no UI event system in this run";
             if (!why.empty()) {
               r.Fail(s, why);
               return Outcome::Fail;
             }
             d.by = {n[0], n[1]};
           }
           r.drag_ = d;
           return Outcome::Block;
         }
         // Put down, kDragFrames moves, lifted, and one frame for the lift to be seen gone.
         if (r.drag_->frame <= kDragFrames + 2) return Outcome::Block;
         r.drag_.reset();
         return Outcome::Next;
       }},
      {"press", {"press INPUT"}, input, hold},
      {"release", {"release INPUT"}, input, hold},
      {"key-down", {"key-down KEY"}, deviceName, device},
      {"key-up", {"key-up KEY"}, deviceName, device},
      {"type", {"type \"TEXT\""},
       [](const Words& w, size_t) -> std::string { return w.size() == 2 ? "" : "type takes one quoted text"; },
       [](ScriptRunner& r, const ScriptStep& s) {
         // SDL hands typed text over in events of at most 31 bytes, whole characters each.
         std::string text = Unquote(s.words[1]);
         // If byte 31 falls inside a character, the cut moves back to that character's start: with
         // a two-byte character at bytes 30 and 31 the first event gets 30 bytes and the next
         // begins with it. Stopping at from + 1 guarantees progress even on malformed text. An
         // empty text sends nothing.
         for (size_t from = 0; from < text.size();) {
           size_t to = std::min(text.size(), from + 31);
           while (to > from + 1 && to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) --to;
           std::string why = r.hooks_.deviceEvent ? r.hooks_.deviceEvent("text", text.substr(from, to - from), true)
                                                  : "this run takes no device events";
           if (!why.empty()) {
             r.Fail(s, why);
             return Outcome::Fail;
           }
           from = to;
         }
         return Outcome::Next;
       }},
      {"pad-down", {"pad-down BUTTON"}, deviceName, device},
      {"pad-up", {"pad-up BUTTON"}, deviceName, device},
      {"pad-axis", {"pad-axis AXIS V"},
       [](const Words& w, size_t) -> std::string {
         double d;
         return w.size() == 3 && ToDouble(w[2], d) && d >= -1 && d <= 1 ? "" : "pad-axis takes an axis name and -1..1";
       },
       device},
      {"window", {"window focus-lost|focus-gained|minimised|restored"},
       [](const Words& w, size_t) -> std::string {
         return w.size() == 2 &&
                        (w[1] == "focus-lost" || w[1] == "focus-gained" || w[1] == "minimised" || w[1] == "restored")
                    ? ""
                    : "window takes focus-lost, focus-gained, minimised or restored";
       },
       device},
      {"pad-unplugged", {"pad-unplugged"},
       [](const Words& w, size_t) -> std::string { return w.size() == 1 ? "" : "pad-unplugged takes nothing"; },
       device},
      {"screenshot", {"screenshot FILE"},
       [](const Words& w, size_t) -> std::string { return w.size() == 2 ? "" : "screenshot takes one argument"; },
       [](ScriptRunner& r, const ScriptStep& s) {
         // A screenshot that cannot be taken is logged and the script goes on, so the same script
         // also works in a run that draws nothing.
         std::string file = Unquote(s.words[1]);
         if (!r.hooks_.screenshot || !r.hooks_.screenshot(file))
           Log::Info("screenshot {} skipped: nothing is drawn in this run", file);
         return Outcome::Next;
       }},
      {"set-pref", {"set-pref int|float KEY N"},
       [](const Words& w, size_t) -> std::string {
         if (w.size() != 4 || (w[1] != "int" && w[1] != "float")) return "set-pref takes int|float KEY NUMBER";
         int whole;
         double d;
         if (w[1] == "int" && !ToWhole(w[3], whole)) return "set-pref int takes a whole number that fits 32 bits";
         // A stored float is 32 bits: larger values would be stored as infinity.
         if (w[1] == "float" && !(ToDouble(w[3], d) && std::fabs(d) <= std::numeric_limits<float>::max()))
           return "set-pref float takes a finite number that fits 32 bits";
         return "";
       },
       [](ScriptRunner&, const ScriptStep& s) {
         const Words& w = s.words;
         if (w[1] == "int") {
           int n = 0;
           ToWhole(w[3], n);
           PreferenceStore::SetInt(w[2], n);
         } else {
           double n = 0;
           ToDouble(w[3], n);
           PreferenceStore::SetFloat(w[2], static_cast<float>(n));
         }
         return Outcome::Next;
       }},
      {"quit", {"quit"}, [](const Words& w, size_t) -> std::string { return w.size() == 1 ? "" : "quit takes nothing"; },
       [](ScriptRunner& r, const ScriptStep&) {
         // Block leaves EndOfFrame at once, and finished_ keeps the step from being run again. The
         // exit code is not touched.
         r.finished_ = true;
         return Outcome::Block;
       }},
  };
  return table;
}

// Presses reach the game in the next frame's input phase, as a device's would, so
// "pressed this frame" sees them.
void ScriptRunner::Input() {
  // Runs before the drag test, since held inputs must go out whether or not a drag is under way.
  for (const auto& [name, held] : pendingInputs_) sc::Input::SetHeld("script", name, held);
  pendingInputs_.clear();
  if (!drag_) return;
  // The drag's finger joins the devices' touches of this frame.
  std::vector<Touch> touches = sc::Input::touches();
  // Takes out the finger this function added last frame, should it still be listed. In the frame
  // after the lift nothing is added, so the finger is gone.
  std::erase_if(touches, [](const Touch& t) { return t.fingerId == kDragFinger; });
  // Frame 0 puts the finger down, 1 to 12 move it, 13 lifts it and 14 has no touch. The counter is
  // then 15, which is what lets the drag step end.
  const int f = drag_->frame++;
  if (f <= kDragFrames + 1) {
    // A drag by 120 pixels moves 10 a frame. The min holds frame 13 at the end point, so the lift
    // happens there with no movement.
    auto at = [&](int i) { return drag_->from + drag_->by * (static_cast<float>(std::min(i, kDragFrames)) / kDragFrames); };
    Touch t{kDragFinger, at(f), f == 0 ? glm::vec2(0.f) : at(f) - at(f - 1),
            f == 0 ? TouchPhase::Began : f <= kDragFrames ? TouchPhase::Moved : TouchPhase::Ended};
    touches.push_back(t);
    sc::Input::SetPointer(t.position, sc::Input::scrollDelta());  // the pointer follows it, as the mouse's does
  }
  sc::Input::SetTouches(std::move(touches));
}

// Steps that finish at once share a frame, so a tap and the expect after it run with no frame
// between them.
void ScriptRunner::EndOfFrame() {
  while (!finished_ && next_ < steps_.size()) {
    Outcome o = Run(steps_[next_]);
    // Block and Fail both leave next_ where it is: a blocked step is run again next frame, and
    // after a failure finished_ stops the loop.
    if (o != Outcome::Next) return;
    ++next_;
  }
  if (next_ >= steps_.size()) finished_ = true;
}

}  // namespace sc
