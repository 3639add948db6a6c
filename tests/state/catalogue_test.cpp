/*
 * Checks the saved state behind the car and level catalogues (purchases, cash, stars, current
 * selection) and the text formatters for numbers and times. The fixture opens a preference store
 * in a temporary folder and registers the catalogue kinds before a test asks for a catalogue.
 * Tests then change state through catalogue and cash calls and read it back through getters or the
 * raw preference keys. The two-run test builds its own worlds instead, since it needs one to end
 * while the process goes on.
 */
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "state/cash.h"
#include "state/catalogue.h"
#include "state/number_format.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace sc {
namespace {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferenceStore::Open(dir);
    RegisterCatalogueKinds();
  }
  void TearDown() override {
    PreferenceStore::Close();
  }
  testkit::TempDir temp;  // before the world, which uses it until it ends
  std::filesystem::path dir = temp.path();
  testkit::World world;
  int notEnoughMoney = 0;  // what the pop-up was told
  // Declared after the counter its callback changes, so it is destroyed first and the callback
  // can't outlive the counter.
  Registration popup = S_AllCars::RegisterNotEnoughMoney([this](int) { ++notEnoughMoney; });
};

// The catalogues found and the stored faults reported belong to one run: the next run, as the
// next test is, reads the files anew and reports again.
TEST(CatalogueRuns, TwoRunsInARowShareNothing) {
  testkit::TempDir temp;
  RegisterCatalogueKinds();
  // Holding the first run's catalogue keeps its address in use, so the inequality below can't fail
  // or pass by a reused allocation.
  std::shared_ptr<S_AllCars> earlier;
  for (int run = 0; run < 2; ++run) {
    testkit::World world;
    PreferenceStore::Open(temp.path());
    PreferenceStore::SetInt("currentCar", 99);
    auto cars = S_AllCars::Instance();
    ASSERT_TRUE(cars);
    EXPECT_NE(cars, earlier) << "run " << run;
    EXPECT_EQ(S_AllCars::Instance(), cars) << "kept within the run";
    // The fault is read twice on purpose: a count of 1 shows that the second read adds no second
    // report.
    cars->PP_CurrentCar();
    cars->PP_CurrentCar();
    int reported = 0;
    for (const auto& line : Log::History()) reported += line.find("stored 'currentCar' is 99") != std::string::npos;
    EXPECT_EQ(reported, 1) << "once in run " << run;
    earlier = cars;
    PreferenceStore::Close();
  }
}

TEST_F(StoreTest, FreshInstallDefaults) {
  auto levels = S_AllLevels::Instance();
  auto cars = S_AllCars::Instance();
  ASSERT_TRUE(levels && cars);
  EXPECT_EQ(levels->PP_UnlockedLevels(), 1);
  EXPECT_EQ(levels->PP_CurrentLevelNumber(), 0);
  EXPECT_EQ(cars->PP_CurrentCar(), 0);
  EXPECT_EQ(Cash(), 1000);
  for (int n = 0; n < 20; ++n) EXPECT_EQ(levels->TotalStarsEarned(n), 0);
  for (size_t i = 0; i < cars->vehicle_cars.size(); ++i) EXPECT_FALSE(cars->IsCarBought(int(i))) << i;
  EXPECT_EQ(S_AllLevels::Instance(), levels) << "found once, then cached";
}

TEST_F(StoreTest, BuyCarWithCash) {
  auto cars = S_AllCars::Instance();
  const int price = cars->CarPrices[2];
  struct Case {
    int cash;
    bool bought;
  } cases[] = {{price, true}, {price - 1, false}};
  for (const auto& c : cases) {
    // The cases share one store, and the first leaves car 2 owned and selected, so each starts by
    // putting everything back.
    notEnoughMoney = 0;
    PreferenceStore::SetInt(cars->CarOwnershipKeys[2], 0);
    cars->PP_CurrentCar(0);
    Cash(c.cash);
    EXPECT_EQ(cars->BuyCar(2, true), c.bought) << c.cash;
    EXPECT_EQ(cars->IsCarBought(2), c.bought);
    EXPECT_EQ(Cash(), c.bought ? 0 : c.cash);
    EXPECT_EQ(cars->PP_CurrentCar(), c.bought ? 2 : 0) << "a purchase selects the car";
    EXPECT_EQ(notEnoughMoney, c.bought ? 0 : 1);
  }
}

TEST_F(StoreTest, GrantTouchesNeitherCashNorSelection) {
  auto cars = S_AllCars::Instance();
  EXPECT_TRUE(cars->BuyCar(1, false));
  EXPECT_TRUE(cars->IsCarBought(1));
  EXPECT_EQ(Cash(), 1000);
  EXPECT_EQ(cars->PP_CurrentCar(), 0);
  PreferenceStore::SetInt(cars->CarOwnershipKeys[3], 7);
  EXPECT_TRUE(cars->IsCarBought(3)) << "any non-zero value counts as owned";
}

// As the cash label hears it: every write, from whichever purchase, reward or setting it comes.
TEST_F(StoreTest, EveryCashWriteIsHeardWhileTheListenerLives) {
  auto cars = S_AllCars::Instance();
  std::vector<int> heard;
  Registration label = OnCashChanged([&](int cash) { heard.push_back(cash); });
  Cash(cars->CarPrices[1]);
  ASSERT_TRUE(cars->BuyCar(1, true));
  // The purchase left 0, so adding INT_MAX lands exactly on the limit without passing it.
  AddCash(INT_MAX);
  // The 7 written after the reset must be missing from the list, which ends at INT_MAX.
  label.Reset();
  Cash(7);
  EXPECT_EQ(heard, (std::vector<int>{cars->CarPrices[1], 0, INT_MAX}));
}

TEST_F(StoreTest, StarsKeyAndReplacement) {
  auto levels = S_AllLevels::Instance();
  // 3 then 1 must read back as 1: a later result replaces the stored one, even a better one. The
  // fallback of -1 would expose a key that was never written.
  levels->SetTotalStars(0, 3);
  levels->SetTotalStars(0, 1);
  EXPECT_EQ(PreferenceStore::GetInt("StarsEarned0", -1), 1);
  levels->SetTotalStars(11, 3);
  EXPECT_EQ(PreferenceStore::GetInt("StarsEarned11", -1), 3);
}

TEST_F(StoreTest, TotalLevelsFromTheSceneCount) {
  for (int i = 0; i < 17; ++i) SceneLoader::Register(i, {"s", [](SceneBuild&) {}});
  EXPECT_EQ(S_AllLevels::Instance()->TotalLevels(), 12);
}

TEST(NumberFormat, EnglishGroupingUnderTheCLocale) {
  struct {
    long long v;
    const char* text;
  } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {4500, "4,500"}, {1234567, "1,234,567"}, {-5000, "-5,000"}};
  for (const auto& c : cases) EXPECT_EQ(FormatN0(c.v), c.text);
}


TEST(MinutesSeconds, WholeMinutesThenTwoDigitSeconds) {
  // 59.9 gives "0:59" because fractions are dropped, not rounded up to a minute, and 3601 gives
  // "60:01" because minutes don't roll over into hours.
  struct Case {
    float t;
    const char* text;
  } cases[] = {{125, "2:05"}, {59, "0:59"}, {0, "0:00"}, {89, "1:29"}, {60, "1:00"},
               {59.9f, "0:59"}, {600, "10:00"}, {3601, "60:01"}};
  for (const auto& c : cases) EXPECT_EQ(MinutesSeconds(c.t), c.text) << c.t;
}

}  // namespace
}  // namespace sc
