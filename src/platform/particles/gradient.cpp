/*
 * Blends a colour and an alpha over time from two independent key lists. The constructor limits
 * and sorts each list, and Evaluate relies on that order when it samples them.
 */
#include "platform/particles/gradient.h"

#include "platform/log/log.h"

#include <algorithm>

namespace sc {

namespace {

template <class Key>
void Prepare(std::vector<Key>& keys, const char* kind) {
  // Cut before sorting, so the keys kept are the first ones given, not the earliest in time.
  if (keys.size() > Gradient::kMaxKeys) {
    Log::Error("Gradient: {} {} keys, only the first {} are kept", keys.size(), kind, Gradient::kMaxKeys);
    keys.resize(Gradient::kMaxKeys);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

template <class Key, class Value>
Value Sample(const std::vector<Key>& keys, float t, Value Key::*field, Value none) {
  if (keys.empty()) return none;
  if (t <= keys.front().time) return keys.front().*field;
  for (size_t i = 1; i < keys.size(); ++i) {
    const Key& b = keys[i];
    // Finds the first key at or after t. Between keys at 0.2 and 0.6, t = 0.3 gives f = 0.25.
    if (t > b.time) continue;
    const Key& a = keys[i - 1];
    float span = b.time - a.time;
    float f = span > 0.f ? (t - a.time) / span : 1.f;
    return a.*field + (b.*field - a.*field) * f;
  }
  return keys.back().*field;
}

}  // namespace

Gradient::Gradient(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys)
    : colorKeys_(std::move(colorKeys)), alphaKeys_(std::move(alphaKeys)) {
  Prepare(colorKeys_, "colour");
  Prepare(alphaKeys_, "alpha");
}

Gradient Gradient::Fade(glm::vec3 color, float alpha0, float alpha1) {
  return Gradient({{color, 0.f}, {color, 1.f}}, {{alpha0, 0.f}, {alpha1, 1.f}});
}

glm::vec4 Gradient::Evaluate(float t) const {
  // With no keys, colour falls back to white and alpha to 1.
  glm::vec3 rgb = Sample(colorKeys_, t, &ColorKey::color, glm::vec3(1.f));
  float a = Sample(alphaKeys_, t, &AlphaKey::alpha, 1.f);
  return {rgb, a};
}

}  // namespace sc
