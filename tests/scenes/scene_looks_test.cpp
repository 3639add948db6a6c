// A scene brings its look and takes it away again: the menu's showroom light, a level's theme.
#include "art/theme.h"
#include "flow/flow_fixture.h"
#include "mission/level.h"
#include "platform/render/components.h"
#include "platform/resources/resource_store.h"
#include "scenes/level_builder.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

class SceneLooksTest : public FlowTest {};

TEST_F(SceneLooksTest, AMissionLooksAsItsThemeAndTheMenuAfterItAsTheMenu) {
  // level_01 is at dusk, as the menu is: the night one tells the looks apart.
  std::filesystem::path night = ResourceStore::ContentDir() / "levels" / "level_02.json";
  SceneLoader::Register(5, {"Level", [night](SceneBuild& b) {
                              BuildLevelScene(b, night);
                              // The course alone: no car to spawn without the mission scene.
                              b.Step([&scene = b.scene] { scene.Find("Level")->GetComponent<Level>()->SetEnabled(false); });
                            }});
  ASSERT_TRUE(Environment::current());
  const RenderSettings menu = Environment::current()->settings;
  EXPECT_EQ(menu, LoadTheme("dusk").light);

  S_AllLevels::Instance()->PP_CurrentLevelNumber(0);
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, false, false, false);
  ASSERT_TRUE(FinishSwitch());
  ASSERT_TRUE(Environment::current());
  EXPECT_EQ(Environment::current()->settings, LoadTheme("night").light);
  EXPECT_EQ(Environment::current()->gameObject()->scene(), SceneLoader::GetSceneByBuildIndex(5));

  LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, false, false, false);
  ASSERT_TRUE(FinishSwitch());
  ASSERT_TRUE(Environment::current());
  EXPECT_EQ(Environment::current()->settings, menu);
  EXPECT_EQ(FindObjectsOfType<Environment>().size(), 1u) << "the level's look went with the level";
}

}  // namespace
}  // namespace sc
