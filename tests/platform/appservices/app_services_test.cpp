/*
 * Runs the dependency check of AppServicesSdk against temporary data and catalogue folders and
 * compares the status it reports. Check() is called on plain objects, with the answer coming back
 * on the caller's thread, while CheckAndFixDependenciesAsync is called on an instance that belongs
 * to an engine. In the asynchronous cases the callback fills a promise and the test blocks on its
 * future, so the asserts see a finished check.
 */
#include "platform/appservices/app_services.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>

namespace sc::appservices {
namespace {

namespace fs = std::filesystem;

TEST(AppServicesTest, CheckNamesWhatIsMissingAndRunsOffTheMainThread) {
  testkit::TempDir dir;
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "catalogue");
  testkit::World world;
  struct Case {
    fs::path data, catalogue;
    DependencyStatus expected;
  } cases[] = {
      {dir / "data", dir / "catalogue", DependencyStatus::UnavailableMissing},  // empty catalogue
      {dir / "nowhere/data", dir / "catalogue", DependencyStatus::UnavailablePermission},
  };
  for (const auto& c : cases) EXPECT_EQ(AppServicesSdk(c.data, c.catalogue).Check(), c.expected);

  // One file in the catalogue is the difference between the first case above, which reports
  // UnavailableMissing, and the Available expected here.
  std::ofstream(dir / "catalogue" / "S_AllCars.json") << "{}";
  auto* sdk = world.engine().AddSystem<AppServicesSdk>(dir / "data", dir / "catalogue");
  std::promise<std::pair<DependencyStatus, bool>> result;
  auto main = std::this_thread::get_id();
  // Capturing locals by reference works because get() below holds this function until the callback
  // has set the result.
  sdk->CheckAndFixDependenciesAsync([&](DependencyStatus s) {
    if (s == DependencyStatus::Available) sdk->DefaultInstance();
    result.set_value({s, std::this_thread::get_id() != main});
  });
  auto [status, offMain] = result.get_future().get();
  EXPECT_EQ(status, DependencyStatus::Available);
  EXPECT_TRUE(offMain);
  EXPECT_TRUE(sdk->DefaultInstance().started());
  EXPECT_EQ(StatusName(DependencyStatus::UnavailablePermission), "UnavailablePermission");
}

// The check's probe never writes through a link planted in the data dir, and a FIFO in the
// catalogue fails the check instead of blocking its thread (and the quit that joins it).
TEST(AppServicesTest, ALinkOrAFifoInItsWayIsNeitherFollowedNorWaitedOn) {
  testkit::TempDir dir;
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "catalogue");
  std::ofstream(dir / "catalogue" / "S_AllCars.json") << "{}";
  std::ofstream(dir / "victim") << "theirs";
  fs::create_symlink(dir / "victim", dir / "data" / ".app_services_probe");
  EXPECT_EQ(AppServicesSdk(dir / "data", dir / "catalogue").Check(), DependencyStatus::Available);
  std::ifstream victim(dir / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "theirs");
  // The test put one entry in the data folder, the link, so a count of 1 means that the check left
  // nothing beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data"), fs::directory_iterator()), 1) << "the probe is gone";

  // S_AllCars.json is still in place and gave Available above, so the FIFO alone turns the result
  // into UnavailableMissing.
  ASSERT_EQ(mkfifo((dir / "catalogue" / "S_AllLevels.json").c_str(), 0600), 0);
  testkit::World world;
  auto* sdk = world.engine().AddSystem<AppServicesSdk>(dir / "data", dir / "catalogue");
  std::promise<DependencyStatus> result;
  sdk->CheckAndFixDependenciesAsync([&](DependencyStatus s) { result.set_value(s); });
  EXPECT_EQ(result.get_future().get(), DependencyStatus::UnavailableMissing);
}

}  // namespace
}  // namespace sc::appservices
