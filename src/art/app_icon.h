#pragma once
// The game's icon (window, menu entry): the starter car drawn from its model on an orange tile.
#include "platform/raster/image.h"

namespace sc::art {

// Square, `size` pixels a side (16..512), drawn large and scaled down by area. Reads the car's
// template from the content.
Image AppIcon(int size);

}  // namespace sc::art
