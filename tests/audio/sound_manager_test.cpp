// The sound manager: stored volumes, the playlist, fades, effects and the button sounds.
#include "audio/sound_manager.h"

#include "flow/game_events.h"
#include "flow/game_manager.h"
#include "platform/audio/source/audio_source.h"
#include "platform/audio/source/audio_system.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/event_system.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/vehicle_package.h"
#include "state/catalogue.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

namespace sc {
namespace {

// A loaded main menu, as the sound manager knows one.
struct MenuStandIn : Component {
  // Held as a member, so the menu counts as loaded for as long as the component lives and
  // destroying its object ends that.
  Registration menu = GameManager::RegisterMainMenu({});
};

// Tests call Make() themselves, after SetUp(), which lets them store preferences before a manager
// exists to read them.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferenceStore::Open(dir);
    RegisterCatalogueKinds();
    world.engine().AddSystem<AudioSystem>(false);
  }
  void TearDown() override {
    // The time scale isn't part of the world, so a test that left it at 0 would freeze the next
    // one.
    Time::SetTimeScale(1.f);
    PreferenceStore::Close();
  }
  // The manager with its two sources as the persistent scene has them, through its first frame.
  void Make() {
    GameObject* g = GameObject::Create("SoundManager");
    sm = g->AddComponent<SoundManager>();
    sm->MusicSource = GameObject::Create("MusicSource", g)->AddComponent<AudioSource>();
    sm->MusicSource->playOnAwake = false;
    sm->MusicSource->loop = true;
    sm->SFXSource = GameObject::Create("SFXSource", g)->AddComponent<AudioSource>();
    sm->SFXSource->playOnAwake = false;
    // The sources are assigned after AddComponent() has returned, so the stored volumes can't
    // reach them before this frame.
    world.Frames(1);
  }
  // An empty string stands for no clip, which the touch test compares with directly.
  static std::string ClipOf(const AudioSource* s) { return s->clip ? s->clip->name() : ""; }

  testkit::TempDir temp;  // before the world, which uses it until it ends
  // Built from temp, so it must stay declared below it.
  std::filesystem::path dir = temp.path();
  testkit::World world;
  // Dangles once a test has destroyed the manager's object, until Make() sets it again.
  SoundManager* sm = nullptr;
};

TEST_F(SoundTest, FreshInstallPlaysAtFullVolumeAndStoredVolumesAreRead) {
  Make();
  EXPECT_EQ(sm->MusicVolume(), 1.f);
  EXPECT_EQ(sm->SFXVolume(), 1.f);
  EXPECT_EQ(sm->MusicSource->volume, 1.f);
  EXPECT_EQ(sm->SFXSource->volume, 1.f);
  EXPECT_FALSE(sm->MusicSource->isPlaying()) << "no music before the menu";
  // Falling back to full volume must not write it: the keys stay absent until a volume is set.
  EXPECT_FALSE(PreferenceStore::HasKey("MusicVolume") || PreferenceStore::HasKey("SFXVolume"));

  Destroy(sm->gameObject());
  world.Frames(1);
  PreferenceStore::SetFloat("MusicVolume", 0.25f);
  // Zero is a stored value like the rest and must not be taken for a missing key, which would give
  // 1.
  PreferenceStore::SetFloat("SFXVolume", 0.f);
  Make();
  EXPECT_EQ(sm->MusicVolume(), 0.25f);
  EXPECT_EQ(sm->MusicSource->volume, 0.25f);
  EXPECT_EQ(sm->SFXVolume(), 0.f);
}

TEST_F(SoundTest, VolumeWritesOutsideZeroToOneAreIgnored) {
  Make();
  struct Setter {
    const char* key;
    std::function<void(float)> write;
    std::function<float()> read;
    AudioSource* source;
  };
  SoundManager* m = sm;  // captured by value: GCC 12's UBSan misreads `this` in these lambdas
  const Setter setters[] = {{"MusicVolume", [m](float v) { m->MusicVolume(v); }, [m] { return m->MusicVolume(); }, m->MusicSource},
                            {"SFXVolume", [m](float v) { m->SFXVolume(v); }, [m] { return m->SFXVolume(); }, m->SFXSource}};
  for (const auto& s : setters) {
    SCOPED_TRACE(s.key);
    // The bad values come first, while the key is still absent, so HasKey() shows whether one was
    // stored. NAN needs its own case because each ordered comparison with it is false, and a test
    // for "below 0 or above 1" would let it through.
    for (float bad : {1.5f, -0.1f, NAN, INFINITY}) {
      s.write(bad);
      EXPECT_EQ(s.read(), 1.f) << bad;
      EXPECT_EQ(s.source->volume, 1.f) << bad;
      EXPECT_FALSE(PreferenceStore::HasKey(s.key)) << bad;
    }
    for (float good : {0.f, 0.25f, 1.f}) {
      s.write(good);
      EXPECT_EQ(s.read(), good);
      EXPECT_EQ(s.source->volume, good);
      // The fallback of -1 is no valid volume, so a key that was never written can't pass for a
      // good one.
      EXPECT_EQ(PreferenceStore::GetFloat(s.key, -1.f), good);
    }
  }
}

TEST_F(SoundTest, MusicVolumeZeroStopsTheMusicAndAboveZeroStartsItAgain) {
  Make();
  sm->PlayMusic();
  ASSERT_TRUE(sm->MusicSource->isPlaying());
  sm->MusicVolume(0.f);
  EXPECT_FALSE(sm->MusicSource->isPlaying());
  world.Frames(5);
  // No play call follows: the volume setter itself has to start the music again.
  sm->MusicVolume(0.6f);
  EXPECT_TRUE(sm->MusicSource->isPlaying());
  EXPECT_EQ(sm->MusicSource->volume, 0.6f);
}

TEST_F(SoundTest, TheMenuPlaysTrackZeroAndMissionsCycleThroughTheRest) {
  Make();
  GameObject* menu = nullptr;
  auto withMenu = [&](bool present) {
    if (present) {
      menu = GameObject::Create("Menu");
      menu->AddComponent<MenuStandIn>();
    } else if (menu) {
      Destroy(menu);
      menu = nullptr;
    }
    world.Frames(1);
  };
  std::vector<std::string> played;
  // The clip is noted without a frame in between, so the track must be chosen inside the call and
  // not by the fade.
  auto play = [&] {
    sm->PlayMusicSmooth();
    played.push_back(ClipOf(sm->MusicSource));
  };
  withMenu(true);
  play();
  withMenu(false);
  for (int i = 0; i < 5; ++i) play();
  withMenu(true);
  play();
  withMenu(false);
  play();
  // After the third mission track the cycle returns to the first, not to the menu's. A visit to
  // the menu restarts it: the last mission track before the menu is 2, and the one after it is 1,
  // not 3.
  EXPECT_EQ(played, (std::vector<std::string>{"music_menu", "music_mission_1", "music_mission_2", "music_mission_3",
                                               "music_mission_1", "music_mission_2", "music_menu", "music_mission_1"}));
  EXPECT_TRUE(sm->MusicSource->isPlaying());
}

// The fade-in's step is the elapsed fraction times the frame time, so it ends near 92 % of
// the volume at any steady frame rate; it runs on game time.
TEST_F(SoundTest, AFiveSecondFadeInEndsNearNinetyTwoPercent) {
  Make();
  sm->MusicVolume(0.5f);
  for (double dt : {1.0 / 30, 1.0 / 60, 1.0 / 144}) {
    SCOPED_TRACE(dt);
    world.frameTime = dt;
    // The same manager serves all three frame rates, so each pass also checks that a new fade
    // restarts from 0 and not from the level the last one reached.
    sm->PlayMusicSmooth();
    EXPECT_EQ(sm->MusicSource->volume, 0.f);
    EXPECT_TRUE(sm->MusicSource->isPlaying());
    Time::SetTimeScale(0.f);
    world.Seconds(1);
    EXPECT_EQ(sm->MusicSource->volume, 0.f) << "stands still while paused";
    Time::SetTimeScale(1.f);
    world.Seconds(5.1);
    // Used as a Lerp factor, that step shrinks the remaining gap by t/5 * dt each frame. Over five
    // seconds this leaves about exp(-2.5) = 0.08 of the gap, hence 0.92 whatever the frame time.
    EXPECT_NEAR(sm->MusicSource->volume / 0.5f, 0.92f, 0.01f);
    EXPECT_FALSE(sm->LerpVolumeRoutine);
    float end = sm->MusicSource->volume;
    world.Seconds(1);
    // The volume stays where the fade left it; nothing lifts it to the full value afterwards.
    EXPECT_EQ(sm->MusicSource->volume, end);
  }
}

TEST_F(SoundTest, AFadeOutStopsTheMusicAtItsEndUnlessAnotherFadeTookOver) {
  Make();
  sm->PlayMusicSmooth();
  world.Seconds(1);
  ASSERT_LT(sm->MusicSource->volume, 0.2f);
  sm->PauseMusicSmooth();
  EXPECT_EQ(sm->MusicSource->volume, 1.f) << "the fade-out starts from the full volume";
  // The fade-out takes three seconds: the music still plays at 2.9 and has stopped at 3.1.
  world.Seconds(2.9);
  EXPECT_TRUE(sm->MusicSource->isPlaying());
  EXPECT_LT(sm->MusicSource->volume, 0.5f);
  world.Seconds(0.2);
  EXPECT_FALSE(sm->MusicSource->isPlaying());

  sm->PlayMusic();
  sm->PauseMusicSmooth();
  world.Seconds(1);
  sm->ResumeMusic();
  // Six seconds run well past the moment when the interrupted fade-out would have stopped the
  // music. The track is number 2 because the smooth start above took number 1 and PlayMusic()
  // moved on by one.
  world.Seconds(6);
  EXPECT_TRUE(sm->MusicSource->isPlaying());
  EXPECT_EQ(ClipOf(sm->MusicSource), "music_mission_2") << "resume keeps the track";
}

// What the scene flow tells the sound manager, and only while it lives.
TEST_F(SoundTest, ASwitchSilencesTheCarAndFadesOutTheMusicAndTheMenuFadesItsTrackIn) {
  Make();
  GameObject::Create("Menu")->AddComponent<MenuStandIn>();
  world.Frames(1);
  GameEvents::MainMenuStarted.Raise();
  EXPECT_EQ(ClipOf(sm->MusicSource), "music_menu");
  EXPECT_TRUE(sm->MusicSource->isPlaying());
  EXPECT_EQ(sm->MusicSource->volume, 0.f) << "it fades in";
  world.Seconds(5.1);
  EXPECT_NEAR(sm->MusicSource->volume, 0.92f, 0.01f);

  GameEvents::SwitchStarted.Raise();
  EXPECT_FALSE(sm->PlayCarSounds);
  EXPECT_EQ(sm->MusicSource->volume, 1.f) << "the fade-out starts from the full volume";
  world.Seconds(3.1);
  EXPECT_FALSE(sm->MusicSource->isPlaying());

  Destroy(sm->gameObject());
  world.Frames(1);
  // Passes by not crashing: a listener left behind by the destroyed manager would be called here.
  GameEvents::MainMenuStarted.Raise();  // heard by nobody now
  GameEvents::SwitchStarted.Raise();
}

TEST_F(SoundTest, EffectsPlayOneAtATimeAndOnlyFromTheTable) {
  Make();
  // The table's size is the first index past its end, and -1 lies just before its start; neither
  // may even set a clip.
  sm->PlaySFX(static_cast<int>(S_AllAudioClips::Instance()->AudioClips.size()));
  sm->PlaySFX(-1);
  EXPECT_FALSE(sm->SFXSource->isPlaying());
  EXPECT_FALSE(sm->SFXSource->clip);

  // Looping is switched on beforehand so that the check below proves PlaySFX() turns it off.
  sm->SFXSource->loop = true;
  sm->PlaySFX(AudioClipType::MissionCompleteSound);
  EXPECT_EQ(ClipOf(sm->SFXSource), "mission_complete");
  EXPECT_TRUE(sm->SFXSource->isPlaying());
  EXPECT_FALSE(sm->SFXSource->loop);
  sm->PlaySFX(AudioClipType::AudienceClap);
  EXPECT_EQ(ClipOf(sm->SFXSource), "applause");
  EXPECT_LT(sm->SFXSource->time(), 0.05f) << "the new effect starts over the old one";

  // The applause has to stop first, or isPlaying() couldn't tell whether the muted checkpoint
  // effect had started.
  sm->SFXSource->Stop();
  sm->SFXVolume(0.f);
  sm->PlaySFX(AudioClipType::Checkpoint);
  EXPECT_FALSE(sm->SFXSource->isPlaying());
}

// The car's volume is the effects volume divided by the factor of 2, so 0.5 gives 0.25. Sounds are
// on only with a volume above 0 and PlayCarSounds set; in the last case the flag alone turns them
// off while the volume stays 0.5.
TEST_F(SoundTest, TheCarSoundsFollowTheEffectsVolumeAndTheSwitch) {
  Make();
  EXPECT_EQ(sm->CarSFXDivisionFactor(), 2.f);
  struct Case {
    float sfx;
    bool playCarSounds;
    float carVolume;
    bool enabled;
  } cases[] = {{1.f, true, 0.5f, true}, {0.5f, true, 0.25f, true}, {0.f, true, 0.f, false}, {1.f, false, 0.5f, false}};
  for (const auto& c : cases) {
    sm->SFXVolume(c.sfx);
    sm->PlayCarSounds = c.playCarSounds;
    EXPECT_EQ(sm->CarSFX(), c.carVolume) << c.sfx;
    EXPECT_EQ(VehiclePackage::CarSoundVolume(), c.carVolume) << c.sfx;
    EXPECT_EQ(VehiclePackage::CarSoundsOn(), c.enabled) << c.sfx << " " << c.playCarSounds;
  }

  Destroy(sm->gameObject());  // the hooks go with the manager: the package's defaults again
  world.Frames(1);
  EXPECT_EQ(VehiclePackage::CarSoundVolume(), 1.f);
  EXPECT_TRUE(VehiclePackage::CarSoundsOn());
}

// A press selects the button and the lift plays its sound, chosen by the object's name and layer.
// Off the UI layer, of the names tried here only "PreviousButton" still makes a sound.
TEST_F(SoundTest, ALiftedFingerPlaysTheSoundOfTheSelectedControl) {
  Make();
  ui::Canvas::SetWindowSize({1280, 720});
  auto* events = world.engine().AddSystem<ui::EventSystem>();
  GameObject::Create("Touches")->AddComponent<TouchAudio>();
  GameObject* canvas = ui::MakeCanvas("Canvas")->gameObject();
  struct Case {
    const char* name;
    bool uiLayer;
    const char* sound;  // "" for none
  } cases[] = {{"SettingsButton", true, "button_press"}, {"Play", true, "play_button"},
               {"PlayCar", true, "play_and_car"},        {"NextButton", true, "next_button"},
               {"PreviousButton", true, "next_button"},  {"PreviousButton", false, "next_button"},
               {"NextButton", false, ""},                {"Play", false, ""},
               {"SettingsButton", false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.uiLayer ? " on the UI layer" : " on another layer"));
    ui::Button* b = ui::MakeButton(canvas, c.name, c.name);
    b->GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {200, 80});  // centred on window pixel 640, 360
    if (!c.uiLayer) b->gameObject()->layer = kDefaultLayer;
    sm->SFXSource->Stop();
    // Cleared for each case, so that a clip found later was set by this button and an empty name
    // means silence.
    sm->SFXSource->clip = nullptr;
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Stationary}) {
      Input::SetTouches({{0, {640, 360}, {0, 0}, phase}});
      world.Frames(1);
    }
    EXPECT_EQ(events->currentSelectedGameObject(), b->gameObject());
    EXPECT_FALSE(sm->SFXSource->clip) << "only the lift plays";
    Input::SetTouches({{0, {640, 360}, {0, 0}, TouchPhase::Ended}});
    world.Frames(1);
    // Takes the ended touch away before the next frame, which would otherwise see the lift again.
    Input::SetTouches({});
    EXPECT_EQ(ClipOf(sm->SFXSource), c.sound);
    // The buttons share one spot, so the old one has to be gone before the next is made and
    // touched.
    Destroy(b->gameObject());
    world.Frames(1);
  }
}

}  // namespace
}  // namespace sc
