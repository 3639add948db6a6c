// Which prompt follows which level: InGamePanels' choice over every level number, and the
// obstacle's one-hit-at-a-time sound.
#include "flow/game_manager.h"
#include "mission/in_game_panels.h"
#include "mission/level_props.h"
#include "platform/audio/source/audio_clip.h"
#include "platform/audio/source/audio_source.h"
#include "platform/audio/source/audio_system.h"
#include "platform/prefs/prefs.h"
#include "state/catalogue.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace sc {
namespace {

class InGamePanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferenceStore::Open(dir);
    RegisterCatalogueKinds();
    // Only its rated flag is used: it doesn't start the game.
    GameObject::Create("GameManager")->AddComponent<GameManager>()->SetEnabled(false);
    panels = GameObject::Create("InGamePanels")->AddComponent<InGamePanels>();
    // Stand-ins for the prompts: the choice is what is tested here, not the prompts.
    auto res = S_MyResources::Instance();
    for (const std::string& name : {res->tryNewCarPanel, res->rateUsPanel})
      RegisterTemplate({name, [name](GameObject* parent) { return GameObject::Create(name, parent); }});
  }
  void TearDown() override {
    PreferenceStore::Close();
  }

  // "" for no prompt, else the name of the prompt made.
  std::string After(int level) {
    S_AllLevels::Instance()->PP_CurrentLevelNumber(level);
    bool made = panels->ShowInGamePanel();
    std::string name;
    for (const auto& child : panels->gameObject()->children()) {
      name = child->name;
      Destroy(child.get());
    }
    // Steps a frame after the Destroy calls so the next level starts without a prompt; a child
    // left over would be taken for its answer.
    world.Frames(1);
    // The returned flag must agree with what was really made: true with no child, or false with
    // one, fails.
    EXPECT_EQ(made, !name.empty()) << "level " << level;
    return name;
  }

  testkit::TempDir temp;  // before the world, which uses it until it ends
  std::filesystem::path dir = temp.path();
  testkit::World world;
  InGamePanels* panels = nullptr;
};

TEST_F(InGamePanelsTest, EachOfferFollowsItsLevelAndTheSameLevelSevenOn) {
  struct Case {
    const char* what;
    bool prompts, carOwned, rated;
    // Covers level numbers 0 to 20. Entries a row leaves out are empty strings, so a short row
    // still demands no prompt up to 20.
    std::string expected[21];  // by level number
  };
  const std::string T = "TryNewCarPanel", R = "RateUsPanel";
  // For a fresh player the new car comes at 2 and 9 and the rating at 7 and 14, each repeated
  // once, seven levels on; 16 stays empty. With prompts off, only the car offer at 2 remains, and
  // owning car 1 removes that too.
  const Case cases[] = {
      {"fresh player", true, false, false, {"", "", T, "", "", "", "", R, "", T, "", "", "", "", R}},
      {"car 1 owned", true, true, false, {"", "", "", "", "", "", "", R, "", "", "", "", "", "", R}},
      {"game rated", true, false, true, {"", "", T, "", "", "", "", "", "", T}},
      {"prompts off", false, false, false, {"", "", T}},
      {"prompts off, car owned", false, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One panel object serves all the cases, so all three switches are set again for each.
    panels->ShowInGamePrompts = c.prompts;
    PreferenceStore::SetInt("car1Owned", c.carOwned ? 1 : 0);
    GameManager::Instance->GameRated(c.rated);
    for (int n = 0; n <= 20; ++n) EXPECT_EQ(After(n), c.expected[n]) << "level number " << n;
  }
}

// The car rams the obstacle again and again: the hit plays to its end before another starts.
TEST(ObstacleSound, OneHitSoundAtATime) {
  testkit::World world;
  world.engine().AddSystem<AudioSystem>(false);
  GameObject* crate = GameObject::Create("crate");
  auto* audio = crate->AddComponent<AudioSource>();
  audio->clip = AudioClips::Get("obstacle_hit");
  // Stops here if the clip is missing, as its length is needed below.
  ASSERT_TRUE(audio->clip);
  auto* sound = crate->AddComponent<ObstacleSound>();
  world.Frames(2);
  EXPECT_FALSE(audio->isPlaying()) << "quiet until hit";

  GameObject* car = GameObject::Create("car");
  // The tag is the only difference set up between this object and `other`, so it decides which hit
  // sounds.
  car->tag = "Player";
  GameObject* other = GameObject::Create("other");
  sound->OnCollisionEnter(*other, {});
  EXPECT_FALSE(audio->isPlaying()) << "only the player's car sounds it";

  sound->OnCollisionEnter(*car, {});
  ASSERT_TRUE(audio->isPlaying());
  float length = audio->clip->length();
  world.Seconds(length * 0.5);
  float midway = audio->time();
  sound->OnCollisionEnter(*car, {});
  world.Frames(1);
  EXPECT_GT(audio->time(), midway) << "a hit while it sounds doesn't restart it";
  // By now about 1.1 lengths have passed since the first hit (0.5 + 0.6). Had the second hit
  // restarted the clip halfway, it would be only 0.6 through and still playing.
  world.Seconds(length * 0.6);
  EXPECT_FALSE(audio->isPlaying());
  sound->OnCollisionEnter(*car, {});
  EXPECT_TRUE(audio->isPlaying()) << "the next hit after the end plays again";
  // A time near zero shows the clip began again from its start.
  EXPECT_LT(audio->time(), 0.05f);
}

}  // namespace
}  // namespace sc
