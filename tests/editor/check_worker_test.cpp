#include "editor/check_worker.h"

#include "editor/editor_model.h"
#include "platform/core/main_thread_queue.h"

#include <fmt/format.h>
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sc {
namespace {

namespace fs = std::filesystem;

class CheckWorkerTest : public ::testing::Test {
 protected:
  testkit::TempDir tmp;

  // The verdicts that come back for the requests, once the worker has none left.
  std::vector<CheckVerdict> Verdicts(CheckWorker& worker) {
    std::vector<CheckVerdict> got;
    // Bounded only so that a hung check fails the test instead of the whole run.
    for (int i = 0; i < 120 * 100 && (worker.busy() || queue->pending()); ++i) {
      queue->Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    queue->Drain();
    EXPECT_FALSE(worker.busy()) << "the check did not end";
    return got;
  }

  fs::path dir = tmp.path();
  std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
};

EditorModel ShortCourse() {
  EditorModel m;
  m.AppendPiece("box");
  m.AppendPiece("ramp");
  m.AppendPiece("box");
  m.AppendPiece("box");
  return m;
}

TEST_F(CheckWorkerTest, ALevelBuiltEndToEndIsFinishableWithATimeToSuggest) {
  CheckWorker worker(queue, dir, SC_STUNTCAR_BIN);
  std::vector<CheckVerdict> got;
  worker.Request(ShortCourse().level(), [&](const CheckVerdict& v) { got.push_back(v); });
  Verdicts(worker);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "Finishable");
  EXPECT_TRUE(got[0].finishable);
  EXPECT_GT(got[0].autopilotTime, 0);
  EXPECT_GT(got[0].keyboardTime, 0);
  EXPECT_GE(got[0].suggestedTime, got[0].keyboardTime / (1 - 0.25));  // the keys keep a quarter of it
  EXPECT_EQ(got[0].suggestedTime % 5, 0);
}

// A stretch sunk out of reach: the car falls, and the verdict says where.
TEST_F(CheckWorkerTest, ALevelThatCannotBeFinishedSaysWhereItFails) {
  EditorModel m = ShortCourse();
  ASSERT_TRUE(m.Select({EditorSelection::Kind::Piece, 3}));
  ASSERT_TRUE(m.Raise(-20.f));
  CheckWorker worker(queue, dir, SC_STUNTCAR_BIN);
  std::vector<CheckVerdict> got;
  worker.Request(m.level(), [&](const CheckVerdict& v) { got.push_back(v); });
  Verdicts(worker);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].finishable);
  EXPECT_NE(got[0].text.find("car_0 from the spawn: met a Respawner at"), std::string::npos) << got[0].text;
  ASSERT_TRUE(got[0].at);
  EXPECT_GT(got[0].at->z, m.level().pieces[2].placement.position.z);
}

// Only the latest level's verdict comes back: an edit makes the running check moot.
TEST_F(CheckWorkerTest, ANewerRequestReplacesTheOneRunning) {
  CheckWorker worker(queue, dir, SC_STUNTCAR_BIN);
  std::vector<std::string> got;
  EditorModel broken = ShortCourse();
  broken.Select({EditorSelection::Kind::Piece, 3});
  broken.Raise(-20.f);
  worker.Request(broken.level(), [&](const CheckVerdict& v) { got.push_back("broken: " + v.text); });
  worker.Request(ShortCourse().level(), [&](const CheckVerdict& v) { got.push_back("whole: " + v.text); });
  Verdicts(worker);
  EXPECT_EQ(got, std::vector<std::string>{"whole: Finishable"});
}

}  // namespace
}  // namespace sc
