#pragma once
// Checks the level and theme files share, so both fail the same way: the file, the field and what
// was expected (see ContentReader).
#include "platform/resources/content_reader.h"

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace sc {

bool OneOf(std::string_view value, const std::vector<std::string_view>& names);
// "\"a\", \"b\"": the known names an error lists.
std::string Listed(const std::vector<std::string_view>& names);
// Fails on a field not in `keys`: a misspelt field would otherwise be dropped in silence and its
// default used.
void OnlyKeys(const ContentReader& r, const std::vector<std::string_view>& keys);

glm::vec4 Hex(unsigned rgb);  // 0xRRGGBB, opaque
// A "#RRGGBB" field.
glm::vec4 ReadColour(const ContentReader& r, std::string_view key);

}  // namespace sc
