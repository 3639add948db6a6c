#pragma once
#include <string>

namespace sc {
// Whole number with the player's thousands separators ("n0"). Where the locale is C/POSIX
// or groups nothing, English grouping: the game's texts are English, so 1000 shows as "1,000".
std::string FormatN0(long long value);
}  // namespace sc
