#pragma once
#include <string>

namespace sc {
// Whole number with the player's thousands separators ("n0"). Where the locale is C/POSIX
// or groups nothing, English grouping: the game's texts are English, so 1000 shows as "1,000".
std::string FormatN0(long long value);
// "{0:0}:{1:00}" of whole minutes and seconds: 125 s shows as "2:05".
std::string MinutesSeconds(float t);
// The same with hundredths: "1:05.40".
std::string MinutesSecondsHundredths(float t);
}  // namespace sc
