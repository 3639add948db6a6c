/*
 * Builds the campaign's level grid and the list of the player's own levels, and hands the chosen
 * level on through shared state. UpdatePanel destroys and remakes the campaign tiles;
 * UpdateMyLevels reads the levels folder again when ShowTab brings up that tab. A press on a tile
 * sets or clears playingOwn before the garage opens, while a replay goes straight to the gameplay
 * scene. LateUpdate derives the arrows and dots from the scroll position, so no page number is
 * stored that could go stale.
 */
#include "menus/levels_panel.h"

#include "editor/level_picture.h"
#include "editor/level_store.h"
#include "flow/back_stack.h"
#include "flow/game_manager.h"
#include "flow/loading_manager.h"
#include "flow/scene_indexes.h"
#include "menus/garage_panel.h"
#include "menus/main_menu.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"
#include "platform/ui/selectable.h"
#include "platform/ui/theme.h"
#include "state/catalogue.h"
#include "state/ghost_run.h"
#include "state/number_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace sc {

void LevelsPanel::OpenPanel() {
  MainMenu::Instance->BackButton->SetActive(true);
  BackStack::Instance->Push(Panel);
}

void LevelsPanel::SelectLevel(int levelNumber) {
  // A level of the player's own may still be selected from an earlier press, so it is dropped
  // before a campaign number is stored.
  S_AllLevels::playingOwn.reset();
  S_AllLevels::Instance()->PP_CurrentLevelNumber(levelNumber);
  GaragePanel::Instance->OpenPanel();
}

void LevelsPanel::ReplayLevel(int levelNumber) {
  S_AllLevels::playingOwn.reset();
  S_AllLevels::Instance()->PP_CurrentLevelNumber(levelNumber);
  // Set before the load, so the flag is already up when the gameplay scene starts.
  GameManager::Instance->ReplayBest = true;
  LoadingManager::Instance->LoadScene(SceneIndexes::Gameplay, true, true, false);
}

// Returns null, after logging, when the template is missing or carries no LevelButton, so callers
// must check. Level numbers count from 0 but names and labels from 1: level 0 becomes "Level1".
LevelButton* LevelsPanel::MakeButton(const std::string& templateName, int levelNumber) {
  const Template* t = FindTemplate(templateName);
  GameObject* g = t ? Instantiate(*t, content->gameObject()) : nullptr;
  auto* b = g ? g->GetComponent<LevelButton>() : nullptr;
  if (!b) {
    Log::Error("level grid: template \"{}\" makes no level button", templateName);
    return nullptr;
  }
  g->name = "Level" + std::to_string(levelNumber + 1);
  b->levelNumberText->SetText(std::to_string(levelNumber + 1));
  return b;
}

// One star is enough to count as cleared. UpdatePanel calls this for unlocked levels only, which
// leaves locked tiles with their template's look.
void LevelsPanel::LookPressable(LevelButton& b, int levelNumber) {
  bool cleared = S_AllLevels::Instance()->TotalStarsEarned(levelNumber) >= 1;
  b.button->GetComponent<ui::Image>()->sprite = cleared ? ClearedLevelSprite : NewLevelSprite;
  b.levelNumberText->color = cleared ? levelButtonClearedColor : levelButtonNewColor;
}

void LevelsPanel::ShowBest(LevelButton& b, int levelNumber) {
  float best = S_AllLevels::Instance()->BestTime(levelNumber);
  // Zero means no best time yet. Both the time and the replay button then stay hidden.
  if (!(best > 0.f)) return;
  b.BestTimeText->SetText(MinutesSecondsHundredths(best));
  b.BestTimeText->gameObject()->SetActive(true);
  std::error_code ec;
  std::filesystem::path ghost = ghost_file::For(levelNumber);
  // The error_code overload reports a failed lookup as false instead of throwing, so an unreadable
  // ghost file merely leaves the replay button hidden.
  if (ghost.empty() || !std::filesystem::exists(ghost, ec)) return;
  b.ReplayButton->gameObject()->SetActive(true);
  b.ReplayButton->onClick.AddListener([this, levelNumber] { ReplayLevel(levelNumber); });
}

int LevelsPanel::PageCount() const {
  if (!scroll) return 1;
  float view = RectOf(scroll)->rect().w;
  float all = content->rect().w;
  // A partly filled last page counts as a page: 2130 units of content in an 852 unit view give
  // 2.5, so 3 pages. Taking off 0.01 keeps a rounding error from adding one, as 2.005 still gives
  // 2. A view without width counts as one page.
  return view > 0.f && all > view ? static_cast<int>(std::ceil(all / view - 0.01f)) : 1;
}

int LevelsPanel::CurrentPage() const {
  int pages = PageCount();
  // Pages are spread evenly over the scroll range 0 to 1. With 3 pages they sit at 0, 0.5 and 1,
  // and a position of 0.3 gives 0.6, which rounds to page 1.
  return pages > 1 ? static_cast<int>(std::lround(scroll->horizontalNormalizedPosition() * float(pages - 1))) : 0;
}

void LevelsPanel::Page(int step) {
  int pages = PageCount();
  // With a single page, the division by pages - 1 below would be by zero.
  if (pages < 2) return;
  int page = std::clamp(CurrentPage() + step, 0, pages - 1);
  scroll->SetHorizontalNormalizedPosition(static_cast<float>(page) / static_cast<float>(pages - 1));
}

void LevelsPanel::LateUpdate() {
  if (!scroll || !Panel->activeInHierarchy()) return;
  const int pages = scroll->gameObject()->activeInHierarchy() ? PageCount() : 0;  // the campaign's tab only
  const float at = scroll->horizontalNormalizedPosition();
  // At an end the arrow dims rather than hides: the focus stays on it, where hiding would hand
  // it to a tile and scroll that tile back into view.
  PageLeftButton->SetActive(pages > 1);
  PageRightButton->SetActive(pages > 1);
  auto light = [](GameObject* arrow, bool more) {
    arrow->Find("Icon")->GetComponent<ui::Image>()->color = more ? ui::theme::SecondaryText : ui::theme::Disabled;
  };
  // The small margins let a position that stops just short of an end still count as being there.
  light(PageLeftButton, at > 0.005f);
  light(PageRightButton, at < 0.995f);
  GameObject* dots = PageDots->gameObject();
  const auto& made = dots->children();
  // Dots are remade only when their number is wrong. One page, or the other tab, calls for none.
  if (static_cast<int>(made.size()) != (pages > 1 ? pages : 0)) {
    for (const auto& d : made) Destroy(d.get());
    for (int i = 0; pages > 1 && i < pages; ++i)
      ui::Place(ui::MakeImage(dots, "PageDot" + std::to_string(i + 1), "circle"), {0.5f, 0.5f}, {18.f, 18.f});
    PageDots->Layout();
    return;  // coloured next frame, once the old dots are gone
  }
  const int current = CurrentPage();
  for (size_t i = 0; i < made.size(); ++i)
    made[i]->GetComponent<ui::Image>()->color =
        static_cast<int>(i) == current ? ui::theme::Primary : ui::theme::Disabled;
}

// Only switches stars on, relying on a fresh tile having them all hidden. A count above the number
// of star objects is capped.
static void ShowStars(LevelButton& b, int stars) {
  for (int i = 0; i < std::min<int>(stars, static_cast<int>(b.Stars.size())); ++i) b.Stars[i]->SetActive(true);
}

void LevelsPanel::ShowTab(bool mine) {
  // Rebuilt before it is shown, so files added or removed since the last visit are taken into
  // account.
  if (mine) UpdateMyLevels();
  campaignScroll->SetActive(!mine);
  myLevelsScroll->SetActive(mine);
  for (auto [tab, on] : {std::pair{CampaignTab, !mine}, {MyLevelsTab, mine}})
    tab->GetComponent<ui::Button>()->colors.normalColor = on ? ui::theme::Primary : ui::theme::Secondary;
}

// Defined here because the header only forward-declares ThumbnailWorker, and unique_ptr needs the
// complete type to delete it.
LevelsPanel::LevelsPanel() = default;
LevelsPanel::~LevelsPanel() = default;

void LevelsPanel::UpdateMyLevels() {
  if (!thumbnails_) thumbnails_ = std::make_unique<ThumbnailWorker>(Engine::Current().mainThreadQueue(), ThumbnailFolder());
  for (const auto& child : myLevelsContent->gameObject()->children()) {
    // Destruction is deferred, so the old tiles are hidden at once to keep them from showing among
    // the new ones.
    child->SetActive(false);
    Destroy(child.get());
  }
  const Template* t = FindTemplate(kMyLevelTemplate);
  auto levels = ReadMyLevels(MyLevelsFolder());
  MyLevelsEmptyText->SetActive(levels.empty());
  // These tiles form a single row, one column each, unlike the campaign's two rows.
  myLevelsContent->sizeDelta.x = kColumnPitch * static_cast<float>(levels.size());
  for (size_t i = 0; i < levels.size() && t; ++i) {
    GameObject* g = Instantiate(*t, myLevelsContent->gameObject());
    auto* b = g->GetComponent<MyLevelButton>();
    g->name = "MyLevel" + std::to_string(i + 1);
    ui::RectTransform* rect = b->button->GetComponent<ui::RectTransform>();
    ui::SetLeft(*rect, kColumnPitch * static_cast<float>(i));
    ui::SetRight(*rect, -kColumnPitch * static_cast<float>(i));
    const MyLevel& mine = levels[i];
    if (!mine.level) {
      // A broken file says why, and can't be played.
      b->nameText->SetText(mine.file.filename().string());
      if (b->thumbnail) b->thumbnail->gameObject()->SetActive(false);  // its reason takes the room
      b->detailText->SetText(mine.error);
      b->button->GetComponent<ui::Image>()->sprite = "level_button_locked";
      b->nameText->color = b->detailText->color = ui::theme::Danger;
      b->bestText->SetText("Can't be played");
      b->button->interactable = false;
      continue;
    }
    b->nameText->SetText(mine.level->name);
    if (b->thumbnail)
      thumbnails_->Request(*mine.level, mine.key, [tile = Ref<ui::Image>(b->thumbnail)](Image picture) {
        if (tile) tile->texture = Texture::FromImage(picture), tile->color = ui::theme::White;
      });
    b->detailText->SetText(fmt::format("{}, {} s", mine.level->theme, mine.level->LevelTime));
    float best = S_AllLevels::OwnBestTime(mine.key);
    b->bestText->SetText(best > 0.f ? "Best " + MinutesSecondsHundredths(best) : std::string("Not yet finished"));
    S_AllLevels::OwnLevel own{mine.file, mine.level->name, mine.key};
    // Captures a copy, since the levels read above are gone when this function returns.
    b->button->onClick.AddListener([own] {
      S_AllLevels::playingOwn = own;
      GaragePanel::Instance->OpenPanel();
    });
  }
}

void LevelsPanel::UpdatePanel() {
  auto levels = S_AllLevels::Instance();
  rectLeft = 0;
  rectRight = 0;
  for (const auto& child : content->gameObject()->children()) Destroy(child.get());
  // Wide enough for every column, so the last one scrolls into view; the templates take their
  // width from it.
  content->sizeDelta.x = kColumnPitch * static_cast<float>((levels->TotalLevels() + 1) / 2);

  LevelButton* next = MakeButton(levels->levelButtonTemplate, 0);  // the last one unlocked: the level to play next
  // The first level is opened whatever the unlocked count says, and it fills the top of column 0,
  // so the loop starts with the bottom row.
  if (LevelButton* first = next) {
    first->button->interactable = true;
    first->button->onClick.AddListener([this] { SelectLevel(0); });
    isTopButton = false;
    ui::RectTransform* rect = first->button->GetComponent<ui::RectTransform>();
    ui::SetLeft(*rect, 0);
    ui::SetRight(*rect, 0);
    ShowStars(*first, levels->TotalStarsEarned(0));
    LookPressable(*first, 0);
    ShowBest(*first, 0);
  }
  const int unlocked = levels->PP_UnlockedLevels();
  for (int n = 1; n < levels->TotalLevels(); ++n) {
    const bool top = isTopButton;
    isTopButton = !isTopButton;
    LevelButton* b = MakeButton(top ? levels->levelButtonTemplate : levels->levelButtonTemplate2, n);
    if (!b) continue;
    ui::RectTransform* rect = b->button->GetComponent<ui::RectTransform>();
    ui::SetLeft(*rect, rectLeft);
    ui::SetRight(*rect, rectRight);
    // A column is full after its bottom tile, so only then do the offsets move on. Levels 1, 2 and
    // 3 get left offsets of 0, 213 and 213. The right offset mirrors the left, which shifts a tile
    // without changing its width.
    if (!top) {
      rectLeft += kColumnPitch;
      rectRight -= kColumnPitch;
    }
    // The unlocked count includes level 0: a count of 3 opens levels 0, 1 and 2, and next ends on
    // level 2.
    if (n < unlocked) {
      next = b;
      b->button->interactable = true;
      b->button->onClick.AddListener([this, n] { SelectLevel(n); });
      LookPressable(*b, n);
      ShowBest(*b, n);
    }
    ShowStars(*b, levels->TotalStarsEarned(n));
  }
  if (next) ui::FocusFirst(Panel, {next->button});
}

// The width is set as a difference from the parent's. A parent 1280 wide with 200 of side room
// leaves 1080, which holds 5 columns or 1065 units, so sizeDelta.x becomes -215. At least one
// column is kept however narrow the window.
void WholeColumns::Fit() {
  auto* rect = gameObject()->GetComponent<ui::RectTransform>();
  auto* parent = gameObject()->parent() ? gameObject()->parent()->GetComponent<ui::RectTransform>() : nullptr;
  if (!rect || !parent) return;
  const float room = parent->rect().w - sideRoom;
  const float columns = std::max(1.f, std::floor(room / LevelsPanel::kColumnPitch));
  rect->sizeDelta.x = columns * LevelsPanel::kColumnPitch - parent->rect().w;
}

}  // namespace sc
