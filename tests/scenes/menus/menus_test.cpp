// The real menu scene on the real start-up: its entries, the level grid and the garage.
#include "scenes/flow/flow_fixture.h"

#include "flow/back_stack.h"
#include "flow/bottom_left_panel.h"
#include "menus/garage_panel.h"
#include "menus/levels_panel.h"
#include "menus/store_panel.h"
#include "platform/input/input.h"
#include "platform/particles/particle_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

namespace sc {
namespace {

// Helpers for the live menu scene. They look the singletons up at each call and don't check for
// null, so the menu must be loaded before any of them is used.
class MenuTest : public FlowTest {
 protected:
  static GameObject* Menu(std::string_view path) { return SceneLoader::GetSceneByBuildIndex(2)->Find(path); }
  // Takes the number printed on the tile, which starts at 1, while the saved level numbers start
  // at 0: tile 2 is level 1.
  static GameObject* Level(int shown) {
    return LevelsPanel::Instance->content->gameObject()->Find("Level" + std::to_string(shown));
  }
  // UpdatePanel leaves the old buttons among the children, marked destroyed, until the frame ends.
  // Skipping them keeps a rebuilt grid from being counted twice.
  static std::vector<std::string> LevelNames() {
    std::vector<std::string> names;
    for (const auto& c : LevelsPanel::Instance->content->gameObject()->children())
      if (!c->destroyed()) names.push_back(c->name);
    return names;
  }
  static GaragePanel& Garage() { return *GaragePanel::Instance; }
  // One entry per car in garage order, so a single comparison shows both that the right model is
  // visible and that no other is.
  static std::vector<bool> ModelsShown() {
    std::vector<bool> shown;
    for (GameObject* car : Garage().Cars) shown.push_back(car->activeSelf());
    return shown;
  }
  // Runs the menu's entry again, as on the way back from a mission. Flags such as CheckMoreCars
  // must be set before the call, since the entry acts on them.
  void Enter() {
    MainMenu::Instance->InitMainMenu();
    world.Frames(1);
  }
};

TEST_F(MenuTest, TheGridPlacesColumnsOfTwoAndUnlocksInTurn) {
  // Two more scenes on top of the five levels already there make seven, so the last column is only
  // half filled.
  for (int index : {10, 11}) SceneLoader::Register(index, {"Extra", [](SceneBuild&) {}});
  // Level index 0 is the tile shown as 1. With two levels unlocked, the first three tiles cover
  // every look: cleared with stars, open without stars, and locked.
  S_AllLevels::Instance()->SetTotalStars(0, 3);
  S_AllLevels::Instance()->PP_UnlockedLevels(2);
  LevelsPanel::Instance->UpdatePanel();
  LevelsPanel::Instance->UpdatePanel();  // the old buttons are gone once the frame ends
  world.Frames(1);
  ASSERT_EQ(LevelNames(), (std::vector<std::string>{"Level1", "Level2", "Level3", "Level4", "Level5", "Level6", "Level7"}));

  const float firstLeft = ui::RectOf(Level(1))->rect().x;
  for (int shown = 1; shown <= 7; ++shown) {
    SCOPED_TRACE(shown);
    ui::RectTransform* rt = ui::RectOf(Level(shown));
    // Integer division pairs the tiles into columns: 1 and 2 give 0, 3 and 4 give 1, and 7 gives
    // 3, so tile 7 sits three pitches right of the first.
    EXPECT_FLOAT_EQ(rt->rect().x - firstLeft, LevelsPanel::kColumnPitch * static_cast<float>((shown - 1) / 2));
    EXPECT_EQ(rt->anchorMin.y, shown % 2 == 1 ? 0.5f : 0.f) << "odd numbers on the top row";
    EXPECT_EQ(Level(shown)->GetComponent<LevelButton>()->levelNumberText->text(), std::to_string(shown));
  }
  EXPECT_GE(LevelsPanel::Instance->content->rect().w, ui::RectOf(Level(7))->rect().x + ui::RectOf(Level(7))->rect().w)
      << "the last column fits in the content";

  auto look = [](int shown) { return Level(shown)->GetComponent<ui::Image>()->sprite; };
  EXPECT_EQ(look(1), "level_button_cleared");
  EXPECT_TRUE(Level(1)->Find("Star3")->activeSelf());
  EXPECT_EQ(look(2), "level_button");
  EXPECT_FALSE(Level(2)->Find("Star1")->activeSelf());
  EXPECT_EQ(look(3), "level_button_locked");
  EXPECT_FALSE(Level(3)->GetComponent<ui::Button>()->interactable);
  EXPECT_FALSE(events->TapObject(Level(3)));

  LevelsPanel::Instance->OpenPanel();
  world.Frames(1);
  ASSERT_TRUE(events->TapObject(Level(2)));
  EXPECT_EQ(S_AllLevels::Instance()->PP_CurrentLevelNumber(), 1);
  EXPECT_TRUE(Garage().Panel()->activeInHierarchy());
  EXPECT_EQ(BackStack::Instance->CurrentPanel(), Garage().Panel());
}

// On a window narrower than the reference the grid shows whole columns, centred, rather than a
// tile cut by the scroll view's edge.
TEST_F(MenuTest, TheGridShowsWholeColumnsCentredAtEveryWindowSize) {
  // Five more scenes make ten levels, which is five columns of two.
  for (int index : {10, 11, 12, 13, 14}) SceneLoader::Register(index, {"Extra", [](SceneBuild&) {}});
  LevelsPanel::Instance->UpdatePanel();
  LevelsPanel::Instance->OpenPanel();
  for (glm::ivec2 window : {glm::ivec2{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}, {2400, 1080}}) {
    SCOPED_TRACE(testing::Message() << window.x << "x" << window.y);
    ui::Canvas::SetWindowSize(window);
    world.Frames(1);
    const Rect view = ui::RectOf(Menu("MenuCanvas/LevelsPanel/LevelsScroll"))->WorldRect();
    const Rect canvas = ui::RectOf(Menu("MenuCanvas"))->WorldRect();
    EXPECT_NEAR(view.x + view.w / 2, canvas.x + canvas.w / 2, 0.5f) << "centred";
    int whole = 0;
    for (int shown = 1; shown <= 10; ++shown) {
      const Rect tile = ui::RectOf(Level(shown))->WorldRect();
      // A tile must lie wholly in view or wholly past the right edge. Nothing has been scrolled,
      // so no tile is expected off the left. The half unit allows for rounding.
      const bool inside = tile.x >= view.x - 0.5f && tile.x + tile.w <= view.x + view.w + 0.5f;
      const bool outside = tile.x >= view.x + view.w - 0.5f;
      EXPECT_TRUE(inside || outside) << "level " << shown << " is cut at the view's edge";
      whole += inside;
    }
    // Eight whole tiles are four columns of two, so even the 800 pixel window may hide no more
    // than the fifth column.
    EXPECT_GE(whole, 8) << "at least four columns fit";
  }
  // The window size is set through a static call and not through this test's world, so it is put
  // back for whatever runs next.
  ui::Canvas::SetWindowSize({1280, 720});
}

TEST_F(MenuTest, SteppingThroughCarsSelectsOwnedOnesAndRevealsOnlyTheLast) {
  auto cars = S_AllCars::Instance();
  // Owning cars 0 and 2 but not 1 makes the first step land on a car for sale and the second on an
  // owned one.
  cars->BuyCar(2, false);
  Garage().OpenPanel();
  Garage().NextCar();
  EXPECT_EQ(cars->PP_CurrentCar(), 0) << "an unowned car on show is not selected";
  EXPECT_TRUE(Garage().BuyCarButton->activeSelf());
  EXPECT_FALSE(Garage().PlayButton->activeSelf());
  // Keeps the second step inside the delay before a model is revealed, so car 1's reveal is still
  // pending when car 2 replaces it. Car 1 must then never appear.
  world.Frames(2);  // under 0.1 s
  Garage().NextCar();
  // The selection changes at once, before the model is revealed.
  EXPECT_EQ(cars->PP_CurrentCar(), 2);
  world.Seconds(0.15);
  EXPECT_EQ(ModelsShown(), (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(Garage().CarsName->text(), "Rockhopper");

  const Gradient& g = Garage().SparkParticle->colorOverLifetime();
  EXPECT_EQ(g.Evaluate(0.f), glm::vec4(1.f, 235.f / 255.f, 4.f / 255.f, 1.f)) << "car 2's yellow, opaque at birth";
  EXPECT_EQ(g.Evaluate(1.f).a, 0.f);
  EXPECT_TRUE(Garage().SparkParticle->isPlaying());
  // With the 0.15 s already run this makes 0.65 s since the last switch, just past the 0.6 s for
  // which the sparks play.
  world.Seconds(0.5);
  EXPECT_FALSE(Garage().SparkParticle->isPlaying()) << "0.6 s after the latest switch";

  // Two steps go from car 2 to car 4, the last of the five, and the third must leave it there.
  Garage().NextCar();
  Garage().NextCar();
  Garage().NextCar();  // past the last: nothing
  EXPECT_EQ(Garage().currentCar, 4);
  EXPECT_FALSE(Garage().NextButton->activeSelf());
}

// Tries the purchase one coin short, where cash, ownership, selection and buttons must all stay as
// they were, and then with 500 to spare, where exactly that much must remain.
TEST_F(MenuTest, BuyingTakesThePriceOrChangesNothing) {
  auto cars = S_AllCars::Instance();
  Garage().OpenPanel();
  Garage().NextCar();
  Cash(cars->CarPrices[1] - 1);
  Garage().BuyCar();
  EXPECT_FALSE(cars->IsCarBought(1));
  EXPECT_EQ(Cash(), cars->CarPrices[1] - 1);
  EXPECT_TRUE(Garage().BuyCarButton->activeSelf());
  EXPECT_EQ(cars->PP_CurrentCar(), 0);

  Cash(cars->CarPrices[1] + 500);
  Garage().BuyCar();
  EXPECT_TRUE(cars->IsCarBought(1));
  EXPECT_EQ(Cash(), 500);
  EXPECT_EQ(cars->PP_CurrentCar(), 1);
  EXPECT_TRUE(Garage().PlayButton->activeSelf());
  EXPECT_FALSE(Garage().BuyCarButton->activeSelf());
}

TEST_F(MenuTest, TheBuyButtonSaysBuyWithThePriceAndGreysWhenTheCashFallsShort) {
  auto cars = S_AllCars::Instance();
  GameObject* buy = Garage().BuyCarButton;
  Garage().OpenPanel();
  // The two amounts sit on either side of the limit: exactly the price is enough, and one less is
  // not.
  for (auto [cash, colour] : {std::pair{cars->CarPrices[1], ui::theme::Primary}, {cars->CarPrices[1] - 1, ui::theme::Disabled}}) {
    SCOPED_TRACE(cash);
    // The cash is set while car 0 is on show, so the step to car 1 has to colour the button for
    // the new amount.
    Cash(cash);
    Garage().NextCar();
    EXPECT_EQ(buy->Find("Label")->GetComponent<ui::Text>()->text(), "BUY");
    EXPECT_EQ(Garage().carPriceText->text(), "8,000");
    EXPECT_EQ(buy->GetComponent<ui::Button>()->colors.normalColor, colour);
    EXPECT_TRUE(buy->GetComponent<ui::Button>()->interactable) << "a press still says what is missing";
    // Back to car 0, so that the next round's step lands on car 1 again.
    Garage().PreviousCar();
  }
}

TEST_F(MenuTest, CheckMoreCarsOpensTheGarageOnTheNextUnownedCar) {
  auto cars = S_AllCars::Instance();
  // With cars 1 and 2 owned and 1 selected, the search has to start after the selected car and
  // pass over car 2, which leaves car 3.
  cars->BuyCar(1, false);
  cars->BuyCar(2, false);
  cars->PP_CurrentCar(1);
  GameManager::Instance->CheckMoreCars = true;
  GameManager::Instance->TryNewCar = true;  // check-more-cars wins and leaves this one set
  Enter();
  EXPECT_FALSE(GameManager::Instance->CheckMoreCars);
  EXPECT_TRUE(GameManager::Instance->TryNewCar);
  EXPECT_TRUE(Garage().Panel()->activeSelf());
  EXPECT_FALSE(MainMenu::Instance->Panel->activeSelf());
  EXPECT_TRUE(MainMenu::Instance->BackImage->activeSelf());
  EXPECT_EQ(ModelsShown(), (std::vector<bool>{false, false, false, true, false}));
  EXPECT_EQ(Garage().carPriceText->text(), "25,000");
  EXPECT_FALSE(Garage().PlayButton->activeSelf());
  // Car 3 is only on show. The selection stays with an owned car, so a mission can't be started in
  // one that was never bought.
  EXPECT_EQ(cars->PP_CurrentCar(), 1);

  // Nothing unowned after the selected car: the selected car is shown instead of nothing.
  cars->BuyCar(3, false);
  cars->BuyCar(4, false);
  GameManager::Instance->CheckMoreCars = true;
  Enter();
  // Cars 1 to 4 are now all owned, so the search runs off the end and falls back to the selected
  // car 1.
  EXPECT_EQ(Garage().currentCar, 1);
  EXPECT_EQ(ModelsShown(), (std::vector<bool>{false, true, false, false, false}));
  EXPECT_TRUE(Garage().PlayButton->activeSelf());
  EXPECT_TRUE(Garage().NextButton->activeSelf());
}

// The step buttons follow the car on show, whatever the garage showed before: the next unowned
// car after a mission, then cars bought in the store while the garage was left on car 0 and
// then on the last car.
TEST_F(MenuTest, TheStepButtonsFollowTheCarOnShow) {
  auto steps = [] { return std::pair{Garage().PreviousButton->activeSelf(), Garage().NextButton->activeSelf()}; };
  // Taken from the garage's own list, so the expectations below still hold if cars are added.
  const int last = static_cast<int>(Garage().Cars.size()) - 1;
  ASSERT_EQ(Garage().currentCar, 0);
  EXPECT_EQ(steps(), std::pair(false, true));

  GameManager::Instance->CheckMoreCars = true;
  Enter();
  ASSERT_EQ(Garage().currentCar, 1);
  EXPECT_EQ(steps(), std::pair(true, true));

  Cash(1'000'000);
  for (int bought : {last, 1}) {
    SCOPED_TRACE(bought);
    // Car 0 has no buy button in the store, so the buttons are one behind the cars: car 4 is
    // bought with button 3 and car 1 with button 0.
    StorePanel::Instance()->CarBuyButtons[bought - 1]->BuyWithCash();
    ASSERT_EQ(Garage().currentCar, bought);
    // The last car gives previous without next, and car 1 gives both. The second round therefore
    // has to bring back the next button that the first one hid.
    EXPECT_EQ(steps(), std::pair(bought > 0, bought < last));
  }
}

// The offer selects car 1 for the player without a purchase. The cross that declines it stays
// hidden at first, so the offer can't be dismissed straight away.
TEST_F(MenuTest, TryNewCarShowsTheOfferAndItsCrossAfterFiveSeconds) {
  GameManager::Instance->TryNewCar = true;
  Enter();
  MainMenu& menu = *MainMenu::Instance;
  EXPECT_EQ(S_AllCars::Instance()->PP_CurrentCar(), 1);
  EXPECT_TRUE(Garage().Cars[1]->activeSelf());
  EXPECT_FALSE(Garage().Cars[0]->activeSelf());
  EXPECT_TRUE(menu.TryNewCarPanel->activeSelf());
  EXPECT_TRUE(menu.particles->activeSelf());
  EXPECT_TRUE(menu.ParticlesAudio->activeSelf());
  EXPECT_FALSE(menu.quitbtn->activeSelf());
  // 4.9 s and then 0.2 s more bracket the five second mark, so a cross that comes clearly too
  // early or too late fails.
  world.Seconds(4.9);
  EXPECT_FALSE(menu.CrossButton->activeSelf());
  world.Seconds(0.2);
  EXPECT_TRUE(menu.CrossButton->activeSelf());

  ASSERT_TRUE(events->TapObject(Menu("MenuCanvas/TryNewCarPanel/TryNewCarWindow/TryNewCarButton")));
  EXPECT_EQ(S_AllLevels::Instance()->PP_CurrentLevelNumber(), 3);
  ASSERT_TRUE(world.Until([] { return Loaded(3); }, 2000));
}

TEST_F(MenuTest, DraggingTheShowroomOverTheGarageMovesItsControlsAside) {
  GameObject* topRight = GameManager::Instance->TopRightPanel;
  // One frame of a finger in the middle of the window. The position stays the same and the
  // movement is carried by the delta of 4 to the right, so every phase lands on the same spot.
  auto drag = [&](TouchPhase phase) {
    Input::SetPointer({640, 300}, 0);
    Input::SetTouches({{0, {640, 300}, {4, 0}, phase}});
    world.Frames(1);
  };
  // On the root menu a drag hides nothing.
  drag(TouchPhase::Began);
  drag(TouchPhase::Moved);
  EXPECT_TRUE(topRight->activeSelf());
  drag(TouchPhase::Ended);
  // Removes the ended touch, so the drag over the garage below begins with a new finger.
  Input::SetTouches({});

  Garage().OpenPanel();
  world.Frames(1);
  drag(TouchPhase::Began);
  drag(TouchPhase::Moved);
  EXPECT_FALSE(Garage().Panel()->activeSelf());
  EXPECT_FALSE(MainMenu::Instance->BackButton->activeSelf());
  EXPECT_FALSE(topRight->activeSelf());
  drag(TouchPhase::Ended);
  Input::SetTouches({});
  // One more frame with no touch at all, after which the controls hidden by the drag must be back.
  world.Frames(1);
  EXPECT_TRUE(Garage().Panel()->activeSelf());
  EXPECT_TRUE(MainMenu::Instance->BackButton->activeSelf());
  EXPECT_TRUE(topRight->activeSelf());
  EXPECT_FALSE(BottomLeftPanel::Instance->StoreButton->activeSelf()) << "the corner buttons stay away";
}

TEST_F(MenuTest, KeysMoveTheFocusPressItAndGoBack) {
  auto press = [&](std::string_view name) {
    Input::SetHeld("test", name, true);
    world.Frames(1);
    Input::SetHeld("test", name, false);
    world.Frames(1);
  };
  LevelsPanel::Instance->OpenPanel();
  world.Frames(1);
  press(inputs::NavNext);
  ASSERT_NE(events->focused(), nullptr);
  // Down and right from wherever Tab started end on a level; Enter opens the garage.
  while (events->focused()->gameObject()->name.rfind("Level", 0) != 0) press(inputs::NavDown);
  press(inputs::Submit);
  EXPECT_EQ(BackStack::Instance->CurrentPanel(), Garage().Panel());
  press(inputs::Back);
  EXPECT_EQ(BackStack::Instance->CurrentPanel(), LevelsPanel::Instance->Panel);
  // Pause steps back from the grid to the root menu. Without it the next Back would only close the
  // grid, and the quit question would not appear.
  press(inputs::Pause);
  press(inputs::Back);
  EXPECT_TRUE(MainMenu::Instance->QuitPanel->activeSelf()) << "back at the root asks to leave";
  press(inputs::Back);
  EXPECT_FALSE(MainMenu::Instance->QuitPanel->activeSelf()) << "and back again stays";
}

TEST_F(MenuTest, ArrowsAndDotsShowTheColumnsOutOfView) {
  auto& grid = *LevelsPanel::Instance;
  auto shown = [](GameObject* g) { return g->activeInHierarchy(); };
  // An arrow with nowhere to go stays visible but greyed, so the icon's colour tells whether it
  // can be used.
  auto lit = [](GameObject* arrow) { return arrow->Find("Icon")->GetComponent<ui::Image>()->color != ui::theme::Disabled; };
  // The dots' colours from left to right, leaving out those already destroyed by a rebuild but not
  // yet removed.
  auto dots = [&] {
    std::vector<glm::vec4> colours;
    for (const auto& d : grid.PageDots->gameObject()->children())
      if (!d->destroyed()) colours.push_back(d->GetComponent<ui::Image>()->color);
    return colours;
  };
  grid.UpdatePanel();
  grid.OpenPanel();
  world.Frames(2);
  EXPECT_FALSE(shown(grid.PageLeftButton));
  EXPECT_FALSE(shown(grid.PageRightButton)) << "every level in view";
  EXPECT_TRUE(dots().empty());

  // Fifteen more scenes make twenty levels, or ten columns, which is more than one view holds and
  // gives two pages.
  for (int index = 10; index < 25; ++index) SceneLoader::Register(index, {"Extra", [](SceneBuild&) {}});
  grid.UpdatePanel();
  world.Frames(2);
  ASSERT_EQ(grid.PageCount(), 2);
  ASSERT_TRUE(shown(grid.PageLeftButton) && shown(grid.PageRightButton));
  EXPECT_FALSE(lit(grid.PageLeftButton));
  EXPECT_TRUE(lit(grid.PageRightButton));
  EXPECT_EQ(dots(), (std::vector<glm::vec4>{ui::theme::Primary, ui::theme::Disabled}));

  ASSERT_TRUE(events->TapObject(grid.PageRightButton));
  world.Frames(1);
  // Pages count from 0, so this is the second and last one.
  EXPECT_EQ(grid.CurrentPage(), 1);
  EXPECT_TRUE(lit(grid.PageLeftButton));
  EXPECT_FALSE(lit(grid.PageRightButton)) << "the last page";
  EXPECT_EQ(dots(), (std::vector<glm::vec4>{ui::theme::Disabled, ui::theme::Primary}));

  // Keys and the pad get there too: right from the tiles reaches the arrow, and Enter pages.
  ASSERT_TRUE(events->TapObject(grid.PageLeftButton));
  world.Frames(1);
  EXPECT_EQ(grid.CurrentPage(), 0);
  auto press = [&](std::string_view name) {
    Input::SetHeld("test", name, true);
    world.Frames(1);
    Input::SetHeld("test", name, false);
    world.Frames(1);
  };
  press(inputs::NavRight);
  // The cap ends the loop if the arrow can't be reached, so the test fails at the assertions below
  // instead of running for ever. The null check covers a focus that was lost on the way.
  for (int i = 0; i < 12 && events->focused() && events->focused()->gameObject() != grid.PageRightButton; ++i)
    press(inputs::NavRight);
  ASSERT_TRUE(events->focused());
  ASSERT_EQ(events->focused()->gameObject(), grid.PageRightButton);
  press(inputs::Submit);
  EXPECT_EQ(grid.CurrentPage(), 1);
}

}  // namespace
}  // namespace sc
