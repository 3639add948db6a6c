/*
 * Checks how animator controllers are parsed from JSON, how their tracks are sampled and how they
 * are loaded by name. Two small helpers wrap a fragment of states, transitions or tracks in a
 * complete one-layer controller, so a case shows only the part it is about. Parse throws a
 * ContentError that names the file and field, whereas Load logs the problem and returns null.
 * Loaded controllers are shared for as long as the engine lives, so the load tests replace the
 * engine or point the content directory elsewhere.
 */
#include "platform/anim/controller.h"

#include "platform/log/log.h"
#include "platform/resources/resource_store.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace sc {
namespace {

// One layer "L" with the states and transitions given.
std::string Layer(const std::string& states, const std::string& transitions = "[]", const std::string& top = "") {
  // The top text is pasted in front of "layers" inside the outer object, so it must end with a
  // comma when it isn't empty. The default state is fixed as "A", so the states given need one by
  // that name unless an error is wanted.
  return R"({)" + top + R"("layers": [{"name": "L", "default": "A", "states": )" + states +
         R"(, "transitions": )" + transitions + "}]}";
}

// Two states with empty clips, enough for transitions to have somewhere to go.
const std::string kA = R"({"A": {"clip": {}}, "B": {"clip": {}}})";

// State "A" of layer "L" with the tracks given.
std::string Track(const std::string& body) { return Layer(R"({"A": {"clip": {"tracks": [)" + body + "]}}}"); }

// The path in an error leads down to the element at fault. With key times 0.2 and then 0.1, the
// second key breaks the order, so keys[1] is named and not keys[0].
TEST(AnimatorController, ErrorsNameTheFileAndTheField) {
  struct Case {
    std::string text;
    const char* message;
  };
  // Each message is searched for as a part of the full text. Some include the file name and some
  // only the end of the field path, which keeps the long ones readable.
  const Case cases[] = {
      {Track(R"({"path": "", "property": "size", "keys": [[0, 1]]})"),
       "anim/t.json: field 'layers[0].states.A.clip.tracks[0].property': unknown property 'size'"},
      {Track(R"({"path": "", "property": "alpha", "keys": [[0.2, 1], [0.1, 0]]})"),
       "field 'layers[0].states.A.clip.tracks[0].keys[1]': keys must be in time order"},
      {Track(R"({"path": "", "property": "anchoredPosition", "keys": [[0, [1, 2, 3]]]})"),
       "field 'layers[0].states.A.clip.tracks[0].keys[0]': expected [time, [x, y]]"},
      {Track(R"({"path": "", "property": "color", "keys": [[0, "orange"]]})"),
       "tracks[0].keys[0]': expected [time, [r, g, b, a]] or [time, \"#RRGGBB\"]"},
      {Track(R"({"path": "", "property": "active", "ease": "back", "keys": [[0, true]]})"),
       "tracks[0].ease': an active track steps; it has no ease"},
      {Track(R"({"path": "", "property": "alpha", "ease": "bounce", "keys": [[0, 1]]})"),
       "tracks[0].ease': unknown ease 'bounce'"},
      {Track(R"({"path": "", "property": "alpha", "keys": []})"), "tracks[0].keys': a track needs at least one key"},
      {R"({"layers": [{"name": "L", "default": "A", "states": {"A": {"clip": {"length": 0.1, "events": [{"time": 0.2, "call": "X"}]}}}}]})",
       "field 'layers[0].states.A.clip.length': 0.1 s ends before its last key or event at 0.2 s"},
      {Layer(kA, R"([{"from": "A", "to": "C", "trigger": "go"}])"),
       "field 'layers[0].transitions[0].to': no state 'C' in layer 'L'"},
      {Layer(kA, R"([{"from": "A", "to": "B"}])"),
       "field 'layers[0].transitions[0]': a transition needs either a trigger or \"exitTime\": true"},
      {Layer(kA, R"([{"from": "any", "to": "B", "exitTime": true}])"),
       "field 'layers[0].transitions[0].exitTime': an 'any' transition needs a trigger"},
      {Layer(R"({"any": {"clip": {}}})"), "field 'layers[0].states.any': 'any' names every state"},
      {Layer(kA, "[]", R"("speedParameter": "fast", )"), "anim/t.json: field 'speedParameter': no float parameter 'fast'"},
      {Layer(kA, "[]", R"("updateMode": "realtime", )"), "field 'updateMode': unknown mode 'realtime'"},
      {R"({"layers": [{"name": "L", "default": "X", "states": {"A": {"clip": {}}}}]})",
       "field 'layers[0].default': no state 'X' in layer 'L'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // Returning normally is the failure here, so the line after it reports one. An exception of
      // another type is not caught and fails the test too.
      AnimatorController::Parse(c.text, "anim/t.json");
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// In the text the "any" transition stands second, but it has to come out first, with -1 for its
// source state, so that it is considered before those of a single state. The other two keep their
// order, so A to B moves to index 1.
TEST(AnimatorController, TriggersComeFromTransitionsAndAnyTransitionsGoFirst) {
  auto c = AnimatorController::Parse(Layer(kA, R"([{"from": "A", "to": "B", "trigger": "go"},
                                                   {"from": "any", "to": "A", "trigger": "reset"},
                                                   {"from": "B", "to": "A", "trigger": "go"}])",
                                           R"("parameters": {"animationSpeed": 1.5}, "speedParameter": "animationSpeed", )"),
                                     "anim/t.json");
  // "go" is used by two transitions but listed once.
  EXPECT_EQ(c->triggers(), (std::vector<std::string>{"go", "reset"}));
  const auto& t = c->layers()[0].transitions;
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].from, -1);
  EXPECT_EQ(t[1].from, c->layers()[0].StateIndex("A"));
  // The speed parameter is held as an index into the float parameters, so 0 here points at the 1.5
  // just checked.
  EXPECT_EQ(c->floatDefaults(), std::vector<float>{1.5f});
  EXPECT_EQ(c->speedParameter(), 0);
  EXPECT_EQ(c->updateMode(), AnimatorUpdateMode::Normal);
}

TEST(AnimatorController, EasesAndSamplingBetweenKeys) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // Halfway, ease-out gives 1 - 0.5^3 = 0.875. Back goes past its target to about 1.088 at that
  // point and returns to exactly 1 at the end, so eased values may lie outside the range of the
  // two keys.
  for (Case c : {Case{Ease::Linear, 0.3f, 0.3f}, Case{Ease::EaseOut, 0.f, 0.f}, Case{Ease::EaseOut, 0.5f, 0.875f},
                 Case{Ease::EaseOut, 1.f, 1.f}, Case{Ease::Back, 0.f, 0.f}, Case{Ease::Back, 0.5f, 1.0876975f},
                 Case{Ease::Back, 1.f, 1.f}})
    EXPECT_NEAR(ApplyEase(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;

  // The two tracks behave differently between keys: active holds the last key's value, while scale
  // blends. A scale key may be a single number for all three axes or a list of three.
  auto ctl = AnimatorController::Parse(
      Track(R"({"path": "", "property": "active", "keys": [[0.1, false], [0.2, true], [0.3, false]]},
               {"path": "", "property": "localScale", "keys": [[0, 2], [0.1, [1, 2, 3]]]})"),
      "anim/t.json");
  const AnimTrack& active = ctl->layers()[0].states[0].clip.tracks[0];
  const AnimTrack& scale = ctl->layers()[0].states[0].clip.tracks[1];
  EXPECT_EQ(ctl->layers()[0].states[0].clip.length, 0.3f) << "the last key ends the clip";
  // Before its first key at 0.1 the track already has that key's value, and after the last it
  // stays there. At 0.19 the key at 0.2 hasn't been reached, so the value is still false; at
  // exactly 0.2 it is true.
  for (auto [t, on] : {std::pair{0.f, false}, {0.19f, false}, {0.2f, true}, {0.29f, true}, {0.5f, false}})
    EXPECT_EQ(active.Sample(t).x != 0.f, on) << t;
  // Halfway from (2, 2, 2) to (1, 2, 3), by a linear blend on each axis.
  EXPECT_EQ(glm::vec3(scale.Sample(0.05f)), glm::vec3(1.5f, 2.f, 2.5f));
}

// Shared within a run; the next run (engine) reads the files anew.
TEST(AnimatorController, ContentControllersLoadAndAreSharedWithinARun) {
  auto engine = std::make_unique<Engine>();
  // Kept past the end of the first engine on purpose. While this reference holds the old
  // controller, its address can't be used again, so the pointer comparison at the end really tells
  // a new object from the old one.
  std::shared_ptr<const AnimatorController> last;
  std::string lastName;
  // Goes through the content directory itself, so a controller added there is covered without a
  // change here. The check after the loop fails if the directory held none.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SC_CONTENT_DIR) / "anim")) {
    std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    auto c = AnimatorController::Load(name);
    ASSERT_TRUE(c);
    EXPECT_EQ(c, AnimatorController::Load(name)) << "parsed once";
    last = c;
    lastName = name;
  }
  ASSERT_TRUE(last);
  // The first engine ends before the second is made, so the two runs never overlap.
  engine.reset();
  engine = std::make_unique<Engine>();
  Log::ClearHistory();
  EXPECT_FALSE(AnimatorController::Load("no_such_controller"));
  EXPECT_TRUE(Log::HistoryContains("anim/no_such_controller.json: no such controller"));
  // A name that climbs out of the anim directory is refused as a name, with a different message
  // from that for a controller that doesn't exist.
  EXPECT_FALSE(AnimatorController::Load("../levels/level_01"));
  EXPECT_TRUE(Log::HistoryContains("is not a controller name"));
  EXPECT_NE(AnimatorController::Load(lastName), last);
}

// A FIFO in a controller's place would block the scene that loads it forever.
TEST(AnimatorController, AFifoInAControllersPlaceIsRefused) {
  testkit::TempDir content;
  std::filesystem::create_directories(content / "anim");
  ASSERT_EQ(mkfifo((content / "anim" / "fifo_panel.json").c_str(), 0600), 0);
  // The content directory is shared by the whole process, so the old path is kept to be put back.
  // The FIFO is made before the switch, as a failed ASSERT returns at once and would skip the
  // restoring line.
  const std::filesystem::path before = ResourceStore::ContentDir();
  ResourceStore::SetContentDir(content.path());
  Log::ClearHistory();
  // EXPECT and not ASSERT from the switch on, so that a failed check still reaches the line that
  // restores the directory.
  EXPECT_FALSE(AnimatorController::Load("fifo_panel"));
  EXPECT_TRUE(Log::HistoryContains((content / "anim" / "fifo_panel.json").string() +
                                   ": cannot read the file: not a regular file"));
  ResourceStore::SetContentDir(before);
}

}  // namespace
}  // namespace sc
