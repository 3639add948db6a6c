/*
 * Checks the pictures drawn of levels and of piece kinds by comparing raw pixels, with no
 * reference images to keep. Courses are built through EditorModel, drawn directly or fetched
 * through LevelThumbnail, then judged by how many pixels stand out from the corner and by whether
 * two pictures' bytes differ. The cache tests use a temporary folder, where a key made from the
 * level's written text ties a level to its file. The worker's test has to drain the queue itself,
 * as the callbacks run only there.
 */
#include "editor/level_picture.h"

#include "editor/editor_model.h"
#include "editor/level_store.h"
#include "platform/core/main_thread_queue.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace sc {
namespace {

namespace fs = std::filesystem;

// Pixels that differ from the top-left corner's (the bare ground, or nothing, there).
int Drawn(const Image& image) {
  int n = 0;
  const uint8_t* ground = image.Pixel(0, 0);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.Pixel(x, y);
      int d = 0;
      for (int c = 0; c < 4; ++c) d += std::abs(p[c] - ground[c]);
      // The four channel differences are summed: 6 in each gives 24 and is not counted, while 25
      // in a single channel is.
      n += d > 24;
    }
  return n;
}

// A refused kind fails the test, but the course is still returned without it.
LevelFile Course(std::initializer_list<std::string_view> kinds) {
  EditorModel m;
  for (std::string_view k : kinds) EXPECT_TRUE(m.AppendPiece(k)) << k;
  return m.level();
}

std::string KeyOf(const LevelFile& level) { return LevelKey(WriteLevelFile(level)); }

// The folder must exist, or directory_iterator throws. The order is unspecified, so the result is
// indexed only when it holds one file.
std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
  return out;
}

TEST(LevelPicture, AThumbnailShowsTheLevelsPiecesAndChangesWithThem) {
  Image shortCourse(kThumbnailWidth, kThumbnailHeight), longCourse(kThumbnailWidth, kThumbnailHeight);
  LevelPicture(shortCourse, Course({"box"}));
  LevelPicture(longCourse, Course({"box", "ramp", "curve", "box"}));
  const int area = kThumbnailWidth * kThumbnailHeight;
  EXPECT_GT(Drawn(shortCourse), area / 20);
  EXPECT_GT(Drawn(longCourse), area / 20);
  EXPECT_NE(shortCourse.rgba, longCourse.rgba);
}

TEST(LevelPicture, AThumbnailIsCachedByContentAndMadeAgainWhenBrokenOrChanged) {
  testkit::TempDir tmp;
  const fs::path dir = tmp.path() / "thumbnails";  // made on the first write
  LevelFile level = Course({"box", "ramp"});
  Image first = LevelThumbnail(dir, level, KeyOf(level));
  ASSERT_EQ(FilesIn(dir).size(), 1u);
  const fs::path cached = FilesIn(dir)[0];

  // What is in the cache is what is shown: a stand-in of the right size comes back as it is.
  Image standIn(kThumbnailWidth, kThumbnailHeight);
  standIn.Set(3, 3, Colour{1, 0, 0, 1});
  // The temporary stream closes at the end of the statement, so the whole PNG is written before
  // the next line asks for the thumbnail.
  std::ofstream(cached, std::ios::binary | std::ios::trunc) << EncodePng(standIn);
  EXPECT_EQ(LevelThumbnail(dir, level, KeyOf(level)).rgba, standIn.rgba);

  // Broken files, or a picture of another size, are drawn again and replaced.
  for (std::string broken : {std::string("not a png"), std::string(), EncodePng(Image(8, 8))}) {
    std::ofstream(cached, std::ios::binary | std::ios::trunc) << broken;
    EXPECT_EQ(LevelThumbnail(dir, level, KeyOf(level)).rgba, first.rgba);
    // The file is decoded too, since a right picture returned does not show that the broken one
    // was replaced.
    std::ifstream in(cached, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(DecodePng(bytes).rgba, first.rgba);
  }

  // A changed level is a new key: a picture of its own, made afresh.
  LevelFile changed = Course({"box", "ramp", "loop"});
  Image other = LevelThumbnail(dir, changed, KeyOf(changed));
  EXPECT_NE(other.rgba, first.rgba);
  EXPECT_EQ(FilesIn(dir).size(), 2u);
}

TEST(LevelPicture, TheWorkerHandsEachThumbnailToTheMainThread) {
  testkit::TempDir tmp;
  auto queue = std::make_shared<MainThreadQueue>();
  // Declared outside the block to outlive the worker, whose callbacks hold a reference to it. They
  // run inside Drain on this thread, so it needs no lock.
  std::vector<Image> got;
  LevelFile a = Course({"box"}), b = Course({"ramp", "kicker"});
  {
    ThumbnailWorker worker(queue, tmp.path());
    worker.Request(a, KeyOf(a), [&](Image i) { got.push_back(std::move(i)); });
    worker.Request(b, KeyOf(b), [&](Image i) { got.push_back(std::move(i)); });
    EXPECT_TRUE(got.empty());  // nothing reaches the caller but through the queue
    // At most 6000 waits of 5 ms, about 30 s, so a stuck worker fails the size check below.
    for (int i = 0; i < 6000 && got.size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      queue->Drain();
    }
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].rgba, LevelThumbnail(tmp.path(), a, KeyOf(a)).rgba);
  EXPECT_EQ(got[1].rgba, LevelThumbnail(tmp.path(), b, KeyOf(b)).rgba);
}

TEST(LevelPicture, EachPieceKindsPreviewShowsItAndDiffersFromTheOthers) {
  std::vector<std::pair<std::string_view, Image>> previews;
  for (std::string_view kind : kPieceKinds) {
    Image image(kPreviewSize, kPreviewSize);
    PiecePicture(image, kind);
    EXPECT_GT(Drawn(image), kPreviewSize * kPreviewSize / 25) << kind;
    // Comparing with the earlier previews only still covers each pair of kinds once.
    for (const auto& [other, seen] : previews) EXPECT_NE(image.rgba, seen.rgba) << kind << " looks like " << other;
    previews.emplace_back(kind, std::move(image));
  }
}

}  // namespace
}  // namespace sc
