#pragma once
// Fonts baked into one coverage atlas (a byte a texel) for the renderer and for drawing text
// into generated images. Metrics are in pixels, y down, pen on the baseline.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/raster/image.h"

namespace sc {

struct Glyph {
  char32_t codepoint = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // its place in the atlas, 0..1
  float advance = 0;
};

class Font {
 public:
  // Bakes ASCII 32–126, °, ×, …, • and U+FFFD (or '?' if the face lacks it) at the pixel
  // height; nothing, with an error logged, if the file is not a readable TrueType font.
  // `only` bakes just those characters (and the replacement): a big size for one word needs
  // a small atlas, not one of 2048 x 2048.
  static std::optional<Font> Load(const std::filesystem::path& ttf, float pixelSize, std::u32string_view only = {});

  // The glyphs' coverage 0..255, AtlasWidth() x AtlasHeight(), row by row.
  std::span<const uint8_t> AtlasCoverage() const { return coverage_; }
  int AtlasWidth() const { return atlasWidth_; }
  int AtlasHeight() const { return atlasHeight_; }
  // Coverage 0..255 of an atlas texel; 0 outside.
  uint8_t Coverage(int x, int y) const {
    return x >= 0 && y >= 0 && x < atlasWidth_ && y < atlasHeight_
               ? coverage_[static_cast<size_t>(y) * static_cast<size_t>(atlasWidth_) + static_cast<size_t>(x)]
               : 0;
  }
  float PixelSize() const { return pixelSize_; }
  float Ascent() const { return ascent_; }
  float Descent() const { return descent_; }  // negative: below the baseline
  float LineHeight() const { return lineHeight_; }

  // The glyph of cp, or the replacement glyph for anything not baked.
  const Glyph& Find(char32_t cp) const;
  float Kerning(char32_t left, char32_t right) const;
  // Width of the widest line, advances and kerning included.
  float MeasureWidth(std::string_view utf8) const;
  // Lines no wider than maxWidth: breaks at spaces (dropping the space it breaks at), splits a
  // word that alone is too wide, and starts a new line at every '\n'. One line per '\n' plus
  // one, so "" gives one empty line.
  std::vector<std::string> WrapLines(std::string_view utf8, float maxWidth) const;

 private:
  Font() = default;

  std::vector<uint8_t> coverage_;  // one byte a texel: a quarter of an RGBA atlas
  int atlasWidth_ = 0, atlasHeight_ = 0;
  float pixelSize_ = 0, ascent_ = 0, descent_ = 0, lineHeight_ = 0;
  std::vector<Glyph> glyphs_;  // sorted by code point
  size_t replacement_ = 0;
  std::unordered_map<uint64_t, float> kerning_;  // nonzero pairs only, key left << 32 | right
};

// Draws text with its first pen position at x on the baseline y; '\n' starts the next line.
void DrawText(Image& image, const Font& font, float x, float y, std::string_view utf8, Colour colour);

enum class FontFace { Sans, SansBold, MonoBold };

// Fonts by face and pixel size, baked on first use and kept.
class FontLibrary {
 public:
  using FacePaths = std::array<std::filesystem::path, 3>;  // indexed by FontFace
  // Each face's file: fontconfig's best match (DejaVu Sans, Bold, Sans Mono Bold, else any
  // scalable sans-serif or monospace font with Latin letters), else the first of the usual
  // DejaVu, Liberation, Noto or FreeFont files found in fallbackDirs. A face found nowhere is
  // empty, and one error line names every such face.
  static FacePaths FindFaces(const std::vector<std::filesystem::path>& fallbackDirs);
  // FindFaces over the font folders of the common distributions, looked up once.
  static const FacePaths& SystemFaces();

  explicit FontLibrary(FacePaths paths = SystemFaces()) : paths_(std::move(paths)) {}
  // The process's library with the system's faces, made on first use.
  static FontLibrary& GetOrCreate();

  // Absent if the face's file can't be loaded (logged once) or none was found.
  const Font* Get(FontFace face, int pixelSize);

 private:
  FacePaths paths_;
  std::map<std::pair<FontFace, int>, std::optional<Font>> fonts_;
};

}  // namespace sc
