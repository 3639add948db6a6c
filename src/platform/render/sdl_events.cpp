#include "platform/render/sdl_events.h"

#include <utility>
#include <vector>

namespace sc {
namespace {

struct Listener {
  int id;
  std::function<void(const SDL_Event&)> call;
};

std::vector<Listener>& Listeners() {
  static std::vector<Listener> listeners;
  return listeners;
}

int nextId = 1;

}  // namespace

int AddSdlEventListener(std::function<void(const SDL_Event&)> listener) {
  Listeners().push_back({nextId, std::move(listener)});
  return nextId++;
}

void RemoveSdlEventListener(int id) {
  std::erase_if(Listeners(), [id](const Listener& l) { return l.id == id; });
}

void DispatchSdlEvent(const SDL_Event& event) {
  // A copy, so a listener may add or remove listeners while it runs.
  std::vector<Listener> now = Listeners();
  for (const Listener& l : now) l.call(event);
}

}  // namespace sc
