/*
 * Builds a developer screen for trying ads by hand: one root object carries the ad start-up and
 * consent components, and a window of buttons drives them. AddAdStartup works on whatever host it
 * is given and leaves the choice of test ads to its caller. It has to run before the buttons are
 * made, because the consent button calls a component that it adds. The listeners call straight
 * into components on the root, so the scene itself holds no state.
 */
#include "scenes/ad_test_scene.h"

#include "ads/ad_test_panel.h"
#include "ads/ads_startup.h"
#include "platform/render/components.h"
#include "scenes/ui_kit.h"

namespace sc {

using ui::ButtonKind;
using ui::Place;
using ui::TextStyle;

void AddAdStartup(GameObject* host, bool testAds) {
  auto* init = host->AddComponent<InitializeAdsManager>();
  // Bottom: a top banner would cover the mission's clock.
  init->myBannerPosition = BannerPos::Bottom;
  // Top left: the corner buttons (more games over the pause, complete and fail panels) are at
  // the bottom left.
  init->myRectBannerPosition = RectBannerPos::TopLeft;
  init->myAdmobBannerID = "house/stuntcar/banner";
  init->myAdmobRectBannerID = "house/stuntcar/rectangle";
  init->myAdmobIntersID = "house/stuntcar/interstitial";
  init->myAdmobRewardedID = "house/stuntcar/rewarded";
  init->TestAds = testAds;
  host->AddComponent<GDPRScript>();
  host->AddComponent<AppServicesInit>();
}

void BuildAdTestScene(SceneBuild& b) {
  GameObject* cam = GameObject::Create("Camera");
  cam->AddComponent<Camera>()->clearFlags = CameraClear::Sky;

  GameObject* root = GameObject::Create("AdTest");
  AddAdStartup(root, true);
  // Fetched, not created: AddAdStartup has just put this component on the root, so the lookup must
  // stay below that call.
  GDPRScript* gdpr = root->GetComponent<GDPRScript>();
  auto* demo = root->AddComponent<AdMediationTestDemo>();

  GameObject* canvas = ui::MakeCanvas("AdTestCanvas", 0)->gameObject();
  GameObject* window = ui::MakePanel(canvas, "Window");
  Place(window, {0.5f, 0.5f}, {760, 560});
  LabelAt(window, "Title", "AD TEST", TextStyle::Title, ui::anchors::Top, {600, 60}, {0, -24});

  // Lays the buttons on a grid: column 0 is the primary kind at x -170, column 1 the secondary at
  // 170, and rows go down by 84 from -110. Row 2, column 1 gives {170, -278}.
  auto button = [&](const char* name, const char* label, int row, int column, std::function<void()> action) {
    ui::Button* btn = ButtonAt(window, name, label, column ? ButtonKind::Secondary : ButtonKind::Primary,
                               ui::anchors::Top, {column ? 170.f : -170.f, -110.f - row * 84.f}, 320);
    btn->onClick.AddSceneListener(std::move(action));
    return btn;
  };
  demo->bannerBtn = button("bannerBtn", "Banner", 0, 0, [demo] { demo->showBannerAd(); });
  demo->rectBtn = button("rectBtn", "Rectangle", 0, 1, [demo] { demo->showRectAd(); });
  demo->intersBtn = button("intersBtn", "Interstitial", 1, 0, [demo] { demo->showInters(); });
  demo->rewardedBtn = button("rewardedBtn", "Rewarded", 1, 1, [demo] { demo->showRewarded(); });
  demo->testSuiteBtn = button("testSuiteBtn", "Ad inspector", 2, 0, [demo] { demo->showAdInspector(); });
  demo->resetGDPRBtn = button("resetGDPRBtn", "Reset consent", 2, 1, [gdpr] { gdpr->resetGDPRConsentMessage(); });

  auto* diag = root->AddComponent<Exceptiion_Test>();
  // Each label goes into the matching field of diag; the conditional yields the field itself, not
  // a copy, so it can be assigned to.
  for (int i = 0; i < 3; ++i) {
    static const char* names[] = {"First", "Second", "Third"};
    ui::Text* t =
        LabelAt(window, names[i], names[i], TextStyle::Small, ui::anchors::Bottom, {160, 40},
                {-250.f + i * 170.f, 110});
    (i == 0 ? diag->First : i == 1 ? diag->Second : diag->Third) = t;
  }
  ButtonAt(window, "Enter_Value", "Clear labels", ButtonKind::Secondary, ui::anchors::Bottom, {0, 30}, 320)
      ->onClick.AddSceneListener(*diag, &Exceptiion_Test::Enter_Value);
}

}  // namespace sc
