#pragma once
// Colour over a particle's life: colour keys and alpha keys, each list evaluated on its own
// (linear between keys, held before the first and after the last) and then combined.
#include <glm/glm.hpp>

#include <vector>

namespace sc {

struct ColorKey {
  glm::vec3 color{1.f};
  float time = 0.f;  // 0..1 of the particle's lifetime
};

struct AlphaKey {
  float alpha = 1.f;
  float time = 0.f;
};

class Gradient {
 public:
  static constexpr size_t kMaxKeys = 8;

  Gradient() = default;
  // Keys are sorted by time; more than kMaxKeys of either kind are dropped with an error logged.
  Gradient(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys);
  // One colour throughout, its alpha fading from `alpha0` at birth to `alpha1` at death.
  static Gradient Fade(glm::vec3 color, float alpha0 = 1.f, float alpha1 = 0.f);

  glm::vec4 Evaluate(float t) const;
  const std::vector<ColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<AlphaKey>& alphaKeys() const { return alphaKeys_; }

 private:
  std::vector<ColorKey> colorKeys_;  // empty: white
  std::vector<AlphaKey> alphaKeys_;  // empty: opaque
};

}  // namespace sc
