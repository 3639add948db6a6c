// Headed check of the store, settings, privacy and more-games panels drawn by the real renderer
// under Xvfb at 1280×720, one screenshot each (menu_<panel>.png in the build folder, to look
// at). Tolerant facts only. Skipped where no X server can be started.
#include "menus/settings_panel.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/selectable.h"
#include "platform/render/render_system.h"
#include "platform/ui/canvas_overlay.h"
#include "platform/ui/event_system.h"
#include "platform/ui/widgets.h"
#include "scenes/menu_panels.h"
#include "state/catalogue.h"
#include "testkit/testkit.h"
#include "testkit/headed_window.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

namespace sc {
namespace {

TEST(MenuPanelsHeaded, EveryPanelDrawsInTheGamesLook) {
  testkit::HeadedWindow window;
  testkit::TempDir dir;
  RegisterCatalogueKinds();

  {
    testkit::World world;
    PreferenceStore::Open(dir.path());
    RenderSystem* renderer = window.Open(world.engine());
    if (!renderer) GTEST_SKIP() << window.whyNot();
    Registration overlay = ui::AddCanvasOverlay(*renderer);
    world.engine().AddSystem<ui::EventSystem>();
    ui::Canvas* canvas = nullptr;
    std::vector<GameObject*> panels;
    world.MakeScene(2, [&](SceneBuild&) {
      canvas = ui::MakeCanvas("MenuCanvas");
      for (auto build : {BuildStorePanel, BuildSettingsPanel, BuildPrivacyPanel, BuildMoreGamesPanel})
        panels.push_back(build(canvas->gameObject()));
    });
    world.Frames(2);
    // What Init shows for a player who turned the music down and steers by tilting.
    SettingsPanel::Instance->MusicSlider->SetValue(0.7f);
    SettingsPanel::Instance->SFXSlider->SetValue(1.f);
    SettingsPanel::Instance->TiltToggle->SetIsOn(true);
    for (GameObject* panel : panels) {
      panel->SetActive(true);
      world.Seconds(0.5);  // past the slide-in
      std::filesystem::path shot = std::filesystem::current_path() / ("menu_" + panel->name + ".png");
      ASSERT_TRUE(renderer->Screenshot(shot));
      int w = 0, h = 0;
      std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(shot.string().c_str(), &w, &h, nullptr, 3),
                                                            stbi_image_free);
      ASSERT_TRUE(data) << shot;
      ASSERT_EQ(w, 1280);
      ASSERT_EQ(h, 720);
      // The primary orange (#FF8A00) of its buttons and bright title text on the dark panel.
      int orange = 0, bright = 0;
      for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = data.get() + i * 3;
        orange += std::abs(p[0] - 255) < 14 && std::abs(p[1] - 138) < 14 && p[2] < 14;
        bright += p[0] > 230 && p[1] > 230 && p[2] > 230;
      }
      EXPECT_GT(orange, 2000) << panel->name;
      EXPECT_GT(bright, 500) << panel->name;
      panel->SetActive(false);
    }
  }
}

}  // namespace
}  // namespace sc
