#pragma once
// Named sprites: the game registers recipes (a size, a 9-slice inset and a drawing function) and
// everything else asks for pictures by name. The UI kit draws "panel", "panel_shadow" and
// "button_pill" and the touch controls their icons, so the game registers those names too.
//
//   Registration mine = sprites::Register({{"dot", 16, 16, 0, [](Image& im) { Fill(im, Circle({8, 8}, 6), White); }}});
//   const Image& dot = sprites::Get("dot");   // drawn once, kept while `mine` lives
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/registration.h"
#include "platform/raster/image.h"

namespace sc::sprites {

struct Recipe {
  std::string name;
  int width = 0, height = 0;
  // 9-slice inset in image pixels, equal on all four sides: the corners keep their size and
  // the middle bands stretch. 0 for sprites that are not sliced.
  int sliceInset = 0;
  std::function<void(Image&)> draw;  // into a transparent canvas of width × height
};

// Registers the recipes for as long as the Registration lives; their pictures are drawn on first
// use and kept until then. A name that is already registered is refused with an error logged:
// the first stays. Main thread only.
Registration Register(std::vector<Recipe> recipes);

// Every registered name, in the order registered.
std::vector<std::string> Names();
// A freshly drawn sprite; empty, with an error logged, for an unknown name.
Image Make(std::string_view name);
// The sprite drawn on first use and kept while it is registered; empty, logged, for an unknown name.
const Image& Get(std::string_view name);
// The recipe's 9-slice inset; 0 for an unknown name.
int SliceInset(std::string_view name);

}  // namespace sc::sprites
