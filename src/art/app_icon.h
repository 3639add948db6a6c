#pragma once
// The game's icon (window, menu entry): the first car's store card on an orange tile.
#include "platform/raster/image.h"

namespace sc::art {

// Square, `size` pixels a side (16..512), drawn large and scaled down by area. Needs a GameArt alive.
Image AppIcon(int size);

}  // namespace sc::art
