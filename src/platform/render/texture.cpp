/*
 * Turns images or one-byte coverage masks into GL textures, uploaded on the first id() call in
 * each window context rather than at creation. The factories only gather pixels or a maker; id()
 * converts, uploads and caches the name with the context generation it belongs to. A changed
 * generation makes the next id() upload again, so the source must stay available or be remakeable.
 */
#include "platform/render/texture.h"

#include "platform/render/window.h"

#include <epoxy/gl.h>

namespace sc {

std::shared_ptr<Texture> Texture::FromImage(const Image& image, bool smooth) {
  return std::shared_ptr<Texture>(new Texture(image, nullptr, smooth));
}

std::shared_ptr<Texture> Texture::FromMaker(std::function<Image()> make, bool smooth) {
  // Runs once now and again in id() after the pixels were dropped; a later image of another size
  // makes id() return 0.
  Image first = make();
  return std::shared_ptr<Texture>(new Texture(std::move(first), std::move(make), smooth));
}

std::shared_ptr<Texture> Texture::FromCoverage(glm::ivec2 size, std::span<const uint8_t> coverage) {
  if (size.x <= 0 || size.y <= 0 || coverage.size() != static_cast<size_t>(size.x) * static_cast<size_t>(size.y))
    size = {0, 0};  // never uploaded: id() is 0
  return std::shared_ptr<Texture>(new Texture(size, coverage));
}

Texture::~Texture() {
  // A name from an earlier context means nothing in the current one, where the same number may
  // belong to another texture.
  if (id_ && generation_ == Window::contextGeneration()) glDeleteTextures(1, &id_);
}

unsigned Texture::id() const {
  unsigned generation = Window::contextGeneration();
  if (generation == 0 || size_.x <= 0 || size_.y <= 0) return 0;
  if (generation_ == generation) return id_;
  // White art (glyphs, soft shapes) premultiplies to its alpha in every channel: one byte a
  // texel, read back through a swizzle, is a quarter of the memory.
  const uint8_t* coverage = coverage_.empty() ? nullptr : coverage_.data();
  std::vector<uint8_t> pixels;
  if (!coverage) {
    if (image_.Empty() && make_) image_ = make_();
    if (image_.width != size_.x || image_.height != size_.y) return 0;
    bool white = true;
    // One non-white texel, even a fully transparent one, selects the RGBA path.
    for (size_t i = 0; i < image_.rgba.size() && white; i += 4)
      white = image_.rgba[i] == 255 && image_.rgba[i + 1] == 255 && image_.rgba[i + 2] == 255;
    pixels.resize(white ? image_.rgba.size() / 4 : image_.rgba.size());
    if (white) {
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = image_.rgba[i * 4 + 3];
      coverage = pixels.data();
    } else {
      for (size_t i = 0; i < pixels.size(); i += 4) {
        unsigned a = image_.rgba[i + 3];
        // Adding 127 rounds to nearest: channel 200 at alpha 128 gives 25727 / 255 = 100.
        for (size_t c = 0; c < 3; ++c) pixels[i + c] = static_cast<uint8_t>((image_.rgba[i + c] * a + 127) / 255);
        pixels[i + 3] = static_cast<uint8_t>(a);
      }
    }
    // Without a maker the pixels stay, as the only source for another upload.
    if (make_) image_ = Image();
  }
  glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
  if (coverage) {
    // Rows are tightly packed: at the default alignment of 4, a 5-texel row would be read as 8
    // bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size_.x, size_.y, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    const GLint swizzle[] = {GL_RED, GL_RED, GL_RED, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  } else {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_.x, size_.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  GLint filter = smooth_ ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  generation_ = generation;
  return id_;
}

}  // namespace sc
