/*
 * Turns numbers and times into the texts the player sees. FormatN0 takes its separators from the
 * system locale once, at its first call, so a later change of locale has no effect; the time
 * formats don't use it.
 */
#include "state/number_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <locale>

namespace sc {
namespace {

// Each byte of sizes is the length of one group, counted from the right, and the last one repeats.
struct Grouping {
  std::string sep = ",";
  std::string sizes = "\3";
};

Grouping PlayerGrouping() {
  Grouping g;
  try {
    std::locale loc("");
    const auto& np = std::use_facet<std::numpunct<char>>(loc);
    std::string sizes = np.grouping();
    // An empty list, or a first size that is not positive or is CHAR_MAX, means no grouping, so
    // the English defaults stay.
    if (!sizes.empty() && sizes[0] > 0 && sizes[0] != CHAR_MAX) {
      g.sizes = sizes;
      g.sep = std::string(1, np.thousands_sep());
    }
  } catch (const std::exception&) {
    // An unknown locale name in the environment: keep English grouping.
  }
  return g;
}

}  // namespace

std::string FormatN0(long long value) {
  static const Grouping g = PlayerGrouping();
  bool negative = value < 0;
  // Negated as unsigned, because the lowest long long has no positive counterpart.
  unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(v);
  std::string out;
  size_t group = 0, count = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    out.insert(out.begin(), digits[i]);
    // With sizes 3 and 2, 12345678 becomes 1,23,45,678: the index stops at the last size. The test
    // i > 0 keeps 100 from becoming ",100".
    int size = g.sizes[std::min(group, g.sizes.size() - 1)];
    if (++count == static_cast<size_t>(size) && i > 0) {
      out.insert(0, g.sep);
      count = 0;
      ++group;
    }
  }
  return negative ? "-" + out : out;
}

std::string MinutesSeconds(float t) {
  int minutes = static_cast<int>(std::floor(t / 60.f));
  int seconds = static_cast<int>(std::floor(t - 60.f * minutes));
  return fmt::format("{}:{:02}", minutes, seconds);
}

std::string MinutesSecondsHundredths(float t) {
  // Cut down, not rounded, so a time never shows as longer than it was. 65.4 s gives 6540: 1
  // minute, 5 seconds, 40 hundredths. Negative times show as zero.
  long hundredths = std::lround(std::floor(std::max(0.f, t) * 100.f));
  return fmt::format("{}:{:02}.{:02}", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

}  // namespace sc
