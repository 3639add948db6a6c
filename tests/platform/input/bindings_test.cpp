// The binding table's rules, and the mapper reading it: a rebound key holds the new input and
// lets go of the old one.
#include "platform/core/engine.h"
#include "platform/input/bindings.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

TEST(Bindings, BindRefusesHeldAndReservedKeysAndMovesWithinAnInput) {
  struct Case {
    const char* what;
    std::string_view action;
    int slot;
    int key;
    const char* refused;  // "" when bound
  };
  const Case cases[] = {
      {"a free key", inputs::Throttle, 0, SDL_SCANCODE_I, ""},
      {"another input's key", inputs::Brake, 0, SDL_SCANCODE_W, "W is already Accelerate"},
      {"fullscreen's key", inputs::Boost, 1, SDL_SCANCODE_F11, "F11 is kept for fullscreen"},
      {"screenshots' key", inputs::Boost, 1, SDL_SCANCODE_F12, "F12 is kept for screenshots"},
      {"no key", inputs::Boost, 1, SDL_SCANCODE_UNKNOWN, "not a key"},
      {"no such slot", inputs::Boost, 2, SDL_SCANCODE_I, "no key 3 for 'boost'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bindings b;
    const Bindings before = b;
    EXPECT_EQ(b.BindKey(c.action, c.slot, c.key), c.refused);
    if (*c.refused) EXPECT_EQ(b, before) << "a refusal changes nothing";
    else EXPECT_EQ(b.ActionOfKey(c.key), c.action);
  }
  // The input's own other key moves over rather than holding both slots.
  Bindings b;
  EXPECT_EQ(b.BindKey(inputs::Throttle, 0, SDL_SCANCODE_UP), "");
  EXPECT_EQ(b.Find(inputs::Throttle)->keys, (std::array<int, 2>{SDL_SCANCODE_UP, Bindings::kUnbound}));
  EXPECT_EQ(b.BindButton(inputs::Handbrake, SDL_CONTROLLER_BUTTON_A), "A is already Boost");
  EXPECT_EQ(b.BindButton(inputs::Handbrake, SDL_CONTROLLER_BUTTON_Y), "");
  EXPECT_EQ(b.ActionOfButton(SDL_CONTROLLER_BUTTON_Y), inputs::Handbrake);
  b.Reset();
  EXPECT_EQ(b, Bindings());
}

TEST(Bindings, TheMapperDrivesWithTheCurrentTable) {
  Engine engine;
  SdlInputMapper mapper;
  auto key = [&](SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    mapper.Handle(e);
  };
  Bindings b;
  ASSERT_EQ(b.BindKey(inputs::Throttle, 0, SDL_SCANCODE_I), "");
  Input::SetBindings(b);
  key(SDL_SCANCODE_W, true);
  EXPECT_FALSE(Input::Held(inputs::Throttle)) << "W no longer accelerates";
  key(SDL_SCANCODE_W, false);
  key(SDL_SCANCODE_I, true);
  EXPECT_TRUE(Input::Held(inputs::Throttle));
  key(SDL_SCANCODE_I, false);
  EXPECT_FALSE(Input::Held(inputs::Throttle));
  // Enter with Alt held is the fullscreen switch, not a press of the focused control.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_RETURN;
  e.key.keysym.mod = KMOD_LALT;
  mapper.Handle(e);
  EXPECT_FALSE(Input::Held(inputs::Submit));
  Input::SetBindings(Bindings());
  Input::ClearSource("keyboard");
}

// Input belongs to its engine: what one run held, touched and bound is gone in the next.
TEST(Input, ANewEngineStartsWithNothingHeldAndTheDefaultBindings) {
  {
    Engine first;
    Bindings b;
    ASSERT_EQ(b.BindKey(inputs::Throttle, 0, SDL_SCANCODE_I), "");
    Input::SetBindings(b);
    Input::SetHeld("script", inputs::Boost, true);
    Input::SetAxis("gamepad", inputs::SteerAxis, 1.f);
    Input::SetTouches({Touch{7, {10.f, 10.f}}});
    Input::SetFocus(false);
    Input::NoteGamepadUnplugged();
  }
  Engine second;
  EXPECT_EQ(Input::bindings(), Bindings());
  EXPECT_FALSE(Input::Held(inputs::Boost));
  EXPECT_EQ(Input::Axis(inputs::SteerAxis), 0.f);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::hasFocus());
  EXPECT_EQ(Input::gamepadsUnplugged(), 0);
}

}  // namespace
}  // namespace sc
