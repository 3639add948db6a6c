#pragma once
// A screenshot read back for headed tests, checked for tolerant facts only.
#include <cstddef>
#include <filesystem>
#include <memory>

namespace sc::testkit {

struct Rgb {
  int r, g, b;
};

struct Picture {
  int w = 0, h = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data;  // RGB, null when the file didn't load
  explicit Picture(const std::filesystem::path& path);

  Rgb At(int x, int y) const {
    const unsigned char* p = data.get() + (static_cast<size_t>(y) * w + x) * 3;
    return {p[0], p[1], p[2]};
  }
  template <class F> void Each(int x0, int y0, int x1, int y1, F f) const {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) f(At(x, y));
  }
  // Pixels near the primary orange (#FF8A00).
  int Orange() const;
  // Colours at 4 bits a channel.
  size_t Colours() const;
};

}  // namespace sc::testkit
