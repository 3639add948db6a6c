/*
 * Fills the SceneLoader with pairs of build index and named builder, so that a scene can later be
 * loaded by its index. RegisterScenes enters the fixed scenes, then one scene for each level file,
 * and returns the index of the loading scene. Development scenes live in a separate table and
 * enter the loader only through RegisterDevScene, one name at a time.
 */
#include "scenes/scenes.h"

#include "flow/scene_indexes.h"

#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/resources/content_reader.h"
#include "platform/resources/resource_store.h"
#include "scenes/ad_test_scene.h"
#include "scenes/editor_scene.h"
#include "scenes/flow_scenes.h"
#include "mission/mission_autopilot.h"
#include "platform/vehicle/autopilot.h"
#include "scenes/gallery.h"
#include "scenes/gameplay_scene.h"
#include "scenes/level_builder.h"
#include "scenes/main_menu_scene.h"
#include "scenes/sample.h"
#include "scenes/test_track.h"
#include "state/catalogue.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace sc {
namespace {

// The table is built on the first call and shared afterwards, so the returned reference stays
// valid. Each key is repeated as the scene's own name; keep the two equal.
const std::map<std::string, SceneBuilder>& DevScenes() {
  static const std::map<std::string, SceneBuilder> scenes = {
      {"adtest", {"adtest", BuildAdTestScene}},
      {"gallery", {"gallery", BuildGalleryScene}},
      {"sample", {"sample", BuildSampleScene}},
      {"testtrack", {"testtrack", [](SceneBuild& b) {
         BuildTestTrack(b);
         // With --autopilot, its car drives itself round.
         b.Step([] {
           // Needs both a pilot in the scene and the autopilot run enabled; otherwise the car is
           // left as built.
           if (auto* pilot = FindObjectOfType<Autopilot>(); pilot && MissionAutopilot::run().enabled) pilot->SetEnabled(true);
         });
       }}},
  };
  return scenes;
}

}  // namespace

std::filesystem::path LevelsDir(const std::filesystem::path& levelsDir) {
  return levelsDir.empty() ? ResourceStore::ContentDir() / "levels" : levelsDir;
}

std::vector<std::filesystem::path> LevelFiles(const std::filesystem::path& levelsDir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With the error code, a folder that is missing or can't be opened gives an empty list instead
  // of an exception. Subfolders are not searched.
  for (const auto& e : std::filesystem::directory_iterator(LevelsDir(levelsDir), ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified, and a level's index follows from its place here. Names compare
  // as text, so level10.json comes before level2.json.
  std::sort(files.begin(), files.end());
  return files;
}

int RegisterScenes(const std::filesystem::path& levelsDir) {
  RegisterCatalogueKinds();
  SceneLoader::Register(BuildIndex(SceneIndexes::Loading_Panel), {"Loading", BuildLoadingScene});
  SceneLoader::Register(BuildIndex(SceneIndexes::Persistent), {"Persistent", BuildPersistentScene});
  SceneLoader::Register(BuildIndex(SceneIndexes::Main_Menu), {"MainMenu", BuildMainMenuScene});
  SceneLoader::Register(BuildIndex(SceneIndexes::Gameplay), {"Gameplay", BuildGameplayScene});
  SceneLoader::Register(BuildIndex(SceneIndexes::Information_Panel), {"InformationPanel", BuildInformationScene});
  SceneLoader::Register(BuildIndex(SceneIndexes::Editor), {"Editor", BuildEditorScene});
  SceneLoader::Register(BuildIndex(SceneIndexes::OwnLevel), {"OwnLevel", [](SceneBuild& b) {
                          // Checked when the scene is built, not when it is registered, since the
                          // level may be chosen in between.
                          if (!S_AllLevels::playingOwn) throw ContentError("no level of one's own is chosen to play");
                          BuildLevelScene(b, S_AllLevels::playingOwn->file);
                        }});
  // Levels take consecutive indexes from here: three files get FirstLevel, FirstLevel + 1 and
  // FirstLevel + 2. A fixed scene must not use an index in that range.
  int index = BuildIndex(SceneIndexes::FirstLevel);
  for (const auto& file : LevelFiles(levelsDir)) {
    // The path is captured by value because the builder outlives the loop. The scene is named
    // after the file without its extension.
    SceneLoader::Register(index++, {file.stem().string(), [file](SceneBuild& b) { BuildLevelScene(b, file); }});
  }
  return BuildIndex(SceneIndexes::Loading_Panel);
}

std::vector<std::string> DevSceneNames() {
  std::vector<std::string> names;
  for (const auto& [name, b] : DevScenes()) names.push_back(name);
  return names;
}

int RegisterDevScene(const std::string& name) {
  constexpr int kDevSceneIndex = -10;
  // An unknown name throws std::out_of_range from at(). Every development scene uses this same
  // index.
  SceneLoader::Register(kDevSceneIndex, DevScenes().at(name));
  return kDevSceneIndex;
}

}  // namespace sc
