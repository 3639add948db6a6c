/*
 * Checks that sprite recipes are served exactly as long as the Registration returned for them
 * lives, which the inner braces control. The registry is shared state, so the log history is
 * cleared before a message is expected and an older line cannot satisfy the check.
 */
#include "platform/raster/sprites.h"

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/raster/shapes.h"

namespace sc {
namespace {

void Dot(Image& im) { Fill(im, Circle({8, 8}, 6), Hex("#FF8A00")); }
void Square(Image& im) { Fill(im, RoundRect({0, 0, 16, 16}, 0), Hex("#FFFFFF")); }

TEST(SpriteRegistry, ServesItsRecipesWhileItLivesAndNoLonger) {
  {
    // The numbers are width, height and slice inset, followed by the function that draws the
    // image.
    Registration set = sprites::Register({{"dot", 16, 16, 0, Dot}, {"box", 16, 8, 5, Square}});
    EXPECT_EQ(sprites::Names(), (std::vector<std::string>{"dot", "box"}));
    const Image& dot = sprites::Get("dot");
    EXPECT_EQ(dot.width, 16);
    EXPECT_GT(dot.Alpha(8, 8), 0);
    EXPECT_EQ(dot.Alpha(0, 0), 0);
    EXPECT_EQ(&sprites::Get("dot"), &dot) << "drawn once and kept";
    EXPECT_EQ(sprites::Make("dot").rgba, dot.rgba);
    EXPECT_EQ(sprites::Get("box").height, 8);
    EXPECT_EQ(sprites::SliceInset("box"), 5);
  }
  Log::ClearHistory();
  EXPECT_TRUE(sprites::Names().empty());
  EXPECT_TRUE(sprites::Get("dot").Empty());
  EXPECT_TRUE(sprites::Make("dot").Empty());
  EXPECT_EQ(sprites::SliceInset("box"), 0);
  EXPECT_TRUE(Log::HistoryContains("no sprite named 'dot'"));
}

TEST(SpriteRegistry, ASecondSetCannotTakeANameAndLeavesTheFirstsAlone) {
  Registration first = sprites::Register({{"dot", 16, 16, 0, Dot}});
  Log::ClearHistory();
  {
    Registration second = sprites::Register({{"dot", 4, 4, 0, Square}, {"box", 16, 16, 0, Square}});
    EXPECT_TRUE(Log::HistoryContains("'dot' is registered already"));
    EXPECT_EQ(sprites::Names(), (std::vector<std::string>{"dot", "box"}));
    EXPECT_EQ(sprites::Get("dot").width, 16);
  }
  // Ending the second set removes only "box", which it did add. Its refused "dot" must not take
  // the first set's entry with it.
  EXPECT_EQ(sprites::Names(), std::vector<std::string>{"dot"});
  EXPECT_EQ(sprites::Get("dot").width, 16);
}

}  // namespace
}  // namespace sc
