#include "platform/render/sdl_events.h"

#include <gtest/gtest.h>

#include <string>

namespace sc {
namespace {

TEST(SdlEvents, ListenersHearEventsInOrderWhileTheirRegistrationLasts) {
  std::string heard;
  Registration a = AddSdlEventListener([&](const SDL_Event& e) { heard.append("a").append(std::to_string(e.type)); });
  Registration b;
  // A listener may end itself while the event is being handed out.
  b = AddSdlEventListener([&](const SDL_Event&) {
    heard += "b";
    b.Reset();
  });
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  DispatchSdlEvent(event);
  DispatchSdlEvent(event);
  {
    Registration gone = std::move(a);
  }
  DispatchSdlEvent(event);
  const std::string key = std::to_string(SDL_KEYDOWN);
  EXPECT_EQ(heard, "a" + key + "b" + "a" + key);
}

}  // namespace
}  // namespace sc
