/*
 * Runs an Animator on a small tree of game objects in a test world and checks its states, sampled
 * values, events and log lines after a known number of frames. Most tests build a rig with
 * MakePanel from the JSON controller below, set triggers or parameters, step the world, then read
 * the result from the animated objects themselves. The parsed controller is shared between tests,
 * while playback state belongs to the rig made in that test. Log history and time scale are
 * global, so tests that count lines clear the history first and the one that stops time starts it
 * again.
 */
#include "platform/anim/animator.h"

#include "anim_fixture.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sc {
namespace {

using animtest::MakeRig;
using animtest::Panel;

constexpr double kFrame = 1.0 / 64.0;  // exact in binary: 16 frames are 0.25 s

// Star events are listed out of time order (3, 1, 2) so that the hits prove they are sorted by
// time. Closing lasts 0.18 s, which is no whole number of 1/64 s frames. Flash and Spin have no
// way out of their own, so one holds its end and the other loops until an "any" trigger takes
// over.
constexpr const char* kPanel = R"({
  "parameters": {"animationSpeed": 1},
  "speedParameter": "animationSpeed",
  "layers": [{
    "name": "Panel", "default": "Hidden",
    "states": {
      "Hidden": {"clip": {"tracks": [{"path": "Panel", "property": "active", "keys": [[0, false]]}]}},
      "Opening": {"clip": {
        "length": 0.25,
        "tracks": [
          {"path": "Panel", "property": "active", "keys": [[0, true]]},
          {"path": "Panel", "property": "alpha", "ease": "easeOut", "keys": [[0, 0], [0.25, 1]]},
          {"path": "Panel", "property": "anchoredPosition", "ease": "easeOut", "keys": [[0, [0, -40]], [0.25, [0, 0]]]},
          {"path": "Panel/Star", "property": "localScale", "ease": "back", "keys": [[0, 0.5], [0.25, 1]]},
          {"path": "Panel/Star", "property": "color", "keys": [[0, "#FF000080"], [0.25, [0, 0, 1, 1]]]}
        ],
        "events": [{"time": 0.25, "call": "Hit", "arg": 3}, {"time": 0, "call": "Hit", "arg": 1},
                   {"time": 0.1, "call": "Hit", "arg": 2}]
      }},
      "Open": {"clip": {"tracks": [{"path": "Panel", "property": "alpha", "keys": [[0, 1]]}]}},
      "Closing": {"clip": {"length": 0.18, "tracks": [{"path": "Panel", "property": "alpha", "keys": [[0, 1], [0.18, 0]]}]}},
      "Flash": {"clip": {"length": 0.1, "tracks": [{"path": "Panel", "property": "alpha", "keys": [[0, 1], [0.1, 0.2]]}],
                         "events": [{"time": 0.1, "call": "Hit", "arg": 4}]}},
      "Spin": {"clip": {"length": 0.5, "loop": true,
                        "tracks": [{"path": "Panel/Star", "property": "localEulerAngles", "keys": [[0, [0, 0, 0]], [0.5, [0, 0, 90]]]}],
                        "events": [{"time": 0, "call": "Hit", "arg": 10}, {"time": 0.25, "call": "Hit", "arg": 11}]}}
    },
    "transitions": [
      {"from": "any", "to": "Flash", "trigger": "flash"},
      {"from": "any", "to": "Spin", "trigger": "spin"},
      {"from": "Hidden", "to": "Opening", "trigger": "open"},
      {"from": "Opening", "to": "Open", "exitTime": true},
      {"from": "Open", "to": "Closing", "trigger": "close"},
      {"from": "Closing", "to": "Hidden", "exitTime": true}
    ]
  }]
})";

// The raw pointers refer to objects inside the rig's tree and hold good as long as that tree does.
struct PanelRig {
  animtest::Rig rig;
  GameObject* panel = nullptr;
  GameObject* star = nullptr;
  ui::RectTransform* rect() const { return panel->GetComponent<ui::RectTransform>(); }
  float alpha() const { return panel->GetComponent<ui::CanvasGroup>()->alpha; }
  // Drops the call names and keeps the arguments in firing order. That is enough here because
  // kPanel calls nothing but Hit and gives each event its own number.
  std::vector<float> hits() const {
    std::vector<float> out;
    for (const auto& c : rig.receiver->calls) out.push_back(c.second);
    return out;
  }
};

// The callback fills the local p by reference, so it has to run before this function returns. The
// rest position (100, 50) is deliberately not zero: position keys are offsets, and a rest at the
// origin would hide an animator that overwrites it. Star needs its Image for the color track to
// bind.
PanelRig MakePanel(std::shared_ptr<const AnimatorController> controller) {
  PanelRig p;
  p.rig = MakeRig(std::move(controller), {"Hit"}, [&](GameObject* root) {
    p.panel = Panel("Panel", root, {100.f, 50.f});
    p.star = GameObject::Create("Star", p.panel);
    p.star->AddComponent<ui::Image>();
  });
  return p;
}

// Parsed on the first call and shared afterwards. Rigs can share it because it is const and holds
// no playback state.
std::shared_ptr<const AnimatorController> PanelController() {
  static auto c = AnimatorController::Parse(kPanel, "anim/test_panel.json");
  return c;
}

// Position, scale and colour all run over the same 0.25 s. One frame in, t is 1/16, so easeOut
// gives 1 - 0.9375^3 = 0.1760, and y is 50 - 40 * 0.8240 = 17.04. The star's alpha starts at 0x80
// / 255 = 0.502 and moves evenly to 1, giving 0.5331.
TEST(Animator, TriggerOpensThePanelAlongItsCurves) {
  testkit::World world(kFrame);
  PanelRig p = MakePanel(PanelController());
  world.Frames(2);
  EXPECT_EQ(p.rig.animator->currentState(), "Hidden");
  EXPECT_FALSE(p.panel->activeSelf());

  p.rig.animator->SetTrigger("open");
  // The last two rows check what is left behind after Opening: Open has just an alpha track, so
  // position, scale and colour must keep the values Opening ended on.
  struct Row {
    int frames;  // since the trigger
    const char* state;
    float alpha, y, scale;
    glm::vec4 color;
  };
  // easeOut(t) = 1 - (1 - t)^3; back overshoots: 1.0877 at the half-way mark.
  const Row rows[] = {
      {1, "Opening", 0.1760254f, 50.f - 40.f * 0.8239746f, 0.5f + 0.5f * 0.2694960f, {0.9375f, 0, 0.0625f, 0.5331f}},
      {8, "Opening", 0.875f, 45.f, 0.5f + 0.5f * 1.0876975f, {0.5f, 0, 0.5f, 0.75098f}},
      {16, "Open", 1.f, 50.f, 1.f, {0, 0, 1, 1}},
      {30, "Open", 1.f, 50.f, 1.f, {0, 0, 1, 1}},
  };
  // Rows count frames from the trigger, so the loop steps the difference: 1, 7, 8, then 14.
  int done = 0;
  for (const Row& r : rows) {
    world.Frames(r.frames - done);
    done = r.frames;
    SCOPED_TRACE(testing::Message() << r.frames << " frames");
    EXPECT_EQ(p.rig.animator->currentState(), r.state);
    EXPECT_TRUE(p.panel->activeSelf());
    EXPECT_NEAR(p.alpha(), r.alpha, 1e-4f);
    EXPECT_NEAR(p.rect()->anchoredPosition.x, 100.f, 1e-4f) << "keys add to the rest position";
    EXPECT_NEAR(p.rect()->anchoredPosition.y, r.y, 1e-3f);
    EXPECT_NEAR(p.star->localScale.x, r.scale, 1e-4f);
    glm::vec4 c = p.star->GetComponent<ui::Image>()->color;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c[i], r.color[i], 1e-3f) << "channel " << i;
  }
}

TEST(Animator, EventsFireOnceAtTheirTimeEvenWhenAFrameStepsOverThem) {
  // The three sizes step finely, coarsely, and past the whole 0.25 s clip in a single frame. In
  // the last case the three events must still fire, in order, in that one frame.
  for (double frame : {kFrame, 0.05, 0.3}) {
    SCOPED_TRACE(frame);
    testkit::World world(frame);
    PanelRig p = MakePanel(PanelController());
    p.rig.animator->updateMode = AnimatorUpdateMode::UnscaledTime;  // big frames stay big
    world.Frames(1);
    p.rig.animator->SetTrigger("open");
    // Gets one entry per call, holding the time at the end of the frame that made it. A frame
    // without calls inserts zero entries.
    std::vector<double> when;
    for (int i = 0; i < 40; ++i) {
      size_t before = p.rig.receiver->calls.size();
      world.Frames(1);
      when.insert(when.end(), p.rig.receiver->calls.size() - before, (i + 1) * frame);
    }
    EXPECT_EQ(p.hits(), (std::vector<float>{1, 2, 3}));
    ASSERT_EQ(when.size(), 3u);
    EXPECT_EQ(when[0], frame) << "time 0 fires in the frame the state is entered";
    // Rounds up to a whole frame: 0.1 s is 6.4 frames of 1/64 s, so 7 frames, and 2 frames of 0.05
    // s. The 1e-9 keeps a quotient a hair above a whole number from being rounded up to one frame
    // more. Exact comparison works because both sides are a whole number times frame.
    EXPECT_EQ(when[1], std::ceil(0.1 / frame - 1e-9) * frame) << "the first frame that reaches 0.1 s";
    // This event lies on the clip's very end, where the exit transition also becomes due, so it
    // must fire before the state is left.
    EXPECT_EQ(when[2], std::ceil(0.25 / frame - 1e-9) * frame);
  }
}

TEST(Animator, LoopsFireEachCycleAndAnEndedClipHoldsItsLastValues) {
  testkit::World world(kFrame);
  PanelRig p = MakePanel(PanelController());
  p.rig.animator->SetTrigger("spin");
  world.Frames(64);  // two cycles, ending exactly on the second wrap
  // A cycle is 32 frames. 10 fires on entry, 11 at frame 16, 10 at the wrap on frame 32, 11 at 48
  // and 10 again at 64. The angle is back to 0, not 90, because the second wrap has already
  // happened.
  EXPECT_EQ(p.hits(), (std::vector<float>{10, 11, 10, 11, 10}));
  EXPECT_NEAR(glm::degrees(glm::eulerAngles(p.star->localRotation).z), 0.f, 1e-3f);
  // A quarter second into the third cycle is half of the clip, so half of 90 degrees.
  world.Frames(16);
  EXPECT_NEAR(glm::degrees(glm::eulerAngles(p.star->localRotation).z), 45.f, 1e-3f);

  // Those 16 frames fired another 11; clearing leaves just what Flash calls.
  p.rig.receiver->calls.clear();
  p.rig.animator->SetTrigger("flash");
  // Flash ends after 0.1 s, about 7 frames, and then holds for the rest of the 30, which gives a
  // repeated end event plenty of frames to show up.
  world.Frames(30);
  EXPECT_EQ(p.rig.animator->currentState(), "Flash");
  EXPECT_NEAR(p.alpha(), 0.2f, 1e-6f);
  EXPECT_EQ(p.hits(), (std::vector<float>{4})) << "an event at the end fires once, not every held frame";
}

TEST(Animator, TriggerWaitsUntilATransitionCanTakeIt) {
  testkit::World world(kFrame);
  PanelRig p = MakePanel(PanelController());
  Animator* a = p.rig.animator;
  a->SetTrigger("open");
  world.Frames(4);
  a->SetTrigger("close");  // nothing leaves Opening on "close": it waits
  // With the 4 frames before, this makes 16, exactly the length of Opening. The exit to Open uses
  // up this frame, so the waiting "close" is taken in the next one.
  world.Frames(12);
  EXPECT_EQ(a->currentState(), "Open");
  world.Frames(1);
  EXPECT_EQ(a->currentState(), "Closing") << "taken in the first frame it could be";
  a->SetTrigger("open");  // waits through Closing, then reopens
  // The limit of 100 turns a state that never ends into a failed check instead of a hang.
  int frames = 0;
  while (a->currentState() == "Closing" && frames < 100) world.Frames(1), ++frames;
  EXPECT_EQ(frames, 11);  // 0.18 s is 12 frames of 1/64 s; the first was the one that took "close"
  EXPECT_EQ(a->currentState(), "Hidden");
  // Hidden lasts one frame here: arriving by exit time and leaving on the waiting "open" are two
  // transitions in two frames.
  world.Frames(1);
  EXPECT_EQ(a->currentState(), "Opening");

  world.Frames(20);
  a->SetTrigger("close");
  // Takes the trigger back before a frame can use it; otherwise the 5 frames below would end in
  // Closing.
  a->ResetTrigger("close");
  world.Frames(5);
  EXPECT_EQ(a->currentState(), "Open");
}

TEST(Animator, UnknownTriggerIsLoggedOncePerController) {
  testkit::World world(kFrame);
  // Parsed separately from PanelController because the message is limited per controller. Two
  // animators share it, so three bad calls across both must give one line.
  auto controller = AnimatorController::Parse(kPanel, "anim/unknown_once.json");
  PanelRig a = MakePanel(controller), b = MakePanel(controller);
  Log::ClearHistory();
  a.rig.animator->SetTrigger("opne");
  a.rig.animator->SetTrigger("opne");
  b.rig.animator->SetTrigger("opne");
  a.rig.animator->SetFloat("sped", 2.f);
  world.Frames(3);
  const auto& lines = Log::History();
  // Counts history lines that contain the text, so prefixes added by the log don't matter. It must
  // run after the frames, once the lines are there.
  auto count = [&](const char* text) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
  };
  EXPECT_EQ(count("anim/unknown_once.json: unknown trigger 'opne' ignored"), 1);
  EXPECT_EQ(count("unknown parameter 'sped'"), 1);
  EXPECT_EQ(a.rig.animator->currentState(), "Hidden");
}

TEST(Animator, SpeedParameterScalesPlayback) {
  struct Case {
    float speed;
    float stateTime;
  };
  // Four frames are 0.0625 s, multiplied by the speed: 0.125 at double speed and 0.03125 at half.
  // At speed 0 the trigger is still taken, but the state stays at time 0.
  for (Case c : {Case{1.f, 0.0625f}, Case{2.f, 0.125f}, Case{0.5f, 0.03125f}, Case{0.f, 0.f}}) {
    SCOPED_TRACE(c.speed);
    testkit::World world(kFrame);
    PanelRig p = MakePanel(PanelController());
    p.rig.animator->SetFloat("animationSpeed", c.speed);
    EXPECT_EQ(p.rig.animator->GetFloat("animationSpeed"), c.speed);
    p.rig.animator->SetTrigger("open");
    world.Frames(4);
    EXPECT_EQ(p.rig.animator->currentState(), "Opening");
    EXPECT_FLOAT_EQ(p.rig.animator->stateTime(), c.stateTime);
  }
}

TEST(Animator, UnscaledTimeRunsWhileTheGameIsPaused) {
  testkit::World world(kFrame);
  PanelRig game = MakePanel(PanelController());
  PanelRig ui = MakePanel(PanelController());
  ui.rig.animator->updateMode = AnimatorUpdateMode::UnscaledTime;
  // Global to the process, so it is set back to 1 at the end. Both rigs differ in updateMode
  // alone, which makes game the control for ui.
  Time::SetTimeScale(0.f);
  game.rig.animator->SetTrigger("open");
  ui.rig.animator->SetTrigger("open");
  world.Frames(16);
  EXPECT_EQ(ui.rig.animator->currentState(), "Open");
  EXPECT_EQ(ui.alpha(), 1.f);
  EXPECT_EQ(game.rig.animator->currentState(), "Opening") << "the trigger is taken; time stands still";
  EXPECT_EQ(game.rig.animator->stateTime(), 0.f);
  // Alpha is 0, the first key of Opening, so the new state's pose is applied even though its time
  // doesn't advance.
  EXPECT_EQ(game.alpha(), 0.f);
  Time::SetTimeScale(1.f);
}

TEST(Animator, PathsThatNameNothingFailLoudlyWhenBinding) {
  testkit::World world(kFrame);
  // Mixes one good track with paths that match no object at binding time. The field text in the
  // expected messages counts from zero, so tracks[1] is Panel/Window.
  auto controller = AnimatorController::Parse(R"({"layers": [{"name": "L", "default": "A", "states": {"A": {"clip": {
      "tracks": [
        {"path": "Panel", "property": "alpha", "keys": [[0, 0.5]]},
        {"path": "Panel/Window", "property": "localScale", "keys": [[0, 2]]},
        {"path": "Bare", "property": "alpha", "keys": [[0, 1]]},
        {"path": "Bare", "property": "anchoredPosition", "keys": [[0, [1, 1]]]}
      ],
      "events": [{"time": 0, "target": "Nobody", "call": "Hit"}, {"time": 0, "target": "Bare", "call": "Nothing"}]}}}}]})",
                                              "anim/broken.json");
  // Cleared before the rig is built, because building it can already log the binding errors
  // checked below.
  Log::ClearHistory();
  PanelRig p = MakePanel(controller);
  GameObject::Create("Bare", p.rig.root);  // made after binding: still missing for the animator
  world.Frames(3);
  for (const char* line :
       {"anim/broken.json: field 'layers[0].states.A.clip.tracks[1].path': no object 'Panel/Window' below Root",
        "anim/broken.json: field 'layers[0].states.A.clip.tracks[2].path': no object 'Bare' below Root",
        "anim/broken.json: field 'layers[0].states.A.clip.events[0].target': no object 'Nobody' below Root"})
    EXPECT_TRUE(Log::HistoryContains(line)) << line;
  EXPECT_EQ(p.alpha(), 0.5f) << "the tracks that bound still play";
}

// Plain exists but has no UI component, so its path resolves and the failure comes from the
// property instead. Three tracks lack their component; localPosition needs none and still plays.
TEST(Animator, BindingChecksWhatEachPropertyNeedsAndCallsThatNobodyTakes) {
  testkit::World world(kFrame);
  auto controller = AnimatorController::Parse(R"({"layers": [{"name": "L", "default": "A", "states": {"A": {"clip": {
      "tracks": [
        {"path": "Plain", "property": "alpha", "keys": [[0, 1]]},
        {"path": "Plain", "property": "color", "keys": [[0, [1, 1, 1, 1]]]},
        {"path": "Plain", "property": "anchoredPosition", "keys": [[0, [1, 1]]]},
        {"path": "Plain", "property": "localPosition", "keys": [[0, [0, 2, 0]]]}
      ],
      "events": [{"time": 0, "target": "Plain", "call": "Nothing"}]}}}}]})",
                                              "anim/needs.json");
  Log::ClearHistory();
  GameObject* plain = nullptr;
  // The returned rig is dropped, yet plain is read three frames later, so the objects must outlive
  // that handle. The empty list registers no calls.
  MakeRig(controller, {}, [&](GameObject* root) {
    plain = GameObject::Create("Plain", root);
    plain->localPosition = {5.f, 0.f, 0.f};
  });
  world.Frames(3);
  EXPECT_TRUE(Log::HistoryContains("anim/needs.json: field 'layers[0].states.A.clip.tracks[0].property': "
                                    "Root/Plain needs a CanvasGroup or a Graphic"));
  EXPECT_TRUE(Log::HistoryContains("tracks[1].property': Root/Plain needs a Graphic"));
  EXPECT_TRUE(Log::HistoryContains("tracks[2].property': Root/Plain needs a RectTransform"));
  // The key (0, 2, 0) is added to the rest position (5, 0, 0).
  EXPECT_EQ(plain->localPosition, glm::vec3(5.f, 2.f, 0.f));
  const auto& lines = Log::History();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("nothing on Root/Plain registered 'Nothing'") != l.npos; }),
            1);
}

TEST(Animator, EnablingStartsAgainFromTheDefaultState) {
  testkit::World world(kFrame);
  PanelRig p = MakePanel(PanelController());
  p.rig.animator->SetTrigger("open");
  world.Frames(20);
  EXPECT_EQ(p.rig.animator->currentState(), "Open");
  p.rig.root->SetActive(false);
  // No frame runs between this and the checks, so the restart has to happen inside SetActive.
  p.rig.root->SetActive(true);
  EXPECT_EQ(p.rig.animator->currentState(), "Hidden");
  EXPECT_FALSE(p.panel->activeSelf()) << "the default pose applies at once";
  // Jumps straight to the state. No transition leads from Hidden to Closing, so a trigger couldn't
  // do this.
  p.rig.animator->Play("Closing");
  world.Frames(1);
  EXPECT_EQ(p.rig.animator->currentState(), "Closing");
}

}  // namespace
}  // namespace sc
