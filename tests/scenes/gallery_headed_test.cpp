// Headed smoke test of the real binary: the gallery scene under an Xvfb of our own with Mesa's
// software GL, checked through the screenshot it writes (gallery_headed.png in the working
// folder, to look at). Tolerant facts only, no reference picture. Skipped where no X server
// can be started.
#include "testkit/process.h"
#include "testkit/picture.h"
#include "testkit/xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace sc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testkit::Rgb;

// The colour at 4 bits a channel.
int Key(Rgb c) { return (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4); }

using testkit::Picture;

TEST(GalleryHeaded, TheBinaryDrawsWidgetsWorldAndEffects) {
  testkit::Xvfb x;
  if (!x.ok()) GTEST_SKIP() << "no X server: " << x.whyNot();

  fs::path shot = fs::current_path() / "gallery_headed.png";
  fs::path data = fs::temp_directory_path() / ("sc-gallery-headed-" + std::to_string(::getpid()));
  fs::remove(shot);
  std::vector<std::string> env = x.Environment();
  env.push_back("SDL_AUDIODRIVER=dummy");
  pid_t game = testkit::Spawn({SC_STUNTCAR_BIN, "--scene", "gallery", "--frames", "30", "--screenshot", shot.string(),
                      "--data-dir", data.string()},
                     env);
  ASSERT_GT(game, 0);
  ASSERT_EQ(testkit::WaitFor(game, 120s), 0) << "stuntcar failed; its log is in " << data;
  Picture img(shot);
  ASSERT_TRUE(img.data) << shot;
  ASSERT_EQ(img.w, 1280);
  ASSERT_EQ(img.h, 720);

  // Not blank: a real frame has many colours.
  std::set<int> colours;
  img.Each(0, 0, img.w, img.h, [&](Rgb c) { colours.insert(Key(c)); });
  EXPECT_GT(colours.size(), 200u);

  // The primary orange (#FF8A00) fills the Play and resume buttons in the widgets column.
  int orange = 0;
  img.Each(28, 220, 500, 380, [&](Rgb c) { orange += std::abs(c.r - 255) < 14 && std::abs(c.g - 138) < 14 && c.b < 14; });
  EXPECT_GT(orange, 5000);

  // Sky above the world, clear of the panels and the fireworks: blue, lighter than the panels.
  float r = 0, g = 0, b = 0, n = 0;
  img.Each(530, 16, 600, 80, [&](Rgb c) { r += c.r, g += c.g, b += c.b, ++n; });
  r /= n, g /= n, b /= n;
  EXPECT_GT(b, 150.f);
  EXPECT_GT(b, r + 40.f);
  EXPECT_GE(b, g);

  // Fire above the crate and fireworks in the sky, where no mesh is: the sky and ground alone
  // come to some 16 colours of 4 bits a channel, the effects bring many more.
  std::map<int, int> pixels;
  auto count = [&](Rgb c) { ++pixels[Key(c)]; };
  img.Each(690, 250, 775, 322, count);  // fire
  img.Each(630, 60, 800, 180, count);   // fireworks
  int distinct = static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [](auto& kv) { return kv.second >= 5; }));
  EXPECT_GE(distinct, 40);
}

}  // namespace
}  // namespace sc
