#include "platform/raster/sprites.h"

#include "platform/log/log.h"

namespace sc::sprites {
namespace {

// The live sets' entries; each set adds its own on construction and takes them out when destroyed.
std::vector<SpriteSet::Entry*>& Registered() {
  static std::vector<SpriteSet::Entry*> entries;
  return entries;
}

SpriteSet::Entry* Find(std::string_view name) {
  for (SpriteSet::Entry* e : Registered())
    if (e->recipe.name == name) return e;
  return nullptr;
}

Image Draw(const Recipe& recipe) {
  Image image(recipe.width, recipe.height);
  recipe.draw(image);
  BleedColour(image);
  return image;
}

}  // namespace

SpriteSet::SpriteSet(std::vector<Recipe> recipes) {
  entries_.reserve(recipes.size());
  for (Recipe& r : recipes) entries_.push_back({std::move(r), std::nullopt});
  for (Entry& e : entries_) {
    if (Find(e.recipe.name)) {
      Log::Error("sprites: '{}' is registered already; the first one stays", e.recipe.name);
      continue;
    }
    Registered().push_back(&e);
  }
}

SpriteSet::~SpriteSet() {
  for (Entry& e : entries_) std::erase(Registered(), &e);
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const SpriteSet::Entry* e : Registered()) names.push_back(e->recipe.name);
  return names;
}

Image Make(std::string_view name) {
  const SpriteSet::Entry* e = Find(name);
  if (!e) {
    Log::Error("sprites: no sprite named '{}'", name);
    return {};
  }
  return Draw(e->recipe);
}

const Image& Get(std::string_view name) {
  static const Image kNone;
  SpriteSet::Entry* e = Find(name);
  if (!e) {
    Log::Error("sprites: no sprite named '{}'", name);
    return kNone;
  }
  if (!e->drawn) e->drawn = Draw(e->recipe);
  return *e->drawn;
}

int SliceInset(std::string_view name) {
  const SpriteSet::Entry* e = Find(name);
  return e ? e->recipe.sliceInset : 0;
}

}  // namespace sc::sprites
