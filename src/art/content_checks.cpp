/*
 * Validates fields of parsed JSON content and turns colours into floats, reporting each bad field
 * through ContentReader::Fail.
 */
#include "art/content_checks.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace sc {

bool OneOf(std::string_view value, const std::vector<std::string_view>& names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

std::string Listed(const std::vector<std::string_view>& names) {
  std::string out;
  for (auto n : names) out += fmt::format("{}\"{}\"", out.empty() ? "" : ", ", n);
  return out;
}

void OnlyKeys(const ContentReader& r, const std::vector<std::string_view>& keys) {
  if (!r.Json().is_object()) r.Fail("expected an object");
  for (const auto& [key, value] : r.Json().items())
    if (!OneOf(key, keys)) r.Fail(key, fmt::format("unknown field (known: {})", Listed(keys)));
}

// 0xFF8000 gives about (1, 0.5, 0, 1); bits above the low 24 are masked off.
glm::vec4 Hex(unsigned rgb) {
  return {((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f, 1.f};
}

glm::vec4 ReadColour(const ContentReader& r, std::string_view key) {
  std::string text = r.String(key);
  // The whole shape is checked before std::stoul, which by itself would take a sign or leading
  // spaces and stop quietly at the first non-hex character. The unsigned char parameter keeps
  // std::isxdigit defined for bytes above 127.
  bool ok = text.size() == 7 && text[0] == '#' &&
            std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return std::isxdigit(c); });
  if (!ok) r.Fail(key, fmt::format("expected \"#RRGGBB\", found \"{}\"", text));
  return Hex(static_cast<unsigned>(std::stoul(text.substr(1), nullptr, 16)));
}

}  // namespace sc
