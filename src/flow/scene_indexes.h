#pragma once
// The scenes of the build by index. Levels follow the fixed scenes: level n is FirstLevel + n.
namespace sc {

enum class SceneIndexes : int {
  Loading_Panel = 0,
  Persistent = 1,  // long-lived components; loaded once, never unloaded
  Main_Menu = 2,
  Gameplay = 3,
  Information_Panel = 4,
  FirstLevel = 5,
  Editor = -2,    // apart from the levels, whose number grows with the content
  OwnLevel = -3,  // the player's own level being played (S_AllLevels::playingOwn)
};

constexpr int BuildIndex(SceneIndexes s) { return static_cast<int>(s); }
constexpr int LevelBuildIndex(int level) { return BuildIndex(SceneIndexes::FirstLevel) + level; }

}  // namespace sc
