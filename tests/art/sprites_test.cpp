/*
 * Checks the drawn sprites by their pixels, and the PNG writer by reading its file back.
 * DocumentedSize, InkBounds and DominantColour reduce a name or an image to a few numbers, which
 * the tests compare with limits or exact values. The images come from sprites::Get by name, except
 * in the car tests, which also have CarPicture draw into an image of their own. A new sprite needs
 * its size in DocumentedSize, and a new icon its name in kIcons, or the first test fails.
 */
#include "platform/raster/sprites.h"

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "art/sprite_art.h"
#include "art/theme.h"
#include "platform/raster/palette.h"
#include "platform/render/components.h"
#include "platform/vehicle/car_template.h"
#include "testkit/testkit.h"

namespace sc {
namespace {

// The icons share a 128 by 128 canvas and one set of rules for margin, centring and reach. A name
// listed here must also be in sprites::Names().
const std::set<std::string> kIcons = {
    "play", "pause", "chevron_left", "chevron_right", "back", "gear", "shield", "cart", "coin",
    "star", "star_light", "star_empty", "lock", "cross", "restart", "home", "video", "check", "steering_wheel",
    "pedal_gas", "pedal_brake", "arrow_left", "arrow_right", "joystick_base", "joystick_knob", "trophy", "gamepad"};

struct Size {
  int width, height;
  friend bool operator==(const Size&, const Size&) = default;
};

// The sizes the header documents, by family.
Size DocumentedSize(const std::string& name) {
  // Exact icon names are looked up before the prefixes. The prefix level_button also takes in
  // level_button_locked.
  if (kIcons.count(name)) return {128, 128};
  if (name.starts_with("countdown_")) return {256, 256};
  if (name.starts_with("car_card_")) return {480, 300};
  if (name.starts_with("level_button")) return {192, 192};
  if (name == "panel" || name == "circle") return {128, 128};
  if (name == "panel_shadow" || name == "ring" || name == "vignette") return {256, 256};
  if (name == "button_pill") return {256, 132};
  if (name == "speed_lines") return {512, 512};
  if (name == "white") return {4, 4};
  // No image has this size, so a name without an entry fails the comparison instead of passing
  // unnoticed.
  return {-1, -1};
}

// Starts inside out, so the first inked pixel sets all four bounds. For an image without ink it
// stays that way, and the centring check on icons then fails.
struct Box {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // inclusive ink bounds
};

Box InkBounds(const Image& image) {
  Box b;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The faintest trace of alpha counts as ink, so soft edges are part of the bounds.
      if (image.Alpha(x, y) == 0) continue;
      b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

TEST(Sprites, EveryNameMakesItsDocumentedSizeWithVisiblePixels) {
  auto names = sprites::Names();
  // A set drops repeats, so the two sizes differ if a name is listed twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "duplicate names";
  for (std::string want : {"panel", "button_pill", "circle", "ring", "white", "vignette", "speed_lines", "level_button",
                                  "level_button_locked", "countdown_0", "countdown_3", "car_card_0", "car_card_3"})
    EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
  for (const std::string& icon : kIcons) EXPECT_NE(std::find(names.begin(), names.end(), icon), names.end()) << icon;

  for (const std::string& name : names) {
    const Image& image = sprites::Get(name);
    EXPECT_EQ((Size{image.width, image.height}), DocumentedSize(name)) << name;
    // Stops the test here on a mismatch, since the loop below relies on four bytes a pixel. It
    // starts at byte 3 to step through the alpha values.
    ASSERT_EQ(image.rgba.size(), static_cast<size_t>(image.width) * image.height * 4) << name;
    int strong = 0;
    for (size_t i = 3; i < image.rgba.size(); i += 4) strong += image.rgba[i] >= 128;
    EXPECT_GT(strong, 0) << name;
  }
}

TEST(Sprites, UnknownNamesAreEmptyAndGetKeepsOneCopy) {
  EXPECT_TRUE(sprites::Make("no_such_sprite").Empty());
  EXPECT_TRUE(sprites::Get("no_such_sprite").Empty());
  // Compares addresses: two calls must return the same stored image, not two equal ones.
  EXPECT_EQ(&sprites::Get("play"), &sprites::Get("play"));
  EXPECT_EQ(sprites::Make("gear").rgba, sprites::Get("gear").rgba);  // drawing is deterministic
}

TEST(Sprites, IconsAreWhiteCentredAndUnclipped) {
  for (const std::string& name : kIcons) {
    const Image& image = sprites::Get(name);
    // These two are exempt from the white rule but not from the checks on margin and place below.
    if (name != "coin" && name != "star") {
      for (size_t i = 0; i < image.rgba.size(); i += 4) {
        // Fully transparent pixels may hold any colour, as it doesn't show.
        if (image.rgba[i + 3] > 0) {
          ASSERT_TRUE(image.rgba[i] == 255 && image.rgba[i + 1] == 255 && image.rgba[i + 2] == 255) << name;
        }
      }
    }
    Box b = InkBounds(image);
    // The four clear margins, in pixels; 127 is the last row and column. Ink from 4 to 123 just
    // passes.
    EXPECT_GE(std::min({b.x0, b.y0, 127 - b.x1, 127 - b.y1}), 4) << name << " touches its edge";
    // 63.5 is the middle of columns 0 to 127. The 8 pixels of leeway allow for shapes that aren't
    // symmetrical.
    EXPECT_NEAR((b.x0 + b.x1) / 2.0, 63.5, 8) << name;
    EXPECT_NEAR((b.y0 + b.y1) / 2.0, 63.5, 8) << name;
    // Only the longer side has to reach 72, so narrow icons pass by their height.
    EXPECT_GE(std::max(b.x1 - b.x0, b.y1 - b.y0), 72) << name << " is too small for its canvas";
  }
}

TEST(Sprites, SlicedPiecesStretchOnlyUniformBands) {
  int sliced = 0;
  for (const std::string& name : sprites::Names()) {
    int inset = sprites::SliceInset(name);
    // Zero means the sprite isn't sliced, and it has no bands to check.
    if (inset == 0) continue;
    ++sliced;
    const Image& image = sprites::Get(name);
    // The two insets must leave a middle band at least one pixel wide, or there would be nothing
    // to stretch.
    ASSERT_LT(2 * inset, std::min(image.width, image.height)) << name;
    // Every row of the middle band matches its first row, and every column likewise.
    for (int y = inset; y < image.height - inset; ++y)
      for (int x = 0; x < image.width; ++x)
        ASSERT_TRUE(std::equal(image.Pixel(x, y), image.Pixel(x, y) + 4, image.Pixel(x, inset))) << name << " row " << y;
    for (int y = 0; y < image.height; ++y)
      for (int x = inset; x < image.width - inset; ++x)
        ASSERT_TRUE(std::equal(image.Pixel(x, y), image.Pixel(x, y) + 4, image.Pixel(inset, y))) << name << " column " << x;
  }
  // Without this count, the loop would pass even if SliceInset returned zero for every name.
  // Change it when a sliced sprite is added or removed.
  EXPECT_EQ(sliced, 3);
  EXPECT_EQ(sprites::SliceInset("play"), 0);
  EXPECT_EQ(sprites::SliceInset("no_such_sprite"), 0);
}

TEST(Sprites, ScreenEffectsLeaveTheCentreClear) {
  for (const char* name : {"vignette", "speed_lines"}) {
    const Image& image = sprites::Get(name);
    int cx = image.width / 2, cy = image.height / 2;
    // The middle third each way: for 512 pixels, rows 171 to 340. Alpha below 16 of 255 is
    // accepted as clear.
    for (int y = cy - image.height / 6; y < cy + image.height / 6; ++y)
      for (int x = cx - image.width / 6; x < cx + image.width / 6; ++x) ASSERT_LT(image.Alpha(x, y), 16) << name;
  }
}

// The mean of the most common colour among the opaque pixels, at 16 levels a channel.
glm::vec3 DominantColour(const Image& image) {
  std::map<int, std::pair<int, glm::vec3>> buckets;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.Pixel(x, y);
      if (p[3] < 255) continue;
      // The top four bits of each channel make the key, so close shades share a bucket: (255, 138,
      // 0) goes to 0xF80. The sum keeps the full values, so the mean is finer than the buckets.
      auto& [count, sum] = buckets[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | p[2] >> 4];
      ++count;
      sum += glm::vec3(p[0], p[1], p[2]) / 255.f;
    }
  auto most = std::max_element(buckets.begin(), buckets.end(),
                               [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
  return most == buckets.end() ? glm::vec3(0.f) : most->second.second / static_cast<float>(most->second.first);
}

TEST(Sprites, CarPicturesShowEachCarInItsOwnPaint) {
  // The order matters: the car at index i is the one expected on the sprite car_card_i.
  const std::vector<std::string> cars = {"car_0", "car_1", "car_2", "car_3", "car_4"};
  // Each paint as the showroom's light would show it on a face half turned to the sun.
  RenderSettings light = LoadTheme(kShowroomTheme).light;
  std::vector<glm::vec3> lit;
  for (const std::string& car : cars)
    lit.push_back(glm::vec3(VehicleTemplates::Load(car)->paint) * (light.ambientColor * 0.9f + light.sunColor * 0.5f));
  for (size_t i = 0; i < cars.size(); ++i) {
    Image picture(480, 300);
    sprites::art::CarPicture(picture, cars[i]);
    glm::vec3 dominant = DominantColour(picture);
    // By hue and saturation: the direction of the colour, not its brightness.
    auto apart = [&](size_t car) { return glm::dot(glm::normalize(dominant), glm::normalize(lit[car])); };
    size_t nearest = 0;
    for (size_t car = 1; car < cars.size(); ++car)
      if (apart(car) > apart(nearest)) nearest = car;
    // The picture has to be closer to its own paint than to those of the other four cars. No fixed
    // tolerance is used, so two cars with nearly the same paint would make this fail.
    EXPECT_EQ(nearest, i) << cars[i] << " shows (" << dominant.r << ", " << dominant.g << ", " << dominant.b << ")";
    EXPECT_EQ(sprites::Get("car_card_" + std::to_string(i)).Alpha(0, 0), 0) << "rounded corner";
  }
}

TEST(Sprites, CarPictureOfAnUnreadableCarIsEmpty) {
  Image picture(48, 30);
  sprites::art::CarPicture(picture, "no_such_car");
  // All 5,760 bytes must be zero, alpha included, so a car that can't be loaded leaves no partial
  // drawing.
  EXPECT_EQ(std::count(picture.rgba.begin(), picture.rgba.end(), 0), static_cast<long>(picture.rgba.size()));
}

TEST(Sprites, CountdownShowsWhiteOverItsOrangeOutline) {
  for (int i = 0; i <= 3; ++i) {
    const Image& image = sprites::Get("countdown_" + std::to_string(i));
    int white = 0, orange = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* p = image.Pixel(x, y);
        // Blended edge pixels are left out, so the exact colours below count only solid fill and
        // outline.
        if (p[3] != 255) continue;
        white += p[0] == 255 && p[1] == 255 && p[2] == 255;
        orange += p[0] == 255 && p[1] == 138 && p[2] == 0;
      }
    }
    EXPECT_GT(white, 2000) << i;
    EXPECT_GT(orange, 1000) << i;
    Box b = InkBounds(image);
    // A margin of two pixels on the 256 canvas; ink nearer the edge suggests the outline was cut
    // off.
    EXPECT_GE(std::min({b.x0, b.y0, 255 - b.x1, 255 - b.y1}), 2) << i << " is clipped";
  }
}

TEST(Png, RoundTripsThroughStbImage) {
  const Image& coin = sprites::Get("coin");
  testkit::TempDir tmp;
  auto path = tmp / "roundtrip.png";
  ASSERT_TRUE(WritePng(coin, path));
  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file holds, so the bytes compare
  // directly with rgba.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, coin.width);
  EXPECT_EQ(h, coin.height);
  EXPECT_TRUE(std::equal(coin.rgba.begin(), coin.rgba.end(), data));
  stbi_image_free(data);

  // A folder that doesn't exist and an image without pixels must both be reported by the return
  // value.
  EXPECT_FALSE(WritePng(coin, "/nonexistent-dir/x.png"));
  EXPECT_FALSE(WritePng(Image(), tmp / "empty.png"));
}

}  // namespace
}  // namespace sc
