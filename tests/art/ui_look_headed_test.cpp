// Headed check: a panel with every widget kind of the UI kit in the game's own pictures, drawn by
// the real renderer under Xvfb with Mesa's software GL and checked through its screenshot
// (ui_headed.png in the build folder). Skipped where no X server can be started.
#include "platform/device/device.h"
#include "platform/input/sdl_input.h"
#include "platform/render/render_system.h"
#include "platform/ui/event_system.h"
#include "platform/ui/canvas_overlay.h"
#include "platform/ui/widgets.h"
#include "testkit/testkit.h"
#include "testkit/headed_window.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <memory>
#include <string>

namespace sc::ui {
namespace {

struct Pixels {
  int w = 0, h = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data{nullptr, stbi_image_free};
  glm::vec3 At(int x, int y) const {
    x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
    const unsigned char* px = data.get() + (static_cast<size_t>(y) * w + x) * 3;
    return glm::vec3(px[0], px[1], px[2]) / 255.f;
  }
  glm::vec3 Around(glm::vec2 p, int r = 2) const {
    glm::vec3 sum(0.f);
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) sum += At(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
    return sum / static_cast<float>((2 * r + 1) * (2 * r + 1));
  }
  // Share of pixels in the window rect brighter than `luma`.
  float BrightShare(Rect r, float luma) const {
    int bright = 0, all = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x, ++all) {
        glm::vec3 c = At(x, y);
        if (0.299f * c.r + 0.587f * c.g + 0.114f * c.b > luma) ++bright;
      }
    return all ? static_cast<float>(bright) / static_cast<float>(all) : 0.f;
  }
};

void ExpectColour(glm::vec3 seen, glm::vec4 want, const char* what) {
  EXPECT_NEAR(seen.r, want.r, 0.04f) << what;
  EXPECT_NEAR(seen.g, want.g, 0.04f) << what;
  EXPECT_NEAR(seen.b, want.b, 0.04f) << what;
}


TEST(UiHeaded, EveryWidgetKindInTheGamesLook) {
  testkit::HeadedWindow window;
  testkit::World world;
  RenderSystem* renderer = window.Open(world.engine());
  if (!renderer) GTEST_SKIP() << window.whyNot();
  Registration overlay = AddCanvasOverlay(*renderer);
  world.engine().AddSystem<SdlInputSystem>(renderer->window());
  world.engine().AddSystem<EventSystem>();

  Canvas* canvas = MakeCanvas("Canvas");
  GameObject* root = canvas->gameObject();
  MakeBackdrop(root, "Backdrop");
  GameObject* panel = MakePanel(root, "SettingsPanel");
  RectOf(panel)->Place({0.5f, 0.5f}, {1040, 600});

  Text* title = MakeText(panel, "Title", "Settings", TextStyle::Title);
  RectOf(title)->Place({0.5f, 1.f}, {600, 70}, {0, -24});
  Button* close = MakeIconButton(panel, "CloseButton", "cross");
  RectOf(close)->Place({1, 1}, {72, 72}, {-20, -20});

  Text* body = MakeText(panel, "Body", "Steering, sound and music. Changes are kept at once.", TextStyle::Body);
  RectOf(body)->Place({0, 1}, {460, 60}, {40, -110});
  body->hAlign = HAlign::Left;
  body->wrap = true;
  Toggle* on = MakeToggle(panel, "TiltToggle", "Tilt steering", true);
  RectOf(on)->Place({0, 1}, {320, 64}, {40, -170});
  Toggle* off = MakeToggle(panel, "VibrationToggle", "Vibration", false);
  RectOf(off)->Place({0, 1}, {320, 64}, {40, -230});
  Text* musicLabel = MakeText(panel, "MusicLabel", "Music", TextStyle::Small);
  musicLabel->hAlign = HAlign::Left;
  RectOf(musicLabel)->Place({0, 1}, {200, 30}, {40, -300});
  Slider* music = MakeSlider(panel, "MusicSlider", 0.6f);
  RectOf(music)->Place({0, 1}, {400, 64}, {60, -320});

  Image* ring = MakeImage(panel, "RespawnFillImage", "ring", theme::Primary);
  ring->type = ImageType::Filled;
  ring->fillMethod = FillMethod::Radial360;
  ring->fillAmount = 0.7f;
  RectOf(ring)->Place({1, 1}, {120, 120}, {-340, -120});
  Text* seconds = MakeText(ring->gameObject(), "RespawnTimerNew", "7", TextStyle::Number);
  RectOf(seconds)->Stretch();
  Image* coin = MakeImage(panel, "Coin", "coin");
  RectOf(coin)->Place({1, 1}, {48, 48}, {-420, -270});
  Text* cash = MakeText(panel, "cashText", "12,500", TextStyle::Number);
  cash->color = theme::Reward;
  cash->hAlign = HAlign::Left;
  RectOf(cash)->Place({1, 1}, {200, 48}, {-200, -270});
  Image* bar = MakeImage(panel, "Progress", "", theme::Success);
  bar->type = ImageType::Filled;
  bar->fillAmount = 0.4f;
  RectOf(bar)->Place({1, 1}, {380, 16}, {-40, -340});

  ScrollRect* levels = MakeScrollView(panel, "LevelsScroll");
  RectOf(levels)->Place({0.5f, 0.f}, {960, 110}, {0, 112});
  levels->content->sizeDelta.x = 12 * 110;
  for (int i = 0; i < 12; ++i) {
    const char* sprite = i < 3 ? "level_button_cleared" : i == 3 ? "level_button" : "level_button_locked";
    Image* tile = MakeImage(levels->content->gameObject(), "Level" + std::to_string(i + 1), sprite);
    RectOf(tile)->Place({0, 0.5f}, {96, 96}, {8.f + 110.f * i, 0});
    if (i <= 3) MakeText(tile->gameObject(), "Number", std::to_string(i + 1), TextStyle::Heading);
  }

  Button* back = MakeButton(panel, "BackButton", "Back", ButtonKind::Secondary);
  RectOf(back)->Place({0.5f, 0.f}, {240, 64}, {-270, 32});
  Button* play = MakeButton(panel, "Play", "Play", ButtonKind::Primary);
  RectOf(play)->Place({0.5f, 0.f}, {240, 64}, {0, 32});
  Button* buy = MakeButton(panel, "BuyButton", "Buy", ButtonKind::Primary);
  RectOf(buy)->Place({0.5f, 0.f}, {240, 64}, {270, 32});
  buy->interactable = false;

  world.Frames(2);
  std::filesystem::path shot = std::filesystem::current_path() / "ui_headed.png";
  ASSERT_TRUE(renderer->Screenshot(shot));
  Pixels img;
  img.data.reset(stbi_load(shot.string().c_str(), &img.w, &img.h, nullptr, 3));
  ASSERT_TRUE(img.data);
  ASSERT_EQ(img.w, 1280);
  ASSERT_EQ(img.h, 720);

  auto centreOf = [&](Component* c, glm::vec2 offset = {0, 0}) {
    Rect r = canvas->CanvasToWindow(RectOf(c)->WorldRect());
    return glm::vec2(r.x + r.w / 2, r.y + r.h / 2) + offset;
  };
  // Fill colours away from the labels: the pill's left end.
  ExpectColour(img.Around(centreOf(play, {-95, 0})), theme::Primary, "primary button");
  ExpectColour(img.Around(centreOf(back, {-95, 0})), theme::Secondary, "secondary button");
  ExpectColour(img.Around(centreOf(buy, {-95, 0})), theme::Disabled, "disabled button");
  ExpectColour(img.Around(centreOf(music->fillRect.get(), {-60, 0}), 1), theme::Primary, "slider fill");
  ExpectColour(img.Around({640, 330}), theme::Rgba(palette::Panel), "panel");
  ExpectColour(img.Around({40, 40}), theme::Rgba(palette::Backdrop), "backdrop");  // 92 % over a blank frame

  // Rounded corners: the panel's very corner pixel shows what is behind, not the panel.
  Rect p = canvas->CanvasToWindow(RectOf(panel)->WorldRect());
  glm::vec3 corner = img.Around({p.x + 2, p.y + 2}, 0);
  glm::vec3 edge = img.Around({p.x + 2, p.y + p.h / 2}, 0);
  EXPECT_GT(glm::length(corner - edge), 0.03f) << "panel corner is square";
  // Pill ends: a point inside the button's rect at its corner is not button colour.
  Rect b = canvas->CanvasToWindow(RectOf(play)->WorldRect());
  EXPECT_GT(glm::length(img.Around({b.x + 3, b.y + 3}, 0) - glm::vec3(theme::Primary)), 0.3f) << "button not pill-shaped";

  // Readable text: the title and labels put light pixels on the dark panel.
  Rect t = canvas->CanvasToWindow(RectOf(title)->WorldRect());
  EXPECT_GT(img.BrightShare(t, 0.8f), 0.03f) << "title text missing";
  Rect l = canvas->CanvasToWindow(RectOf(on->gameObject()->Find("Label"))->WorldRect());
  EXPECT_GT(img.BrightShare(l, 0.7f), 0.02f) << "toggle label missing";
  // The toggle that is on shows its orange check mark; the one that is off doesn't.
  ExpectColour(img.Around(centreOf(on->gameObject()->Find("Box")->GetComponent<Image>(), {-14, 0}), 1), theme::Primary, "toggle on");
  ExpectColour(img.Around(centreOf(off->gameObject()->Find("Box")->GetComponent<Image>(), {-14, 0}), 1), theme::Secondary, "toggle off");
  // The scroll view clips: nothing of the 12th tile shows past its right edge.
  Rect v = canvas->CanvasToWindow(RectOf(levels)->WorldRect());
  ExpectColour(img.Around({v.x + v.w + 8, v.y + v.h / 2}, 1), theme::Rgba(palette::Panel), "outside the scroll view");

  // A mouse click that SDL delivers reaches the button under it; closing the window quits.
  int clicks = 0;
  play->onClick.AddListener([&] { ++clicks; });
  glm::vec2 at = centreOf(play);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    SDL_PushEvent(&e);
    world.Frames(1);
  }
  EXPECT_EQ(clicks, 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  world.Frames(1);
  EXPECT_TRUE(Device::QuitRequested());
  Device::ResetQuit();
}

}  // namespace
}  // namespace sc::ui
