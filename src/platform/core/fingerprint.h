#pragma once
// A fast 64-bit fingerprint of bytes (FNV-style, a word at a time): tells changed data from
// unchanged, such as a frame's content or a cached sound's samples. Not for security.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sc {

struct Fingerprint {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, size_t n) {
    auto* b = static_cast<const unsigned char*>(data);
    for (; n >= 8; n -= 8, b += 8) {
      uint64_t w;
      std::memcpy(&w, b, 8);
      h = (h ^ w) * 0x100000001b3ull;
      h ^= h >> 29;
    }
    for (; n > 0; --n) h = (h ^ *b++) * 0x100000001b3ull;
  }
  template <class T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
};

}  // namespace sc
