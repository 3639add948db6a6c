#pragma once
// SDL events reach the renderer through the input system, which owns polling: it hands every
// event it polls to DispatchSdlEvent, and listeners here see them in registration order.
#include "platform/core/registration.h"

#include <SDL_events.h>

#include <functional>

namespace sc {

// The listener hears events while the Registration lives: keep it as a member of its owner.
Registration AddSdlEventListener(std::function<void(const SDL_Event&)> listener);
void DispatchSdlEvent(const SDL_Event& event);

}  // namespace sc
