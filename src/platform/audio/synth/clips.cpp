// The registered clip recipes, by name.
#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/audio/synth/synth.h"
#include "platform/log/log.h"

namespace sc::synth {
namespace {

// The registered recipes in registration order, each with the Register call that added it.
// Guarded: the mixer makes clips on a worker thread.
struct Registry {
  std::mutex mutex;
  std::vector<std::pair<int, ClipRecipe>> recipes;
  int lastSet = 0;

  const ClipRecipe* Find(std::string_view name) const {
    for (const auto& [set, r] : recipes)
      if (r.name == name) return &r;
    return nullptr;
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

Registration Register(std::vector<ClipRecipe> recipes) {
  Registry& reg = TheRegistry();
  std::lock_guard lock(reg.mutex);
  int set = ++reg.lastSet;
  for (ClipRecipe& r : recipes) {
    if (reg.Find(r.name)) {
      Log::Error("synth: clip '{}' is registered already; the first one stays", r.name);
      continue;
    }
    reg.recipes.emplace_back(set, std::move(r));
  }
  return Registration([set] {
    Registry& reg = TheRegistry();
    std::lock_guard lock(reg.mutex);
    std::erase_if(reg.recipes, [set](const auto& entry) { return entry.first == set; });
  });
}

std::vector<std::string> ClipNames() {
  Registry& reg = TheRegistry();
  std::lock_guard lock(reg.mutex);
  std::vector<std::string> names;
  for (const auto& [set, r] : reg.recipes) names.push_back(r.name);
  return names;
}

std::vector<std::string> MusicClipNames() {
  Registry& reg = TheRegistry();
  std::lock_guard lock(reg.mutex);
  std::vector<std::string> names;
  for (const auto& [set, r] : reg.recipes)
    if (r.music) names.push_back(r.name);
  return names;
}

bool HasClip(std::string_view name) {
  Registry& reg = TheRegistry();
  std::lock_guard lock(reg.mutex);
  return reg.Find(name) != nullptr;
}

PcmClip Generate(std::string_view name) {
  PcmClip (*make)() = nullptr;
  {
    Registry& reg = TheRegistry();
    std::lock_guard lock(reg.mutex);
    if (const ClipRecipe* r = reg.Find(name)) make = r->make;
  }
  if (make) return make();  // outside the lock: a music track takes tens of ms
  Log::Error("synth: no clip named '{}'", name);
  PcmClip empty;
  empty.name = std::string(name);
  return empty;
}

}  // namespace sc::synth
