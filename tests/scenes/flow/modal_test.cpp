// A modal takes the whole screen: the corner buttons, drawn over every scene, can't be touched
// or focused behind it, and come back when it closes.
#include "scenes/flow/flow_fixture.h"

#include "flow/modal.h"
#include "platform/ui/canvas.h"

namespace sc {
namespace {

class ModalTest : public FlowTest {
 protected:
  // Paths start below CornerCanvas. Find's result is returned unchecked, and the persistent scene
  // must be loaded, as it is once SetUp has run.
  GameObject* Corner(const char* path) {
    return SceneLoader::GetSceneByBuildIndex(1)->Find(std::string("Managers/CornerCanvas/") + path);
  }
  ui::CanvasGroup* CornerGroup() {
    return SceneLoader::GetSceneByBuildIndex(1)->Find("Managers/CornerCanvas")->GetComponent<ui::CanvasGroup>();
  }
  GameObject* Menu(const char* path) { return SceneLoader::GetSceneByBuildIndex(2)->Find(path); }
};

TEST_F(ModalTest, TheQuitQuestionCoversTheCornerButtons) {
  world.Frames(10);
  const char* corner[] = {"TopRightPanel/SettingsButton", "TopRightPanel/CashButton", "TopRightPanel/PrivacyButton",
                          "BottomLeftPanel/StoreButton", "BottomLeftPanel/MoreGamesButton"};
  std::string why;
  // Makes sure each button is active first; otherwise the refused taps below could come from a
  // hidden button and prove nothing about the modal.
  for (const char* path : corner) ASSERT_TRUE(Corner(path)->activeInHierarchy()) << path;
  ASSERT_TRUE(events->TapObject(Menu("MenuCanvas/quitbtn/BackButton"), &why)) << why;
  world.Frames(2);
  ASSERT_TRUE(Menu("MenuCanvas/QuitPanel")->activeInHierarchy());
  for (const char* path : corner) {
    EXPECT_FALSE(events->TapObject(Corner(path), &why)) << path << " opens under the question";
    // The reason must name QuitPanel, so a tap refused for some other cause fails the test.
    EXPECT_NE(why.find("QuitPanel"), std::string::npos) << path << ": " << why;
  }
  EXPECT_LT(CornerGroup()->alpha, 0.5f) << "dimmed with the rest";

  ASSERT_TRUE(events->TapObject(Menu("MenuCanvas/QuitPanel/QuitWindow/QuitCancelButton"), &why)) << why;
  world.Frames(2);
  EXPECT_FALSE(Modal::AnyShown());
  EXPECT_EQ(CornerGroup()->alpha, 1.f);
  // A tap that goes through again is the proof that the buttons are back, beyond the restored
  // alpha.
  EXPECT_TRUE(events->TapObject(Corner("TopRightPanel/SettingsButton"), &why)) << why;
}

}  // namespace
}  // namespace sc
