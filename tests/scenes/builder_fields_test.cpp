// Scripts find objects by name, and objects code refers to are named after the field that holds
// them: each scene builder's field-held objects must carry their field's name, and that name
// must lead a script to that very object and not to another of the same name.
#include "audio/sound_manager.h"
#include "editor/level_editor.h"
#include "flow/bottom_left_panel.h"
#include "flow/game_manager.h"
#include "flow/information_panel.h"
#include "flow/loading_manager.h"
#include "mission/gameplay.h"
#include "mission/level.h"
#include "mission/level_props.h"
#include "platform/audio/source/audio_source.h"
#include "platform/audio/source/audio_system.h"
#include "platform/automation/script.h"
#include "platform/particles/particle_system.h"
#include "platform/prefs/prefs.h"
#include "platform/resources/resource_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "scenes/editor_scene.h"
#include "scenes/flow_scenes.h"
#include "scenes/gameplay_scene.h"
#include "scenes/level_builder.h"
#include "scenes/sample.h"
#include "scenes/sample_components.h"
#include "state/catalogue.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sc {
namespace {

// One row of a case's table: a name, and the object that the built scene holds in that field. The
// pointer is only borrowed from the scene, so a row is of use only while that scene's world
// stands.
struct Field {
  std::string name;  // the name a script uses
  // Null when the field was never set; the test checks this before it reads the object's name.
  GameObject* object;
};

// Two overloads let FIELD take a field of either kind: an object stands for itself, and a
// component stands for the object it sits on. A null component gives a null object, so an unset
// field ends up as a named test failure and not as a crash here.
GameObject* ObjectOf(GameObject* g) { return g; }
GameObject* ObjectOf(Component* c) { return c ? c->gameObject() : nullptr; }

// The field and the name its object must carry: the field's own.
#define FIELD(owner, member) Field{#member, ObjectOf((owner)->member)}

// A scene's builder and the reader of its fields are kept apart as two functions because the table
// is made before any scene exists. The test runs build first and only then fields, whose lookups
// search the live scene.
struct SceneCase {
  const char* scene;
  std::function<void(SceneBuild&)> build;
  std::function<std::vector<Field>()> fields;  // read once the scene is built
};

std::vector<SceneCase> Cases() {
  // Relative to the content folder, so the working folder does not matter. The level_00 builder
  // captures the path by value, since it runs after this function has returned.
  auto levels = ResourceStore::ContentDir() / ".." / "tests" / "levels";
  return {
      {"Loading", BuildLoadingScene,
       [] {
         auto* d = FindObjectOfType<LoadingDetails>();
         return std::vector<Field>{FIELD(d, loadingText)};
       }},
      {"Persistent", BuildPersistentScene,
       [] {
         // The fields of this scene are spread over three components, so each owner is looked up
         // by its type before its fields are read through it.
         auto* game = FindObjectOfType<GameManager>();
         auto* sm = FindObjectOfType<SoundManager>();
         auto* blp = FindObjectOfType<BottomLeftPanel>();
         return std::vector<Field>{FIELD(game, TopRightPanel), FIELD(game, cashButtonText), FIELD(sm, MusicSource),
                                   FIELD(sm, SFXSource),       FIELD(blp, StoreButton),     FIELD(blp, MoreGamesButton),
                                   FIELD(blp, AnimatedObject)};
       }},
      {"InformationPanel", BuildInformationScene,
       [] {
         auto* d = FindObjectOfType<InformationDetails>();
         return std::vector<Field>{FIELD(d, infoHeading), FIELD(d, infoParagraph), FIELD(d, infoDetail)};
       }},
      {"Gameplay", BuildGameplayScene,
       [] {
         // Most rows use FIELD, but array elements are written out by hand: the macro would turn
         // StarParticles[0] into a name with brackets, while the object is called StarParticles0.
         // The name MissionRewardTotalReward stands in two rows, for the field of that name and
         // for singleCoinsText, so both fields must lead to the same object.
         auto* gp = FindObjectOfType<Gameplay>();
         auto* volume = FindObjectOfType<GlobalVolumeManager>();
         auto* systems = FindObjectOfType<GameplayParticleSystems>();
         return std::vector<Field>{
             FIELD(gp, MainPanel),
             FIELD(gp, levelStartCountdownImage),
             FIELD(gp, levelTimerText),
             FIELD(gp, levelNumberText),
             FIELD(gp, MissionRewardText),
             FIELD(gp, MissionRewardTimeText),
             FIELD(gp, MissionRewardTotalReward),
             FIELD(gp, TrippleRewardAdButtonText),
             FIELD(gp, TrippledRewardText),
             FIELD(gp, NextMissionButton),
             FIELD(gp, TrippleRewardButton),
             FIELD(gp, TrippleRewardBackground),
             FIELD(gp, RewardsNotAvailabalePanel),
             FIELD(gp, CheckMoreCarsPanels),
             FIELD(gp, MissionFailReasonText),
             FIELD(gp, RespawnTimerNew),
             FIELD(gp, RespawnFillImage),
             {"StarParticles0", gp->StarParticles[0]},
             {"StarParticles1", gp->StarParticles[1]},
             {"StarParticles2", gp->StarParticles[2]},
             {"MissionRewardTotalReward", gp->singleCoinsText},  // the single reward is the total
             FIELD(gp, DoubleCoinsText),
             FIELD(gp, DoubleCoinsText2),
             FIELD(gp, CompletePanelCash),
             FIELD(volume, NosEffectVolume),
             FIELD(systems, Fire),
         };
       }},
      {"level_00", [levels](SceneBuild& b) { BuildLevelScene(b, levels / "level_00.json"); },
       [] {
         // The scene comes from the tests' own level file, and only the two points that Level
         // itself holds are checked.
         auto* level = FindObjectOfType<Level>();
         return std::vector<Field>{FIELD(level, SpawnPoint), FIELD(level, FinishPoint)};
       }},
      {"Editor", BuildEditorScene,
       [] {
         auto* e = FindObjectOfType<LevelEditor>();
         return std::vector<Field>{FIELD(e, EditorPanel),         FIELD(e, EditorPalette),      FIELD(e, EditorCheckText),
                                   FIELD(e, EditorTimesText),     FIELD(e, EditorSelectionText), FIELD(e, EditorLevelText),
                                   FIELD(e, EditorStatusText),    FIELD(e, EditorRestorePanel), FIELD(e, EditorDrivePanel),
                                   FIELD(e, EditorDriveText),     FIELD(e, EditorCamera),       FIELD(e, EditorFocus),
                                   FIELD(e, EditorCourse),        FIELD(e, EditorMarks),        FIELD(e, EditorGhostLine),
                                   FIELD(e, EditorNameField)};
       }},
      {"sample", BuildSampleScene,
       [] {
         auto* ticker = FindObjectOfType<SampleTicker>();
         auto* counter = FindObjectOfType<TapCounter>();
         return std::vector<Field>{FIELD(ticker, Done), FIELD(counter, Counter)};
       }},
  };
}

class BuilderFieldsTest : public ::testing::Test {
 protected:
  // Runs before the test body, so the catalogue's kinds are registered before the first scene is
  // built.
  void SetUp() override { RegisterCatalogueKinds(); }
  // A member of the fixture, so the folder outlives every world made in the loop; all the cases
  // open their preferences in it.
  testkit::TempDir dir;
};

TEST_F(BuilderFieldsTest, EveryFieldHeldObjectIsFoundByItsFieldsName) {
  for (const SceneCase& c : Cases()) {
    SCOPED_TRACE(c.scene);
    // Declared inside the loop, so each scene gets a world of its own, which is destroyed before
    // the next case begins.
    testkit::World world;
    // The preferences are opened and both systems added before MakeScene, so they are already
    // there when the builder runs.
    PreferenceStore::Open(dir.path());
    world.engine().AddSystem<AudioSystem>(false);
    world.engine().AddSystem<ui::EventSystem>();
    ASSERT_TRUE(world.MakeScene(3, c.build, c.scene));
    for (const Field& f : c.fields()) {
      // This has to be an ASSERT, as the next line reads through the pointer. It ends the whole
      // test, so the scenes after this one are not tried.
      ASSERT_NE(f.object, nullptr) << f.name << " is not set";
      EXPECT_EQ(f.object->name, f.name) << "the object " << f.name << " holds";
      // The name alone is not enough: with two objects called StoreButton, the one in the field
      // passes the check above, yet a script may be led to the other. Comparing pointers catches
      // that.
      EXPECT_EQ(ScriptRunner::FindObject(f.name), f.object) << "a script's " << f.name << " finds another object";
    }
  }
}

}  // namespace
}  // namespace sc
