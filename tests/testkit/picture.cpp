/*
 * Decodes an image to 3-byte RGB, whatever its own channel count, and reduces it to numbers by
 * running a lambda over its pixels with Each.
 */
#include "testkit/picture.h"

#include <stb_image.h>

#include <cstdlib>
#include <set>

namespace sc::testkit {

Picture::Picture(const std::filesystem::path& path) : data(nullptr, stbi_image_free) {
  data.reset(stbi_load(path.string().c_str(), &w, &h, nullptr, 3));
}

int Picture::Orange() const {
  int n = 0;
  Each(0, 0, w, h, [&](Rgb c) { n += std::abs(c.r - 255) < 16 && std::abs(c.g - 138) < 16 && c.b < 24; });
  return n;
}

size_t Picture::Colours() const {
  std::set<int> keys;
  // Dropping the low 4 bits merges near shades: 128 to 143 all become 8.
  Each(0, 0, w, h, [&](Rgb c) { keys.insert((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)); });
  return keys.size();
}

}  // namespace sc::testkit
