#include "platform/render/sdl_events.h"

#include <gtest/gtest.h>

#include <string>

namespace sc {
namespace {

TEST(SdlEvents, ListenersHearEventsInOrderUntilRemoved) {
  std::string heard;
  int a = AddSdlEventListener([&](const SDL_Event& e) { heard.append("a").append(std::to_string(e.type)); });
  int b = 0;
  // A listener may remove itself while the event is being handed out.
  b = AddSdlEventListener([&](const SDL_Event& e) {
    heard += "b";
    RemoveSdlEventListener(b);
  });
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  DispatchSdlEvent(event);
  DispatchSdlEvent(event);
  RemoveSdlEventListener(a);
  DispatchSdlEvent(event);
  const std::string key = std::to_string(SDL_KEYDOWN);
  EXPECT_EQ(heard, "a" + key + "b" + "a" + key);
}

}  // namespace
}  // namespace sc
