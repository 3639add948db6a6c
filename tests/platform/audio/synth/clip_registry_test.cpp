/*
 * Checks the registry that maps clip names to the functions generating them. Register returns a
 * handle, and its names exist only while that handle lives, so the tests open inner scopes and
 * look before and after they close. Whole name lists are compared, so no other clips may be
 * registered in the same test program.
 */
#include <gtest/gtest.h>

#include "platform/audio/synth/synth.h"
#include "platform/log/log.h"

namespace sc::synth {
namespace {

PcmClip Click() {
  PcmClip c;
  c.name = "click";
  c.samples = {0.0f, 0.5f, 0.0f};
  return c;
}
PcmClip Song() {
  PcmClip c;
  c.name = "song";
  c.channels = 2;
  c.samples = {0.1f, -0.1f};
  return c;
}

TEST(ClipRegistry, RegistersWhileItLivesWithMusicListedApart) {
  {
    Registration set = Register({{"click", Click}, {"song", Song, true}});
    EXPECT_EQ(ClipNames(), (std::vector<std::string>{"click", "song"}));
    EXPECT_EQ(MusicClipNames(), std::vector<std::string>{"song"});
    EXPECT_TRUE(HasClip("song"));
    EXPECT_EQ(Generate("click").samples, Click().samples);
  }
  Log::ClearHistory();
  EXPECT_TRUE(ClipNames().empty());
  EXPECT_FALSE(HasClip("click"));
  // An unknown name still yields a clip carrying that name, but with no samples, and the miss is
  // logged.
  PcmClip gone = Generate("click");
  EXPECT_EQ(gone.name, "click");
  EXPECT_TRUE(gone.samples.empty());
  EXPECT_TRUE(Log::HistoryContains("no clip named 'click'"));
}

TEST(ClipRegistry, ASecondSetCannotTakeAName) {
  Registration first = Register({{"click", Click}});
  Log::ClearHistory();
  {
    Registration second = Register({{"click", Song}, {"song", Song, true}});
    EXPECT_TRUE(Log::HistoryContains("'click' is registered already"));
    // The channel count tells the two generators apart: Click leaves it at 1 and Song sets 2, so 1
    // means the first set kept the name.
    EXPECT_EQ(Generate("click").channels, 1);
  }
  EXPECT_EQ(ClipNames(), std::vector<std::string>{"click"});
  EXPECT_TRUE(HasClip("click")) << "the refused duplicate took nothing with it";
}

}  // namespace
}  // namespace sc::synth
