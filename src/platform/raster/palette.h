#pragma once
// The game's colours, named by their role in the look-and-feel guide.
#include "platform/raster/image.h"

namespace sc::palette {

inline constexpr Colour Backdrop = Hex("#101828");  // full-screen panels show it at 92 %
inline constexpr Colour Panel = Hex("#1D2939");
inline constexpr Colour PanelBorder = Hex("#344054");
inline constexpr Colour Primary = Hex("#FF8A00");
inline constexpr Colour PrimaryPressed = Hex("#E07000");
inline constexpr Colour Disabled = Hex("#667085");
inline constexpr Colour Secondary = Hex("#344054");
inline constexpr Colour SecondaryText = Hex("#F2F4F7");
inline constexpr Colour Reward = Hex("#FDB022");
inline constexpr Colour Success = Hex("#32D583");
inline constexpr Colour Danger = Hex("#F04438");
inline constexpr Colour Text = Hex("#F9FAFB");
inline constexpr Colour TextSecondary = Hex("#98A2B3");
inline constexpr Colour White = Hex("#FFFFFF");

// Shades of the same families for depth in generated art.
inline constexpr Colour RewardDark = Hex("#DC6803");
inline constexpr Colour RewardLight = Hex("#FEC84B");
inline constexpr Colour SuccessDark = Hex("#039855");
inline constexpr Colour Ink = Hex("#0C111D");  // tyres, deepest shadows
inline constexpr Colour Grey200 = Hex("#EAECF0");
inline constexpr Colour Grey300 = Hex("#D0D5DD");
inline constexpr Colour Grey600 = Hex("#475467");

}  // namespace sc::palette
