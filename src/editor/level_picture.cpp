/*
 * Turns levels into small pictures: pieces and volumes become a list of coloured meshes, and Draw
 * frames that list along a look direction and renders it into an Image. Whole levels and single
 * palette pieces share this path, differing in direction and in whether a ground is filled first.
 * LevelThumbnail puts a PNG cache in front of it, and ThumbnailWorker runs LevelThumbnail on its
 * own thread, handing each image back through the queue. The job list and the stop flag are shared
 * between threads and are touched only under the mutex.
 */
#include "editor/level_picture.h"

#include "art/theme.h"
#include "editor/editor_model.h"
#include "levelfile/road_pieces.h"
#include "platform/audio/source/clip_cache.h"
#include "platform/core/main_thread_queue.h"
#include "platform/files/files.h"
#include "platform/log/log.h"
#include "platform/resources/content_reader.h"
#include "platform/raster/palette.h"
#include "platform/raster/shapes.h"
#include "platform/render/picture.h"

#include <glm/gtc/matrix_transform.hpp>

namespace sc {
namespace {

const glm::vec4 kRailSteel{0.77f, 0.79f, 0.82f, 1.f};
const glm::vec4 kGateGlow{0.18f, 0.95f, 1.f, 1.f};
const glm::vec4 kHurdleRed{0.88f, 0.13f, 0.11f, 1.f};

// From behind the start and high up: the course runs up the picture and its heights show.
const glm::vec3 kLevelLook = glm::normalize(glm::vec3(0.25f, -0.85f, 0.45f));
const glm::vec3 kPieceLook = glm::normalize(glm::vec3(-0.6f, -0.55f, 0.6f));

// A piece's own colour wins if it parses as hex; one that does not parse falls through to the
// theme, as if unset. Roads and boxes end at asphalt.
glm::vec4 ColourOf(const LevelPiece& p, const Theme& theme) {
  if (p.colour)
    if (auto c = ParseHex(*p.colour)) return {c->r, c->g, c->b, 1.f};
  if (p.kind == "ramp" || p.kind == "kicker") return theme.ramp;
  if (p.kind == "cylinder") return theme.cylinder;
  if (p.kind == "plane") return theme.plane;
  return theme.asphalt;
}

// The shift is applied in the piece's own frame, so a tilted piece rises along its own up axis: a
// box 4 high moves up 2 and its underside meets the placement point.
glm::mat4 OnBase(glm::mat4 placed, float height) { return glm::translate(placed, glm::vec3(0.f, height * 0.5f, 0.f)); }

// Kerbs and rails are added only if BuildRoad made them. Any kind not named here is drawn as a
// flat plane from size.x and size.z.
void AddPiece(std::vector<PicturePart>& parts, const LevelPiece& p, const Theme& theme) {
  glm::mat4 placed = Matrix(ToPose(p.placement));
  glm::vec4 colour = ColourOf(p, theme);
  if (IsRoad(p.kind)) {
    RoadMeshes road = BuildRoad(p);
    parts.push_back({road.deck, placed, false, colour});
    if (road.kerbs) parts.push_back({road.kerbs, placed});
    if (road.rails) parts.push_back({road.rails, placed, false, kRailSteel});
  } else if (p.kind == "box") {
    parts.push_back({Mesh::Box(p.size), OnBase(placed, p.size.y), false, colour});
  } else if (p.kind == "ramp") {
    parts.push_back({Mesh::Wedge(p.size), placed, false, colour});
  } else if (p.kind == "cylinder") {
    parts.push_back({Mesh::Cylinder(p.size.x * 0.5f, p.size.y, 24), OnBase(placed, p.size.y), false, colour});
  } else {
    parts.push_back({Mesh::Plane({p.size.x, p.size.z}), placed, false, colour});
  }
}

// Gates and hurdles as slabs on their base: at thumbnail size a frame would not read.
void AddVolume(std::vector<PicturePart>& parts, const LevelVolume& v) {
  glm::vec4 colour = v.tag == "Finish" ? glm::vec4(1.f) : v.tag == "checkpoint" ? kGateGlow : kHurdleRed;
  if (v.tag == "Respawner") return;
  // A hurdle keeps its depth but only 55% of its height, so 2 becomes 1.1; gates are 0.3 high and
  // 2 deep whatever their stored size.
  float height = v.tag == "Hurdle" ? v.size.y * 0.55f : 0.3f;
  glm::vec3 size(v.size.x, height, v.tag == "Hurdle" ? v.size.z : 2.f);
  parts.push_back({Mesh::Box(size), OnBase(Matrix(ToPose(v.placement)), height), true, colour});
}

// A theme that fails to load is logged and replaced by a default Theme, so a bad name still gives
// a picture.
Theme ThemeOr(std::string_view name) {
  try {
    return LoadTheme(name);
  } catch (const ContentError& e) {
    Log::Error("level picture: {}", e.what());
    return {};
  }
}

void Draw(Image& image, const std::vector<PicturePart>& parts, glm::vec3 look, const Theme& theme, bool ground) {
  const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  if (ground) Fill(image, RoundRect({0, 0, w, h}, 0), Paint::Linear({0, 0}, Mix(palette::Grey600, palette::Ink, 0.5f), {0, h}, palette::Ink));
  // With no parts there is nothing to frame; the ground, if asked for, is already filled.
  if (parts.empty()) return;
  glm::ivec2 size(image.width, image.height);
  DrawPicture(image, parts, PictureView::Framing(parts, look, size, h * 0.08f), theme.light);
}

std::filesystem::path ThumbnailPath(const std::filesystem::path& folder, const std::string& key) {
  // The size is in the name: a new size never reads an old picture.
  return folder / (key + "-" + std::to_string(kThumbnailWidth) + "x" + std::to_string(kThumbnailHeight) + ".png");
}

}  // namespace

void LevelPicture(Image& image, const LevelFile& level) {
  Theme theme = ThemeOr(level.theme);
  std::vector<PicturePart> parts;
  for (const LevelPiece& p : level.pieces) AddPiece(parts, p, theme);
  for (const LevelVolume& v : level.volumes) AddVolume(parts, v);
  Draw(image, parts, kLevelLook, theme, true);
}

// Goes through a scratch EditorModel so the preview has the same defaults as an appended piece. If
// the kind is refused, no part is added and the image stays as it was passed in.
void PiecePicture(Image& image, std::string_view kind) {
  EditorModel model;
  Theme theme = ThemeOr("day");
  std::vector<PicturePart> parts;
  if (model.AppendPiece(kind)) AddPiece(parts, model.level().pieces.back(), theme);
  Draw(image, parts, kPieceLook, theme, false);  // on the button's own colour
}

std::filesystem::path ThumbnailFolder() {
  // The thumbnails sit beside the clip cache folder, not inside it.
  std::filesystem::path cache = clipcache::Folder();
  return cache.empty() ? cache : cache.parent_path() / "thumbnails";
}

Image LevelThumbnail(const std::filesystem::path& folder, const LevelFile& level, const std::string& key) {
  const std::filesystem::path file = ThumbnailPath(folder, key);
  // An empty folder means no cache: nothing is read, and the drawn image is returned without being
  // written.
  if (!folder.empty()) {
    files::FileError error;
    if (auto bytes = files::ReadRegular(file, 4 << 20, error)) {
      Image cached = DecodePng(*bytes);
      // The decoded size is checked too, so a file with other dimensions is redrawn and replaced.
      if (cached.width == kThumbnailWidth && cached.height == kThumbnailHeight) return cached;
      Log::Info("{}: not a thumbnail; drawing it again", file.string());
    }
  }
  Image image(kThumbnailWidth, kThumbnailHeight);
  LevelPicture(image, level);
  if (folder.empty()) return image;
  std::error_code ec;
  std::string why;
  // Failing to store the PNG is only logged; the caller still gets its image, and the next request
  // draws it again.
  std::string png = EncodePng(image);
  if (!files::CreatePrivateDirs(folder, ec))
    Log::Error("{}: {}", folder.string(), ec.message());
  else if (!files::ReplaceAtomically(file, {png}, files::Sync::Cache, why))
    Log::Error("{}: {}", file.string(), why);
  return image;
}

// The thread is the last member declared, so the mutex, the job list and the stop flag exist
// before Run first uses them.
ThumbnailWorker::ThumbnailWorker(std::shared_ptr<MainThreadQueue> queue, std::filesystem::path folder)
    : queue_(std::move(queue)), folder_(std::move(folder)), thread_([this] { Run(); }) {}

// The join waits for a thumbnail already being drawn, whose result is still posted to the queue.
ThumbnailWorker::~ThumbnailWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void ThumbnailWorker::Request(LevelFile level, std::string key, std::function<void(Image)> done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(level), std::move(key), std::move(done)});
  }
  wake_.notify_one();
}

void ThumbnailWorker::Run() {
  for (;;) {
    Job job;
    {
      // The lock covers only taking the job, so Request does not wait while a picture is drawn.
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    auto image = std::make_shared<Image>(LevelThumbnail(folder_, job.level, job.key));
    // The shared pointer lets the closure be copied without copying pixels. The image is moved out
    // to the callback, so the closure is good for one call.
    queue_->Post([image, done = std::move(job.done)] { done(std::move(*image)); });
  }
}

}  // namespace sc
