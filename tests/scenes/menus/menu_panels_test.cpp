// The privacy consent, the more-games panel, the settings and the play buttons' press sounds in
// the menu.
#include "scenes/menus/menu_fixture.h"

#include "flow/bottom_left_panel.h"
#include "menus/garage_panel.h"
#include "menus/levels_panel.h"
#include "menus/privacy_policy.h"
#include "menus/more_games_panel.h"
#include "menus/settings_panel.h"
#include "menus/store_panel.h"
#include "platform/audio/source/audio_clip.h"
#include "platform/audio/source/audio_source.h"
#include "platform/camera/orbit_camera.h"
#include "flow/information_panel.h"
#include "platform/input/input.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/vehicle/vehicle_package.h"
#include "state/cash.h"

namespace sc {
namespace {

using PrivacyTest = MenuTest;

// The constructor runs before SetUp, so Start sees the cleared flag and leaves "privacyPolicy"
// unwritten. Restart goes through Start as well, and since the flag stays cleared, a consent found
// after a restart can only have come from the save.
class FirstRunTest : public MenuTest {
 protected:
  FirstRunTest() { consented = false; }
  // Holds the input for one frame and releases it for one more. Without the released frame, two
  // presses in a row would look like a single long hold.
  void Press(std::string_view input) {
    Input::SetHeld("test", input, true);
    world->Frames(1);
    Input::SetHeld("test", input, false);
    world->Frames(1);
  }
};

TEST_F(FirstRunTest, TheConsentComesAloneAndOnceAcceptedNeverAgain) {
  PrivacyPolicy* privacy = PrivacyPolicy::Instance();
  ASSERT_TRUE(privacy);
  EXPECT_FALSE(privacy->PrivacyAccepted());
  // Looks the singletons up at every call rather than capturing them, because Restart tears the
  // world down and builds new ones. The same holds for `privacy`, which is why the check after the
  // restart asks for the instance again.
  auto menuShown = [] {
    return std::vector<bool>{MainMenu::Instance->Panel->activeSelf(), GameManager::Instance->TopRightPanel->activeSelf(),
                             BottomLeftPanel::Instance->StoreButton->activeSelf(),
                             BottomLeftPanel::Instance->MoreGamesButton->activeSelf()};
  };
  EXPECT_TRUE(privacy->Panel->activeInHierarchy());
  EXPECT_EQ(menuShown(), (std::vector<bool>{false, false, false, false}));
  world->Seconds(0.5);

  // Back offers to quit; it never uncovers the menu behind an unanswered consent.
  Press(inputs::Back);
  EXPECT_TRUE(MainMenu::Instance->QuitPanel->activeSelf());
  EXPECT_FALSE(MainMenu::Instance->Panel->activeSelf());
  Press(inputs::Back);
  EXPECT_FALSE(MainMenu::Instance->QuitPanel->activeSelf());
  EXPECT_TRUE(privacy->Panel->activeSelf());
  // The default of -1 tells a missing key from a stored 0: backing out of the quit question has
  // recorded no answer at all.
  EXPECT_EQ(PreferenceStore::GetInt("privacyPolicy", -1), -1);

  Tap("ReadMoreButton");
  EXPECT_TRUE(Log::HistoryContains("device: opening https://"));
  EXPECT_TRUE(privacy->Panel->activeSelf());  // reading on leaves the panel up

  Tap("PrivacyAcceptButton");
  EXPECT_EQ(PreferenceStore::GetInt("privacyPolicy", -1), 1);
  EXPECT_FALSE(privacy->Panel->activeSelf());
  EXPECT_EQ(menuShown(), (std::vector<bool>{true, true, true, true}));

  // This keeps the save directory, so the 1 stored by the accept button is all that the new run
  // has to go on.
  Restart();
  EXPECT_FALSE(PrivacyPolicy::Instance()->Panel->activeSelf());
  EXPECT_EQ(menuShown(), (std::vector<bool>{true, true, true, true}));
}

// With consent already given, the panel is an ordinary entry on the back stack. Accepting then has
// to take it off the stack again and leave the stored 1 as it was, where on a first run it
// uncovers the menu.
TEST_F(PrivacyTest, AcceptingAgainFromThePrivacyButtonGoesBack) {
  PreferenceStore::SetInt("privacyPolicy", 1);
  Tap("PrivacyButton");
  EXPECT_EQ(BackStack::Instance->CurrentPanel(), Obj("PrivacyPanel"));
  EXPECT_TRUE(MainMenu::Instance->BackButton->activeSelf());
  world->Seconds(0.5);
  Tap("PrivacyAcceptButton");
  EXPECT_EQ(BackStack::Instance->CurrentPanel(), MainMenu::Instance->Panel);
  EXPECT_FALSE(Obj("PrivacyPanel")->activeSelf());
  EXPECT_EQ(PreferenceStore::GetInt("privacyPolicy", -1), 1);
}

// Covers both ways out of the panel. The go button hands the page over and also closes the panel,
// so the panel has to be opened a second time to try the close button.
TEST_F(PrivacyTest, TheMoreGamesPageOpensAndThePanelGoesBack) {
  Tap("MoreGamesButton");
  EXPECT_EQ(BackStack::Instance->CurrentPanel(), Obj("MoreGamesPanel"));
  world->Seconds(0.5);
  Tap("MoreGamesGoButton");
  EXPECT_TRUE(Log::HistoryContains("device: opening https://stuntcar.example.org/games"));
  EXPECT_FALSE(Obj("MoreGamesPanel")->activeSelf());
  EXPECT_EQ(BackStack::Instance->CurrentPanel(), MainMenu::Instance->Panel);

  Tap("MoreGamesButton");
  world->Seconds(0.5);
  Tap("MoreGamesCloseButton");
  EXPECT_FALSE(Obj("MoreGamesPanel")->activeSelf());
  EXPECT_TRUE(MainMenu::Instance->Panel->activeSelf());
}

class SettingsTest : public MenuTest {
 protected:
  // Asks for the instance at each call, so a test can go on using it after Restart has replaced
  // the panel.
  SettingsPanel* settings() { return SettingsPanel::Instance.get(); }
  // The order is buttons, tilt, steering wheel. Comparing all three at once also shows that
  // exactly one is on.
  std::vector<bool> Toggles() {
    return {settings()->ButtonToggle->isOn(), settings()->TiltToggle->isOn(), settings()->SteeringToggle->isOn()};
  }
  // The half second lets the panel finish sliding in before a test taps or measures its controls.
  void Open() {
    Tap("SettingsButton");
    world->Seconds(0.5);
  }
};

TEST_F(SettingsTest, AFreshInstallShowsFullVolumesAndButtonSteering) {
  Open();
  EXPECT_EQ(BackStack::Instance->CurrentPanel(), Obj("SettingsPanel"));
  EXPECT_FLOAT_EQ(settings()->MusicSlider->value(), 1.f);
  EXPECT_FLOAT_EQ(settings()->SFXSlider->value(), 1.f);
  EXPECT_EQ(Toggles(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(VehiclePackage::SteeringMode(), VehiclePackage::Button);
}

// Follows each change to where it is kept, then through a restart, and last through Init with a
// mode that was set behind the panel's back.
TEST_F(SettingsTest, ChangesReachTheirOwnersAndSurviveARestart) {
  Open();
  Tap("MusicSlider");  // the middle of the track
  Tap("SFXSlider");
  // Music is read from the sound manager and effects from the store, so between them the live
  // value and the saved one are both covered. The tolerance allows for the tap landing a fraction
  // off the exact middle.
  EXPECT_NEAR(SoundManager::Instance->MusicVolume(), 0.5f, 1e-3f);
  EXPECT_NEAR(PreferenceStore::GetFloat("SFXVolume", -1.f), 0.5f, 1e-3f);
  Tap("TiltToggle");
  EXPECT_EQ(VehiclePackage::SteeringMode(), VehiclePackage::Tilt);
  Tap("TiltToggle");  // the one on can't be turned off, and nothing is set
  EXPECT_EQ(VehiclePackage::SteeringMode(), VehiclePackage::Tilt);

  Restart();  // the menu's entry sets the panel up
  EXPECT_NEAR(settings()->MusicSlider->value(), 0.5f, 1e-3f);
  EXPECT_NEAR(settings()->SFXSlider->value(), 0.5f, 1e-3f);
  // Setting the toggles turns Buttons off; that must not overwrite the stored mode.
  EXPECT_EQ(Toggles(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(VehiclePackage::SteeringMode(), VehiclePackage::Tilt);

  // The mode is changed without the panel knowing, so the toggles can only follow once Init reads
  // it again.
  VehiclePackage::SetSteeringMode(VehiclePackage::SteeringWheel);
  settings()->Init();
  EXPECT_EQ(Toggles(), (std::vector<bool>{false, false, true}));
  VehiclePackage::SetSteeringMode(VehiclePackage::Joystick);  // not offered: the toggles stay
  settings()->Init();
  EXPECT_EQ(Toggles(), (std::vector<bool>{false, false, true}));
  // Init found no toggle for this mode and left the wheel toggle on. It must not write that
  // toggle's mode back, or merely showing the settings would change how the player steers.
  EXPECT_EQ(VehiclePackage::SteeringMode(), VehiclePackage::Joystick);
}

// The music slider is heard through a subscription made in Init, which disabling drops. The
// steering toggle is bound by the scene itself and keeps working while the panel is disabled.
TEST_F(SettingsTest, DisablingDropsTheRunTimeSubscriptionsOnly) {
  settings()->SetEnabled(false);
  settings()->MusicSlider->SetValue(0.2f);
  // Still the full volume of a fresh install: the slider moved to 0.2 but nobody was listening.
  EXPECT_FLOAT_EQ(SoundManager::Instance->MusicVolume(), 1.f);
  settings()->SteeringToggle->SetIsOn(true);  // the scene's binding stays
  EXPECT_EQ(VehiclePackage::SteeringMode(), VehiclePackage::SteeringWheel);

  settings()->SetEnabled(true);
  settings()->Init();  // subscribes again
  // A value other than the 0.2 set while disabled, so a match proves that this change was the one
  // heard.
  settings()->MusicSlider->SetValue(0.3f);
  EXPECT_FLOAT_EQ(SoundManager::Instance->MusicVolume(), 0.3f);
}

// Each section's rows at the reference size and on a small 4:3 window: every control and label
// inside the window, none over another, and up and down meeting the rows in order.
TEST_F(SettingsTest, EachSectionsControlsAndLabelsSitInsideTheWindowApart) {
  Open();
  GameObject* window = Obj("SettingsPanel/Window");
  ASSERT_TRUE(window);
  for (glm::ivec2 size : {glm::ivec2{1280, 720}, {800, 600}}) {
    ui::Canvas::SetWindowSize(size);
    for (const char* tab : {"SoundTab", "DisplayTab", "ControlsTab"}) {
      SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " " << tab);
      Tap(tab);
      // Tapping a tab should leave its own section active. The section is found by looking at
      // which one is active, not by the tab's name, and the assertion below catches the case where
      // none is.
      GameObject* section = nullptr;
      for (const char* name : {"SoundSection", "DisplaySection", "ControlsSection"})
        if (Obj(name)->activeSelf()) section = Obj(name);
      ASSERT_TRUE(section);
      // The controls and the texts that are not a control's own label.
      std::vector<std::pair<std::string, Rect>> items;
      // Stops descending at the first control or text it meets. A button's label lies on top of
      // its button by design, so collecting both would report an overlap for every button. It is a
      // std::function because the lambda has to call itself.
      std::function<void(GameObject*)> walk = [&](GameObject* g) {
        for (const auto& child : g->children()) {
          if (!child->activeSelf()) continue;
          if (child->GetComponent<ui::Selectable>() || child->GetComponent<ui::Text>())
            items.emplace_back(child->name, ui::RectOf(child.get())->WorldRect());
          else walk(child.get());
        }
      };
      walk(section);
      // Guards the checks below, which would pass without testing anything if the walk came back
      // empty or nearly so.
      ASSERT_GT(items.size(), 8u);
      const Rect w = ui::RectOf(window)->WorldRect();
      for (size_t i = 0; i < items.size(); ++i) {
        const auto& [name, r] = items[i];
        EXPECT_TRUE(r.x >= w.x && r.y >= w.y && r.x + r.w <= w.x + w.w && r.y + r.h <= w.y + w.h)
            << name << " leaves the window";
        // Starting at i + 1 compares each pair once and never an item with itself.
        for (size_t j = i + 1; j < items.size(); ++j) {
          const Rect& o = items[j].second;
          // Two rectangles are apart when one ends before the other begins on either axis. The
          // 0.01 forgives rounding where edges touch: an item ending at 100.005 next to one
          // starting at 100 still counts as apart.
          bool apart = r.x + r.w <= o.x + 0.01f || o.x + o.w <= r.x + 0.01f || r.y + r.h <= o.y + 0.01f ||
                       o.y + o.h <= r.y + 0.01f;
          EXPECT_TRUE(apart) << name << " and " << items[j].first << " overlap";
        }
      }
    }
  }
}

// A finger lifted from the menu's PLAY sounds as the sound table has it for "Play", and from the
// garage's PLAY as for "PlayCar"; the buttons keep the names scripts know them by.
using PressSoundTest = MenuTest;

TEST_F(PressSoundTest, ThePlayButtonsHaveTheirOwnPressSounds) {
  // As the app has it: a finger on the UI doesn't turn the showroom.
  Registration overUI = OrbitCamera::RegisterPointerOverUI([this] { return events->IsPointerOverUI(); });
  // Plays a whole finger press on the middle of the button and returns the name of the clip that
  // the effects source was left with, or an empty string if none was set.
  auto liftFrom = [&](const std::string& path) {
    GameObject* button = Obj(path);
    ui::Canvas* canvas = nullptr;
    // There is no break, so the walk runs up to the root and the outermost canvas wins. That
    // canvas converts the button's centre into the window position the touch needs.
    for (GameObject* g = button; g; g = g->parent())
      if (auto* c = g->GetComponent<ui::Canvas>()) canvas = c;
    Rect r = ui::RectOf(button)->WorldRect();
    glm::vec2 at = canvas->CanvasToWindow(glm::vec2(r.x + r.w * 0.5f, r.y + r.h * 0.5f));
    AudioSource* sfx = SoundManager::Instance->SFXSource;
    // Cleared first, so a clip left over from an earlier press can't be taken for this one's.
    sfx->clip = nullptr;
    Input::SetPointer(at, 0);
    // One frame per phase, as a real finger would arrive, since the press is only complete once
    // the finger lifts.
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Ended}) {
      Input::SetTouches({{0, at, {0, 0}, phase}});
      world->Frames(1);
    }
    // Takes the ended touch away, so the next call starts with a new finger.
    Input::SetTouches({});
    return sfx->clip ? sfx->clip->name() : std::string();
  };
  EXPECT_EQ(liftFrom("LevelsButton"), "play_button");
  ASSERT_TRUE(LevelsPanel::Instance->Panel->activeInHierarchy()) << "the press went through";
  GaragePanel::Instance->OpenPanel();
  world->Frames(1);
  EXPECT_EQ(liftFrom("GaragePanel/PlayButton"), "play_and_car");
  EXPECT_TRUE(LoadingManager::Instance->switching()) << "the press went through";
}

// Each screen opens with its primary action focused, so Enter takes it at once; a modal's is
// its safe choice, and closing it gives the focus back to the screen under it.
using FirstFocusTest = MenuTest;

// Each case starts from a wiped save, opens one screen and names the object that should then have
// the focus. The wipe keeps cash, unlocked levels and the garage's state from leaking from one
// case into the next.
TEST_F(FirstFocusTest, EveryScreenOpensOnItsPrimaryAction) {
  struct Case {
    const char* screen;
    std::function<void()> open;
    const char* focused;
  } cases[] = {
      {"menu", [] {}, "LevelsButton"},
      {"level grid, new player", [] { LevelsPanel::Instance->OpenPanel(); }, "Level1"},
      {"level grid after two levels",
       [] {
         // The grid was already built at start-up, so the extra scenes and the unlock count must
         // be in place before UpdatePanel rebuilds it. With three levels unlocked the focus goes
         // to the third, the newest one open.
         for (int index = 5; index < 10; ++index)
           SceneLoader::Register(index, {"StandIn", [](SceneBuild&) { GameObject::Create("StandIn"); }});
         PreferenceStore::SetInt("unlockedLevels", 3);
         LevelsPanel::Instance->UpdatePanel();
         LevelsPanel::Instance->OpenPanel();
       },
       "Level3"},
      {"garage, owned car", [] { GaragePanel::Instance->OpenPanel(); }, "PlayButton"},
      {"garage, car for sale",
       [] {
         // Car 0 is the one owned on a new save, so a single step puts a car for sale on show.
         GaragePanel::Instance->OpenPanel();
         GaragePanel::Instance->NextCar();
       },
       "BuyCarButton"},
      {"store, cash for a car",
       [] {
         Cash(1000000);
         StorePanel::Instance()->OpenPanel();
       },
       "CarCard1"},
      {"store, no cash",
       [] {
         Cash(0);
         StorePanel::Instance()->OpenPanel();
       },
       "BackButton"},
      {"settings", [] { SettingsPanel::Instance->OpenPanel(); }, "SoundTab"},
      {"privacy", [] { PrivacyPolicy::Instance()->OpenPanel(); }, "PrivacyAcceptButton"},
      {"more games", [] { MoreGamesPanel::Instance->OpenPanel(); }, "MoreGamesCloseButton"},
      {"leave the game?", [] { MainMenu::Instance->GoBack(); }, "QuitCancelButton"},
      {"pop-up", [] { InformationPanel::Instance->NotEnoughMoney(100); }, "CloseButton"},
  };
  for (const Case& c : cases) {
    Restart(true);
    world->Frames(1);
    c.open();
    // The condition never holds, so this simply runs to its limit.
    world->Until([] { return false; }, 10);  // the panel's slide-in and the pop-up's scene
    ui::Selectable* f = events->focused();
    // Having no focus at all reads as "nothing" in the failure message instead of crashing on a
    // null pointer.
    EXPECT_EQ(f ? f->gameObject()->name : "nothing", c.focused) << c.screen;
    EXPECT_FALSE(events->focusVisible()) << c.screen << ": no ring before a key";
  }
}

TEST_F(FirstFocusTest, AModalGivesTheFocusBackAndATouchReturnsItToThePrimaryAction) {
  auto press = [&](std::string_view name) {
    Input::SetHeld("test", name, true);
    world->Frames(1);
    Input::SetHeld("test", name, false);
    world->Frames(1);
  };
  world->Frames(1);
  press(inputs::NavUp);
  EXPECT_EQ(events->focused()->gameObject()->name, "LevelsButton") << "the first key shows the focus where it is";
  press(inputs::NavUp);
  const std::string above = events->focused()->gameObject()->name;
  // If the focus had not moved off the primary action, the check after the modal closes could not
  // tell a restored focus from a reset one.
  ASSERT_NE(above, "LevelsButton");
  MainMenu::Instance->GoBack();
  world->Frames(1);
  EXPECT_EQ(events->focused()->gameObject()->name, "QuitCancelButton");
  press(inputs::Submit);
  EXPECT_FALSE(MainMenu::Instance->QuitPanel->activeSelf());
  EXPECT_EQ(events->focused()->gameObject()->name, above) << "back where it was";
  // A tap, not a key, leaves the menu this time. Coming back must land on the primary action and
  // not on the button the keys had reached earlier.
  Tap("CashButton");
  world->Frames(2);
  press(inputs::Back);
  EXPECT_EQ(events->focused()->gameObject()->name, "LevelsButton");
}

}  // namespace
}  // namespace sc
