/*
 * Keeps one shared list of recipes and draws pictures from it on demand. Register appends entries
 * marked with a set number; Get draws an entry once and stores the image inside it, while Make
 * draws afresh at each call and stores nothing. Ending the Registration removes its entries
 * together with their stored images, so a reference from Get must not be used after that.
 */
#include "platform/raster/sprites.h"

#include <list>
#include <optional>

#include "platform/log/log.h"

namespace sc::sprites {
namespace {

struct Entry {
  int set;  // the Register call that added it
  Recipe recipe;
  std::optional<Image> drawn;
};

// A list, so a kept picture stays where it is while other entries come and go.
std::list<Entry>& Registered() {
  static std::list<Entry> entries;
  return entries;
}

Entry* Find(std::string_view name) {
  for (Entry& e : Registered())
    if (e.recipe.name == name) return &e;
  return nullptr;
}

Image Draw(const Recipe& recipe) {
  Image image(recipe.width, recipe.height);
  recipe.draw(image);
  BleedColour(image);
  return image;
}

}  // namespace

Registration Register(std::vector<Recipe> recipes) {
  static int lastSet = 0;
  int set = ++lastSet;
  for (Recipe& r : recipes) {
    // Recipes go into the list one by one, so this also catches a name repeated within the same
    // call.
    if (Find(r.name)) {
      Log::Error("sprites: '{}' is registered already; the first one stays", r.name);
      continue;
    }
    Registered().push_back({set, std::move(r), std::nullopt});
  }
  // Removal goes by set number, not by name: a name refused here still belongs to the set that
  // registered it first and must stay.
  return Registration([set] { Registered().remove_if([set](const Entry& e) { return e.set == set; }); });
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const Entry& e : Registered()) names.push_back(e.recipe.name);
  return names;
}

Image Make(std::string_view name) {
  const Entry* e = Find(name);
  if (!e) {
    Log::Error("sprites: no sprite named '{}'", name);
    return {};
  }
  return Draw(e->recipe);
}

const Image& Get(std::string_view name) {
  static const Image kNone;
  Entry* e = Find(name);
  if (!e) {
    Log::Error("sprites: no sprite named '{}'", name);
    return kNone;
  }
  if (!e->drawn) e->drawn = Draw(e->recipe);
  return *e->drawn;
}

int SliceInset(std::string_view name) {
  const Entry* e = Find(name);
  return e ? e->recipe.sliceInset : 0;
}

}  // namespace sc::sprites
