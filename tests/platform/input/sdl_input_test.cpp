// SDL events to named inputs and touches, fed to the mapper directly (no window needed).
#include "platform/input/sdl_input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/log/log.h"
#include "testkit/testkit.h"

namespace sc {
namespace {

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override { mapper.SetWindowSize({640, 360}, {1280, 720}); }  // a 2× HiDPI window
  // One frame with these events.
  void Frame(std::initializer_list<SDL_Event> events) {
    Input::BeginFrame();
    mapper.BeginFrame();
    for (const SDL_Event& e : events) mapper.Handle(e);
    mapper.EndFrame();
  }
  static SDL_Event Key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
  }
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y, e.motion.which = which;
    } else {
      e.button.x = x, e.button.y = y, e.button.which = which, e.button.button = SDL_BUTTON_LEFT;
    }
    return e;
  }
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    return e;
  }
  static SDL_Event Pad(Uint32 type, Uint8 which, Sint16 value = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_CONTROLLERAXISMOTION) e.caxis.axis = which, e.caxis.value = value;
    else e.cbutton.button = which;
    return e;
  }
  Engine engine;  // holds the input state
  SdlInputMapper mapper;
};

TEST_F(SdlInputTest, KeysHoldTheirNamesUntilEveryKeyOnTheNameIsUp) {
  // W and Up both stand for Throttle, so the name is held by two keys at once.
  Frame({Key(SDL_SCANCODE_W, true), Key(SDL_SCANCODE_UP, true), Key(SDL_SCANCODE_SPACE, true)});
  EXPECT_TRUE(Input::Held(inputs::Throttle));
  EXPECT_TRUE(Input::PressedThisFrame(inputs::Throttle));
  EXPECT_TRUE(Input::Held(inputs::Handbrake));
  EXPECT_FALSE(Input::Held(inputs::Brake));  // Space is the handbrake only
  // Letting go of W leaves Up holding the name, and a key repeat must not count as a new press.
  Frame({Key(SDL_SCANCODE_W, false), Key(SDL_SCANCODE_UP, true, /*repeat*/ true)});
  EXPECT_TRUE(Input::Held(inputs::Throttle));
  EXPECT_FALSE(Input::PressedThisFrame(inputs::Throttle));
  Frame({Key(SDL_SCANCODE_UP, false)});
  EXPECT_FALSE(Input::Held(inputs::Throttle));

  struct { SDL_Scancode key; std::string_view name; } map[] = {
      {SDL_SCANCODE_S, inputs::Brake},        {SDL_SCANCODE_DOWN, inputs::Brake},
      {SDL_SCANCODE_A, inputs::SteerLeft},    {SDL_SCANCODE_RIGHT, inputs::SteerRight},
      {SDL_SCANCODE_LSHIFT, inputs::Boost},   {SDL_SCANCODE_ESCAPE, inputs::Pause},
      {SDL_SCANCODE_BACKSPACE, inputs::Back},
  };
  for (const auto& m : map) {
    // Each key goes down and up in frames of its own, so S and Down are each shown to work Brake
    // alone.
    Frame({Key(m.key, true)});
    EXPECT_TRUE(Input::Held(m.name)) << m.name;
    Frame({Key(m.key, false)});
    EXPECT_FALSE(Input::Held(m.name)) << m.name;
  }

  // Losing focus lets go of everything, so no key sticks while the player is away.
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // Two keys hold SteerRight when the focus goes, and no key-up follows for either.
  Frame({Key(SDL_SCANCODE_D, true), Key(SDL_SCANCODE_RIGHT, true), lost});
  EXPECT_FALSE(Input::Held(inputs::SteerRight));
  // Had Right still been counted as down from before the focus was lost, letting go of D here
  // would leave SteerRight held.
  Frame({Key(SDL_SCANCODE_D, true)});
  Frame({Key(SDL_SCANCODE_D, false)});
  EXPECT_FALSE(Input::Held(inputs::SteerRight));
}

// A press and release between two frames (a fast Esc under a window manager) is still the
// frame's press, once.
TEST_F(SdlInputTest, AQuickTapBetweenFramesIsPressedThisFrame) {
  Frame({Key(SDL_SCANCODE_ESCAPE, true), Key(SDL_SCANCODE_ESCAPE, false)});
  EXPECT_TRUE(Input::PressedThisFrame(inputs::Pause));
  EXPECT_FALSE(Input::Held(inputs::Pause));
  Frame({});
  EXPECT_FALSE(Input::PressedThisFrame(inputs::Pause));
  // The gamepad's Start button takes the same path to Pause, and its release in the same frame
  // must not hide the press.
  Frame({Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START), Pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_START)});
  EXPECT_TRUE(Input::PressedThisFrame(inputs::Pause));

  // A second key on a name already held is no new press.
  Frame({Key(SDL_SCANCODE_W, true)});
  Frame({Key(SDL_SCANCODE_UP, true)});
  EXPECT_FALSE(Input::PressedThisFrame(inputs::Throttle));
  Frame({Key(SDL_SCANCODE_W, false), Key(SDL_SCANCODE_UP, false)});
}

TEST_F(SdlInputTest, TheMouseIsFingerMinusOneWhileHeld) {
  // Motion with no button down moves the pointer but makes no touch.
  Frame({Mouse(SDL_MOUSEMOTION, 10, 10)});
  EXPECT_TRUE(Input::touches().empty());
  EXPECT_EQ(Input::pointerPosition(), glm::vec2(20, 20));  // points to pixels

  Frame({Mouse(SDL_MOUSEBUTTONDOWN, 100, 50)});
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::touches()[0].fingerId, -1);
  EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Began);
  EXPECT_EQ(Input::touches()[0].position, glm::vec2(200, 100));
  Frame({});
  EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Stationary);
  // Two motions in one frame add up: from (100, 50) to (120, 55) is (20, 5) points, or (40, 10)
  // pixels. Taking the last event alone would give (20, 10).
  Frame({Mouse(SDL_MOUSEMOTION, 110, 50), Mouse(SDL_MOUSEMOTION, 120, 55)});
  EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(Input::touches()[0].deltaPosition, glm::vec2(40, 10));
  // An ended touch stays listed for one frame, so readers can see the lift, and is dropped in the
  // next.
  Frame({Mouse(SDL_MOUSEBUTTONUP, 120, 55)});
  EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Ended);
  Frame({});
  EXPECT_TRUE(Input::touches().empty());

  // Mouse events SDL makes up from touches are not a second finger.
  Frame({Mouse(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_TOUCH_MOUSEID)});
  EXPECT_TRUE(Input::touches().empty());
}

TEST_F(SdlInputTest, FingersKeepTheirIdsAndAQuickTapSpansTwoFrames) {
  Frame({Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f)});
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::touches()[0].fingerId, 7);
  EXPECT_EQ(Input::touches()[0].position, glm::vec2(640, 180));
  // The lift of 9 arrives before the motion of 7, yet 7 keeps index 0: touches stay in the order
  // they began, and the ended one keeps its place for this frame.
  Frame({Finger(SDL_FINGERUP, 9, 0.1f, 0.1f), Finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f)});
  EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(Input::touches()[1].phase, TouchPhase::Ended);
  Frame({Finger(SDL_FINGERUP, 7, 0.6f, 0.25f)});
  Frame({});
  EXPECT_TRUE(Input::touches().empty());

  // Down and up inside one frame: the press is seen, then the lift.
  Frame({Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), Finger(SDL_FINGERUP, 3, 0.5f, 0.5f)});
  // The two events make one touch, not two. Its lift is held over to the next frame, because a
  // touch shows a single phase per frame and Began would otherwise be lost.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Began);
  Frame({});
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Ended);
  Frame({});
  EXPECT_TRUE(Input::touches().empty());
}

TEST_F(SdlInputTest, GamepadTriggersAndStickAreAxesAndButtonsHoldNames) {
  Frame({Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767),
         Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384),
         Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTX, -32768),
         Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)});
  EXPECT_FLOAT_EQ(Input::Axis(inputs::ThrottleAxis), 1.f);
  EXPECT_NEAR(Input::Axis(inputs::Brake), 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(Input::Axis(inputs::SteerAxis), -1.f);
  EXPECT_TRUE(Input::Held(inputs::Boost));

  Frame({Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTX, 3000),  // inside the dead zone
         Pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A), Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START)});
  EXPECT_EQ(Input::Axis(inputs::SteerAxis), 0.f);
  EXPECT_FALSE(Input::Held(inputs::Boost));
  EXPECT_TRUE(Input::Held(inputs::Pause));

  // The D-pad drives as the arrows do, and works the menus.
  struct { Uint8 button; std::string_view drive, menu; } dpad[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, inputs::Throttle, inputs::NavUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, inputs::Brake, inputs::NavDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, inputs::SteerLeft, inputs::NavLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, inputs::SteerRight, inputs::NavRight},
  };
  for (const auto& d : dpad) {
    Frame({Pad(SDL_CONTROLLERBUTTONDOWN, d.button)});
    EXPECT_TRUE(Input::Held(d.drive) && Input::Held(d.menu)) << d.drive;
    Frame({Pad(SDL_CONTROLLERBUTTONUP, d.button)});
    EXPECT_FALSE(Input::Held(d.drive) || Input::Held(d.menu)) << d.drive;
  }

  // Unplugged: everything it held lets go, and the unplug is counted for whoever pauses on it.
  int unplugged = Input::gamepadsUnplugged();
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  Frame({removed});
  EXPECT_FALSE(Input::Held(inputs::Pause));
  EXPECT_EQ(Input::Axis(inputs::ThrottleAxis), 0.f);
  EXPECT_EQ(Input::gamepadsUnplugged(), unplugged + 1);
}

TEST(ControllerMappings, TheFileIsUnderTheConfigHomeARelativeXdgConfigHomeIgnored) {
  testkit::ScopedEnv home("HOME", "/home/p");
  for (const char* xdg : {"rel", "", static_cast<const char*>(nullptr)}) {
    testkit::ScopedEnv config("XDG_CONFIG_HOME", xdg);
    EXPECT_EQ(SdlInputSystem::ControllerMappingsFile(), "/home/p/.config/stuntcar/gamecontrollerdb.txt")
        << (xdg ? xdg : "(unset)");
  }
  testkit::ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
  EXPECT_EQ(SdlInputSystem::ControllerMappingsFile(), "/cfg/stuntcar/gamecontrollerdb.txt");
}

// What a mappings file says in the log: how many were added, and one error line for the lines
// that do nothing (no platform, or not a mapping SDL takes), whatever else the file holds.
TEST(ControllerMappings, OneLineSaysWhatWasAddedAndHowManyLinesWereRefused) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  const std::string pad = "03000000de2800000112000001000000,Test Pad,a:b0,b:b1,x:b2,y:b3,";
  struct Case {
    std::string file;
    std::string info;   // "" when there is none
    std::string error;  // "" when there is none
  };
  const Case cases[] = {
      {"", "0 gamepad mappings from", ""},
      {"# mine\n\n" + pad + "platform:Linux,\r\n" + pad + "platform:Windows,\n", "1 gamepad mappings from", ""},
      {pad + "platform:Linux,\n" + pad + "\nnot a mapping platform:Linux\n",
       "", "2 lines refused (the first is line 2; each needs a GUID, a name, the mapping and platform:Linux); 1 gamepad mapping added"},
      {"not a mapping\n", "", "1 line refused (the first is line 1"},
  };
  for (const Case& c : cases) {
    testkit::TempDir dir;
    std::ofstream(dir / "gamecontrollerdb.txt") << c.file;
    Log::ClearHistory();
    SdlInputSystem::LoadControllerMappings(dir / "gamecontrollerdb.txt");
    std::vector<std::string> lines = Log::History();
    ASSERT_EQ(lines.size(), 1u) << c.file << testing::PrintToString(lines);
    const std::string& want = c.info.empty() ? c.error : c.info;
    EXPECT_NE(lines[0].find(want), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find((dir / "gamecontrollerdb.txt").string()), std::string::npos) << lines[0];
  }
  // No file says nothing; a FIFO in its place is refused with a line, not waited on.
  testkit::TempDir dir;
  Log::ClearHistory();
  SdlInputSystem::LoadControllerMappings(dir / "gamecontrollerdb.txt");
  EXPECT_TRUE(Log::History().empty());
  ASSERT_EQ(mkfifo((dir / "gamecontrollerdb.txt").c_str(), 0600), 0);
  SdlInputSystem::LoadControllerMappings(dir / "gamecontrollerdb.txt");
  EXPECT_EQ(Log::History(), std::vector<std::string>{"Input: cannot read " + (dir / "gamecontrollerdb.txt").string() +
                                                     ": not a regular file"});
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace sc
