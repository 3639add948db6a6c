/*
 * Evaluates gradients at chosen times and compares the colours with values worked out by hand.
 * Colour and alpha come from separate key lists, so the cases cover each list alone, both
 * together, neither, and one that is too long.
 */
#include "platform/particles/gradient.h"

#include "platform/log/log.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

void ExpectNear(glm::vec4 a, glm::vec4 b) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << "channel " << i;
}

TEST(Gradient, ColourAndAlphaKeysAreEvaluatedApartThenCombined) {
  // Keys given out of order; colour and alpha keys at different times.
  Gradient g({{{0.f, 0.f, 1.f}, 1.f}, {{1.f, 0.f, 0.f}, 0.f}, {{0.f, 1.f, 0.f}, 0.5f}},
             {{0.f, 1.f}, {1.f, 0.2f}});  // alpha 1 until 0.2, then down to 0 at 1
  struct Case {
    float t;
    glm::vec4 expected;
  };
  for (Case c : {Case{-1.f, {1, 0, 0, 1}}, Case{0.f, {1, 0, 0, 1}}, Case{0.1f, {0.8f, 0.2f, 0, 1}},
                 Case{0.2f, {0.6f, 0.4f, 0, 1}}, Case{0.5f, {0, 1, 0, 0.625f}}, Case{0.6f, {0, 0.8f, 0.2f, 0.5f}},
                 Case{1.f, {0, 0, 1, 0}}, Case{2.f, {0, 0, 1, 0}}}) {
    SCOPED_TRACE(c.t);
    // At 0.1 the colour is a fifth of the way from red at 0 to green at 0.5. At 0.6 alpha is 1 -
    // 0.4 / 0.8 = 0.5. Times outside 0 to 1 take the end keys.
    ExpectNear(g.Evaluate(c.t), c.expected);
  }
}

TEST(Gradient, EmptyListsAreWhiteAndOpaqueAndFadeIsTheGarageSpark) {
  ExpectNear(Gradient().Evaluate(0.3f), {1, 1, 1, 1});
  Gradient fade = Gradient::Fade({1.f, 0.9f, 0.f});
  ExpectNear(fade.Evaluate(0.f), {1.f, 0.9f, 0.f, 1.f});
  ExpectNear(fade.Evaluate(0.25f), {1.f, 0.9f, 0.f, 0.75f});
  ExpectNear(fade.Evaluate(1.f), {1.f, 0.9f, 0.f, 0.f});
}

TEST(Gradient, AtMostEightKeysOfEachKind) {
  Log::ClearHistory();
  std::vector<AlphaKey> alphas;
  for (int i = 0; i < 10; ++i) alphas.push_back({i / 9.f, i / 9.f});
  Gradient g({}, alphas);
  EXPECT_EQ(g.alphaKeys().size(), Gradient::kMaxKeys);
  EXPECT_TRUE(Log::HistoryContains("only the first 8"));
  // The eighth key is 7/9 at time 7/9, and its value holds from there on.
  EXPECT_NEAR(g.Evaluate(1.f).a, 7.f / 9.f, 1e-6f);
}

}  // namespace
}  // namespace sc
