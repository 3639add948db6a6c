#pragma once
// The level grid: a horizontally scrolling grid of two rows, rebuilt on each ordinary arrival
// in the menu; unlocked levels open the garage, locked ones stay as their template draws them.
#include "platform/core/object.h"

#include <glm/glm.hpp>

#include <memory>

#include <string>
#include <vector>

namespace sc {

class ThumbnailWorker;

namespace ui {
class Button;
class Image;
class LayoutGroup;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace ui

// The component of both level-button templates.
class LevelButton : public Component {
 public:
  ui::Text* levelNumberText = nullptr;
  std::vector<GameObject*> Stars;  // hidden in the template
  ui::Button* button = nullptr;
  ui::Text* BestTimeText = nullptr;  // under the stars, hidden until the level has a best time
  ui::Button* ReplayButton = nullptr;  // hidden until the level has a ghost to replay
};

// The component of a "My levels" tile: a level file of the player's own.
class MyLevelButton : public Component {
 public:
  ui::Button* button = nullptr;
  ui::Text* nameText = nullptr;
  ui::Text* detailText = nullptr;  // the theme and time limit, or why the file does not read
  ui::Text* bestText = nullptr;
  ui::Image* thumbnail = nullptr;  // a plain placeholder until the level's picture is made
};

// The grid's scroll view, as wide as the whole columns that fit beside `sideRoom` units of
// its parent and centred in it: on a narrow window no tile is cut at the view's edge.
class WholeColumns : public Component {
 public:
  float sideRoom = 200.f;

  void OnEnable() override { Fit(); }
  void LateUpdate() override { Fit(); }  // the window may be resized at any time

 private:
  void Fit();
};

class LevelsPanel : public Component {
 public:
  static inline Ref<LevelsPanel> Instance;
  // Layout units between two columns of the grid.
  static constexpr float kColumnPitch = 213.f;
  static constexpr const char* kMyLevelTemplate = "my_level_button";

  GameObject* Panel = nullptr;
  ui::RectTransform* content = nullptr;
  std::string ClearedLevelSprite;
  std::string NewLevelSprite;
  glm::vec4 levelButtonNewColor{1.f};
  glm::vec4 levelButtonClearedColor{1.f};
  // The second tab: the levels in the player's levels folder.
  GameObject* CampaignTab = nullptr;
  GameObject* MyLevelsTab = nullptr;
  GameObject* campaignScroll = nullptr;
  GameObject* myLevelsScroll = nullptr;
  ui::RectTransform* myLevelsContent = nullptr;
  GameObject* MyLevelsEmptyText = nullptr;
  bool isTopButton = true;
  float rectLeft = 0;
  float rectRight = 0;
  // The grid scrolls sideways past the screen's edge: arrows to the columns out of view and a
  // dot per page say there is more.
  ui::ScrollRect* scroll = nullptr;
  GameObject* PageLeftButton = nullptr;
  GameObject* PageRightButton = nullptr;
  ui::LayoutGroup* PageDots = nullptr;

  LevelsPanel();
  ~LevelsPanel() override;
  void Awake() override { Instance = this; }
  void LateUpdate() override;
  void Init() { UpdatePanel(); }
  void UpdatePanel();
  void OpenPanel();
  void SelectLevel(int levelNumber);
  void ShowCampaign() { ShowTab(false); }
  void ShowMyLevels() { ShowTab(true); }
  // Watches the level's best run: the mission scene plays its ghost alone.
  void ReplayLevel(int levelNumber);
  void PageLeft() { Page(-1); }
  void PageRight() { Page(1); }
  int PageCount() const;
  int CurrentPage() const;

 private:
  LevelButton* MakeButton(const std::string& templateName, int levelNumber);
  void LookPressable(LevelButton& b, int levelNumber);
  void ShowBest(LevelButton& b, int levelNumber);
  void ShowTab(bool mine);
  void UpdateMyLevels();
  void Page(int step);

  std::unique_ptr<ThumbnailWorker> thumbnails_;  // made on the first visit to "My levels"
};

}  // namespace sc
