#pragma once
// SDL events reach the renderer through the input system, which owns polling: it hands every
// event it polls to DispatchSdlEvent, and listeners here see them in registration order.
#include <SDL_events.h>

#include <functional>

namespace sc {

// Returns an id for RemoveSdlEventListener; a listener whose owner goes away must be removed.
int AddSdlEventListener(std::function<void(const SDL_Event&)> listener);
void RemoveSdlEventListener(int id);
void DispatchSdlEvent(const SDL_Event& event);

}  // namespace sc
