#pragma once
// Body colours of the cars, by catalogue index: the car cards and the effects that take a
// car's colour use these.
#include "platform/raster/image.h"

namespace sc::palette {

inline constexpr Colour CarBody[5] = {Hex("#E8412C"), Hex("#F2F4F7"), Hex("#FDB022"), Hex("#2E90FA"),
                                        Hex("#9E77ED")};

}  // namespace sc::palette
