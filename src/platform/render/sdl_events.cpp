/*
 * Keeps one list of SDL event listeners for the process and passes each dispatched event to them
 * in turn.
 */
#include "platform/render/sdl_events.h"

namespace sc {
namespace {

using Listener = std::function<void(const SDL_Event&)>;
Registry<Listener> listeners;

}  // namespace

Registration AddSdlEventListener(Listener listener) { return listeners.Add(std::move(listener)); }

void DispatchSdlEvent(const SDL_Event& event) {
  listeners.ForEach([&](const Listener& l) { l(event); });
}

}  // namespace sc
