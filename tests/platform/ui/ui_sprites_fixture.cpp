// The UI kit draws its panels, buttons and toggles with pictures a game registers under these
// names: plain white ones of the tests' own here, which the kit tints.
#include "platform/raster/shapes.h"
#include "platform/raster/sprites.h"

namespace {

using namespace sc;

constexpr Colour kWhite{1, 1, 1, 1};

void Panel(Image& image) { Fill(image, RoundRect({0, 0, 64, 64}, 12), kWhite); }
void PanelShadow(Image& image) { Fill(image, RoundRect({8, 8, 48, 48}, 12), Colour{0, 0, 0, 0.4f}); }
void Pill(Image& image) { Fill(image, RoundRect({0, 0, 64, 32}, 16), kWhite); }
void Check(Image& image) {
  const Vec2 tick[] = {{14, 34}, {26, 46}, {50, 20}};
  Fill(image, Stroke(tick, 8), kWhite);
}

const Registration kUiSprites = sprites::Register({{"panel", 64, 64, 16, Panel},
                                                   {"panel_shadow", 64, 64, 20, PanelShadow},
                                                   {"button_pill", 64, 32, 16, Pill},
                                                   {"check", 64, 64, 0, Check}});

}  // namespace
