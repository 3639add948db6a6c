// Headed run of the real binary on a profile with full fill: the consent form, the banner while
// driving, the rectangle on pause, the interstitial at the switch to the menu, and (a second
// run) the ad inspector. The pictures stay in the working folder (ads_*.png) to look at.
#include "testkit/process.h"
#include "testkit/picture.h"
#include "testkit/xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testkit::Spawn;
using testkit::WaitFor;

using testkit::Rgb;

using testkit::Picture;

int Orange(const Picture& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  img.Each(x0, y0, x1, y1, [&](Rgb c) { n += std::abs(c.r - 255) < 14 && std::abs(c.g - 138) < 14 && c.b < 14; });
  return n;
}

TEST(AdsHeaded, ConsentBannersInterstitialAndInspectorAreDrawnOverTheGame) {
  testkit::Xvfb x;
  if (!x.ok()) GTEST_SKIP() << "no X server: " << x.whyNot();
  fs::path src = fs::path(SC_CONTENT_DIR).parent_path();
  fs::path data = fs::temp_directory_path() / ("sc-ads-headed-" + std::to_string(::getpid()));
  fs::remove_all(data);
  std::vector<std::string> env = x.Environment();
  env.push_back("SDL_AUDIODRIVER=dummy");
  std::string bin = SC_STUNTCAR_BIN, profile = (src / "tests/ads/headed.json").string();
  pid_t game = Spawn({bin, "--data-dir", data.string(), "--mission", "1", "--levels-dir", (src / "tests/levels").string(),
                      "--ad-network", profile, "--script", (src / "tests/ads/headed_ads.txt").string()},
                     env);
  ASSERT_GT(game, 0);
  ASSERT_EQ(WaitFor(game, 240s), 0) << "stuntcar failed; its log is in " << data;
  game = Spawn({bin, "--data-dir", data.string(), "--scene", "adtest", "--ad-network", profile, "--script",
                (src / "tests/ads/headed_ad_units.txt").string()},
               env);
  ASSERT_GT(game, 0);
  ASSERT_EQ(WaitFor(game, 120s), 0) << "stuntcar failed; its log is in " << data;

  // Each ad's call to action is the primary orange, where its format puts it.
  Picture banner("ads_banner.png"), pause("ads_pause.png"), inters("ads_interstitial.png");
  ASSERT_TRUE(banner.data && pause.data && inters.data);
  EXPECT_GT(Orange(banner, 900, 640, 1280, 720), 4000);     // the bottom banner, right end
  EXPECT_GT(Orange(pause, 0, 170, 300, 250), 3000);         // the rectangle, top left
  EXPECT_GT(Orange(inters, 480, 540, 800, 640), 10000);     // the full-screen card
  EXPECT_TRUE(fs::exists("ads_consent.png"));
  EXPECT_TRUE(fs::exists("ads_inspector.png"));
  fs::remove_all(data);
}

}  // namespace
}  // namespace sc
