#pragma once
// Pictures of levels drawn from their pieces on the CPU: the "My levels" thumbnails and the
// palette's piece previews. Thumbnails are kept in the cache folder under the level's key, so
// each level's is drawn once; a worker makes them, so no frame waits on one.
#include "levelfile/level_file.h"
#include "platform/raster/image.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace sc {

class MainThreadQueue;

inline constexpr int kThumbnailWidth = 192, kThumbnailHeight = 108;
inline constexpr int kPreviewSize = 96;

// The level's pieces and volumes seen from above and behind its start, in its theme's light,
// over a plain ground.
void LevelPicture(Image& image, const LevelFile& level);
// One piece of `kind` with the editor's defaults, seen three-quarters from above, on nothing.
void PiecePicture(Image& image, std::string_view kind);

// "thumbnails" in the cache folder; empty when there is no cache folder.
std::filesystem::path ThumbnailFolder();
// The level's thumbnail: the cached one for `key` when it reads, else drawn and cached.
Image LevelThumbnail(const std::filesystem::path& folder, const LevelFile& level, const std::string& key);

// Makes thumbnails on a thread of its own, one request after another; each result reaches
// `done` on the main thread.
class ThumbnailWorker {
 public:
  ThumbnailWorker(std::shared_ptr<MainThreadQueue> queue, std::filesystem::path folder);
  ~ThumbnailWorker();  // drops the requests not started
  ThumbnailWorker(const ThumbnailWorker&) = delete;
  ThumbnailWorker& operator=(const ThumbnailWorker&) = delete;

  void Request(LevelFile level, std::string key, std::function<void(Image)> done);

 private:
  struct Job {
    LevelFile level;
    std::string key;
    std::function<void(Image)> done;
  };
  void Run();

  std::shared_ptr<MainThreadQueue> queue_;
  std::filesystem::path folder_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace sc
