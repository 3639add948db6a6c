#pragma once
// A GPU texture made from a CPU image. It keeps the image and uploads on first use inside a GL
// context (again after a new context), so art can be made before the window exists; in a
// headless run it is never uploaded. Uploads premultiply alpha, matching Draw2D's blending.
// FromMaker keeps no pixels once uploaded: it makes the image again for a later context, so
// art drawn on demand lives only on the GPU.
#include "platform/raster/image.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>

namespace sc {

class Texture {
 public:
  // smooth: bilinear filtering; otherwise nearest (pixel art, lookup tables).
  static std::shared_ptr<Texture> FromImage(const Image& image, bool smooth = true);
  static std::shared_ptr<Texture> FromMaker(std::function<Image()> make, bool smooth = true);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // The GL name, uploading first if needed; 0 when no GL context exists.
  unsigned id() const;
  glm::ivec2 size() const { return size_; }

 private:
  Texture(Image image, std::function<Image()> make, bool smooth)
      : image_(std::move(image)), make_(std::move(make)), size_(image_.width, image_.height), smooth_(smooth) {}
  mutable Image image_;  // pixels not uploaded yet; emptied after the upload when make_ is set
  std::function<Image()> make_;
  glm::ivec2 size_;
  bool smooth_;
  mutable unsigned id_ = 0;
  mutable unsigned generation_ = 0;  // Window::contextGeneration() at upload
};

}  // namespace sc
