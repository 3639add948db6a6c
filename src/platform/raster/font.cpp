/*
 * Turns TrueType files into baked glyph atlases, lays text out with them and picks which installed
 * font files to use. FontLibrary::Get takes a face's path from the lookup (fontconfig first, then
 * known file names), bakes it through Font::Load and caches the outcome. Load leaves the glyphs
 * sorted by code point with a valid replacement index, and Find rests on both. Kerning,
 * MeasureWidth, WrapLines and DrawText all reach glyphs through Find, so measured and drawn text
 * advance the pen alike.
 */
#include "platform/raster/font.h"

#include <fontconfig/fontconfig.h>
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "platform/files/files.h"
#include "platform/log/log.h"
#include "platform/raster/utf8.h"

namespace sc {
namespace {

// Empty texels around each packed glyph. At 2x oversampling DrawText's bilinear taps reach up to
// two texels past a glyph's edge; with less padding they would pick up a neighbour's ink.
constexpr int kPadding = 2;
constexpr size_t kMaxFontBytes = 64 << 20;  // the largest font collections are about 30 MB
// Limit for each side; at one byte a texel a full 8192 x 8192 atlas takes 64 MiB.
constexpr int kMaxAtlasSide = 8192;

// 95 ASCII characters and 5 extras, with no duplicates: two glyphs for one code point would make
// Find's result ambiguous.
std::vector<char32_t> WantedCodepoints() {
  std::vector<char32_t> cps;
  for (char32_t c = 32; c <= 126; ++c) cps.push_back(c);
  for (char32_t c : {U'°', U'×', U'•', U'…', kReplacementCharacter}) cps.push_back(c);
  return cps;
}

// Small text gets 2×2 oversampling so it stays smooth at fractional positions; big text
// has enough pixels already.
int OversampleFor(float pixelSize) { return pixelSize < 40 ? 2 : 1; }

}  // namespace

// Reads the file, packs the wanted glyphs into a growing atlas, then derives sorted glyph records
// and kerning. The stb structures point into bytes rather than copying it, so that buffer has to
// live until the last stbtt call; the finished Font keeps nothing of it.
std::optional<Font> Font::Load(const std::filesystem::path& ttf, float pixelSize, std::u32string_view only) {
  files::FileError error;
  auto bytes = files::ReadRegular(ttf, kMaxFontBytes, error);
  if (!bytes) {
    Log::Error("Font: cannot read {}: {}", ttf.string(), error.why);
    return std::nullopt;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
  stbtt_fontinfo info;
  // An empty buffer skips the offset lookup, which would read the first bytes. Index 0 takes the
  // first face of a collection.
  int offset = bytes->empty() ? -1 : stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || !stbtt_InitFont(&info, data, offset) || pixelSize <= 0) {
    Log::Error("Font: cannot load {} at {} px", ttf.string(), pixelSize);
    return std::nullopt;
  }

  Font font;
  font.pixelSize_ = pixelSize;
  // The scale makes ascent minus descent equal pixelSize. With ascent 1900, descent -500, gap 100
  // and 24 px it is 0.01, giving 19, -5 and a line height of 25.
  float scale = stbtt_ScaleForPixelHeight(&info, pixelSize);
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  font.ascent_ = ascent * scale;
  font.descent_ = descent * scale;
  font.lineHeight_ = (ascent - descent + gap) * scale;

  std::vector<int> codepoints;
  std::vector<char32_t> wanted = WantedCodepoints();
  if (!only.empty()) {
    // The caller's list may repeat characters and lack a fallback, so both fallback candidates are
    // added before sorting and removing duplicates.
    wanted.assign(only.begin(), only.end());
    wanted.push_back(kReplacementCharacter);
    wanted.push_back(U'?');
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  }
  // Characters the face lacks are left out, so Find answers them with the replacement. '?' stays
  // even when missing, which guarantees at least one glyph and a fallback to point at.
  for (char32_t cp : wanted)
    if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0 || cp == U'?') codepoints.push_back(static_cast<int>(cp));
  std::vector<stbtt_packedchar> packed(codepoints.size());
  stbtt_pack_range range{};
  // A positive size means pixel height to stb, the same measure as the scale above, so glyph
  // offsets agree with the ascent and kerning.
  range.font_size = pixelSize;
  range.array_of_unicode_codepoints = codepoints.data();
  range.num_chars = static_cast<int>(codepoints.size());
  range.chardata_for_range = packed.data();

  // Start from a square that usually fits and double the shorter side until everything does.
  int over = OversampleFor(pixelSize);
  // Estimates a cell per glyph. At 24 px with 2x oversampling a cell is (18 + 2) * 2 = 40 texels;
  // 100 glyphs need 160000, so the first try is 512 x 512.
  float cell = (pixelSize * 0.75f + kPadding) * static_cast<float>(over);
  float area = cell * cell * static_cast<float>(codepoints.size());
  int width = 64;
  while (width < kMaxAtlasSide && static_cast<float>(width) * static_cast<float>(width) < area) width *= 2;
  int height = width;
  std::vector<unsigned char> alpha;
  for (;;) {
    // Each try starts from a cleared buffer of the new size, since a failed one may have left some
    // glyphs drawn at positions that no longer hold.
    alpha.assign(static_cast<size_t>(width) * height, 0);
    stbtt_pack_context pack;
    stbtt_PackBegin(&pack, alpha.data(), width, height, 0, kPadding, nullptr);
    stbtt_PackSetOversampling(&pack, over, over);
    bool ok = stbtt_PackFontRanges(&pack, data, 0, &range, 1) != 0;
    stbtt_PackEnd(&pack);
    if (ok) break;
    // Equal sides double the width first and the height catches up next: 512 x 512, 1024 x 512,
    // 1024 x 1024. Giving up needs both sides at the limit.
    if (width >= kMaxAtlasSide && height >= kMaxAtlasSide) {
      Log::Error("Font: {} at {} px does not fit a {} px atlas", ttf.string(), pixelSize, kMaxAtlasSide);
      return std::nullopt;
    }
    (height < width ? height : width) *= 2;
  }

  font.coverage_ = std::move(alpha);
  font.atlasWidth_ = width;
  font.atlasHeight_ = height;

  // Sorts indices instead of the code points because packed runs parallel to codepoints, and both
  // must be read in the same new order.
  std::vector<size_t> order(codepoints.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return codepoints[a] < codepoints[b]; });
  for (size_t i : order) {
    const stbtt_packedchar& pc = packed[i];
    // The offsets and advance are already in output pixels, while x0..y1 are atlas texels and
    // become 0..1 by dividing by the final atlas size.
    font.glyphs_.push_back({static_cast<char32_t>(codepoints[i]), pc.xoff, pc.yoff, pc.xoff2, pc.yoff2,
                            pc.x0 / static_cast<float>(width), pc.y0 / static_cast<float>(height),
                            pc.x1 / static_cast<float>(width), pc.y1 / static_cast<float>(height), pc.xadvance});
  }
  // Mirrors the filter above: U+FFFD was baked if the face has it, otherwise '?' is there. The
  // index is looked up after sorting, as sorting decides the positions.
  char32_t fallback = stbtt_FindGlyphIndex(&info, static_cast<int>(kReplacementCharacter)) != 0 ? kReplacementCharacter : U'?';
  for (size_t i = 0; i < font.glyphs_.size(); ++i)
    if (font.glyphs_[i].codepoint == fallback) font.replacement_ = i;

  // Glyph indices are looked up once per glyph, not once per pair: 100 glyphs already make 10000
  // pairs.
  std::vector<int> glyphIndex;
  for (const Glyph& g : font.glyphs_) glyphIndex.push_back(stbtt_FindGlyphIndex(&info, static_cast<int>(g.codepoint)));
  for (size_t a = 0; a < glyphIndex.size(); ++a) {
    for (size_t b = 0; b < glyphIndex.size(); ++b) {
      // Keys use code points rather than glyph indices, so Kerning needs no font file later.
      // Values are scaled from font units to pixels.
      int kern = stbtt_GetGlyphKernAdvance(&info, glyphIndex[a], glyphIndex[b]);
      if (kern != 0)
        font.kerning_[static_cast<uint64_t>(font.glyphs_[a].codepoint) << 32 | font.glyphs_[b].codepoint] = kern * scale;
    }
  }
  return font;
}

// Binary search, which needs glyphs_ sorted by code point. The reference points into the Font and
// lasts no longer than it does.
const Glyph& Font::Find(char32_t cp) const {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), cp, [](const Glyph& g, char32_t c) { return g.codepoint < c; });
  return it != glyphs_.end() && it->codepoint == cp ? *it : glyphs_[replacement_];
}

float Font::Kerning(char32_t left, char32_t right) const {
  // Unbaked characters are drawn as the replacement glyph, so they kern as it does.
  left = Find(left).codepoint;
  right = Find(right).codepoint;
  auto it = kerning_.find(static_cast<uint64_t>(left) << 32 | right);
  return it == kerning_.end() ? 0.0f : it->second;
}

// Adds advances, not ink, so side bearings count. A zero prev marks the start of a line, where no
// kerning applies. The last line has no '\n' to close it, hence the final max; empty text gives 0.
float Font::MeasureWidth(std::string_view utf8) const {
  float widest = 0, width = 0;
  char32_t prev = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t cp = NextCodepoint(utf8, pos);
    if (cp == U'\n') {
      widest = std::max(widest, width);
      width = 0;
      prev = 0;
      continue;
    }
    if (prev != 0) width += Kerning(prev, cp);
    width += Find(cp).advance;
    prev = cp;
  }
  return std::max(widest, width);
}

// Fills lines greedily, measuring the whole candidate each time so that kerning around the space
// counts. With equal-width characters and room for 7, "one two three" gives "one two" and "three".
std::vector<std::string> Font::WrapLines(std::string_view utf8, float maxWidth) const {
  std::vector<std::string> lines;
  size_t paraStart = 0;
  for (;;) {
    size_t paraEnd = utf8.find('\n', paraStart);
    std::string_view para = utf8.substr(paraStart, paraEnd == std::string_view::npos ? std::string_view::npos : paraEnd - paraStart);
    std::string line;
    bool lineStarted = false;  // an empty word from a double space still starts a line
    size_t wordStart = 0;
    for (;;) {
      size_t wordEnd = para.find(' ', wordStart);
      std::string_view word = para.substr(wordStart, wordEnd == std::string_view::npos ? std::string_view::npos : wordEnd - wordStart);
      // Repeats until the current word is placed: joined to the line, else tried alone on a fresh
      // line, else cut. Each repeat either flushes the line or shortens the word, so the loop
      // ends.
      for (;;) {
        std::string candidate = lineStarted ? line + " " + std::string(word) : std::string(word);
        if (MeasureWidth(candidate) <= maxWidth || (!lineStarted && word.empty())) {
          line = std::move(candidate);
          lineStarted = true;
          break;
        }
        if (lineStarted) {
          lines.push_back(std::move(line));
          // A moved-from string has unspecified contents, so it is cleared before reuse.
          line.clear();
          lineStarted = false;
          continue;
        }
        // The word alone is too wide: keep the longest prefix that fits, at least one character.
        size_t cut = 0;
        // Steps by whole code points so that no UTF-8 sequence is split. With 10 px characters and
        // maxWidth 35, "abcdefgh" yields "abc" and "def", and "gh" stays open for the next word to
        // join.
        for (size_t pos = 0; pos < word.size();) {
          size_t next = pos;
          NextCodepoint(word, next);
          if (cut > 0 && MeasureWidth(word.substr(0, next)) > maxWidth) break;
          cut = pos = next;
        }
        // Reached when a single character is wider than maxWidth: it gets placed anyway, as
        // cutting could make no progress.
        if (cut == word.size()) {
          line = std::string(word);
          lineStarted = true;
          break;
        }
        lines.emplace_back(word.substr(0, cut));
        word.remove_prefix(cut);
      }
      if (wordEnd == std::string_view::npos) break;
      wordStart = wordEnd + 1;
    }
    // Pushed even when empty, so "a\n\nb" keeps its blank middle line.
    lines.push_back(std::move(line));
    if (paraEnd == std::string_view::npos) break;
    // May equal the text's length after a trailing '\n'; substr accepts that and gives the final
    // empty line.
    paraStart = paraEnd + 1;
  }
  return lines;
}

// Walks the pen as MeasureWidth does and, for each image pixel under a glyph's quad, samples the
// atlas backwards. Pixels outside the image are clipped, so text may start or end beyond its
// edges.
void DrawText(Image& image, const Font& font, float x, float y, std::string_view utf8, Colour colour) {
  auto sample = [&](float tx, float ty) {
    // Bilinear alpha at texel-space position; outside the atlas is transparent.
    tx -= 0.5f, ty -= 0.5f;
    // Texel centres lie at half positions: an incoming 10.5 becomes 10.0 and reads texel 10 alone.
    // floor is needed because a plain cast would round -0.3 up to 0 and give a negative fraction.
    int ix = static_cast<int>(std::floor(tx)), iy = static_cast<int>(std::floor(ty));
    float fx = tx - static_cast<float>(ix), fy = ty - static_cast<float>(iy);
    auto a = [&](int px, int py) { return font.Coverage(px, py) / 255.0f; };
    float top = a(ix, iy) + (a(ix + 1, iy) - a(ix, iy)) * fx;
    float bottom = a(ix, iy + 1) + (a(ix + 1, iy + 1) - a(ix, iy + 1)) * fx;
    return top + (bottom - top) * fy;
  };

  float penX = x, penY = y;
  char32_t prev = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t cp = NextCodepoint(utf8, pos);
    if (cp == U'\n') {
      penX = x;
      penY += font.LineHeight();
      prev = 0;
      continue;
    }
    if (prev != 0) penX += font.Kerning(prev, cp);
    prev = cp;
    const Glyph& g = font.Find(cp);
    float qx0 = penX + g.x0, qy0 = penY + g.y0, qx1 = penX + g.x1, qy1 = penY + g.y1;
    // The pen moves before the empty-quad test, so a glyph with nothing to draw still takes up its
    // width. That test also keeps the divisions below from dividing by zero.
    penX += g.advance;
    if (qx1 <= qx0 || qy1 <= qy0) continue;
    // Atlas texels per image pixel: 2 for an oversampled font, 1 otherwise.
    float texPerPxX = (g.u1 - g.u0) * static_cast<float>(font.AtlasWidth()) / (qx1 - qx0);
    float texPerPxY = (g.v1 - g.v0) * static_cast<float>(font.AtlasHeight()) / (qy1 - qy0);
    // Rounds outwards so partly covered edge pixels are included, then clips to the image.
    int px0 = std::max(0, static_cast<int>(std::floor(qx0))), px1 = std::min(image.width, static_cast<int>(std::ceil(qx1)));
    int py0 = std::max(0, static_cast<int>(std::floor(qy0))), py1 = std::min(image.height, static_cast<int>(std::ceil(qy1)));
    for (int py = py0; py < py1; ++py) {
      for (int px = px0; px < px1; ++px) {
        // Maps the pixel's centre into the atlas. With qx0 at 10.25 and 2 texels per pixel, pixel
        // 10 samples 0.5 texels into the glyph.
        float tx = g.u0 * static_cast<float>(font.AtlasWidth()) + (static_cast<float>(px) + 0.5f - qx0) * texPerPxX;
        float ty = g.v0 * static_cast<float>(font.AtlasHeight()) + (static_cast<float>(py) + 0.5f - qy0) * texPerPxY;
        float cov = sample(tx, ty);
        if (cov > 0) image.Blend(px, py, colour.WithAlpha(colour.a * cov));
      }
    }
  }
}

namespace {

// One face's search terms: family, generic, bold and mono shape the fontconfig query, while files
// serves the folder search when that finds nothing.
struct FaceWanted {
  const char* name;     // for the error line
  const char* family;   // the preferred one
  const char* generic;  // fontconfig's alias when that is missing
  bool bold;
  bool mono;
  std::array<const char*, 4> files;  // by name in the fallback folders, best first
};

// The order must match FontFace, because FontLibrary::Get uses the enum value as an index into the
// paths found from these rows.
constexpr std::array<FaceWanted, 3> kFaces{{
    {"DejaVu Sans", "DejaVu Sans", "sans-serif", false, false,
     {"DejaVuSans.ttf", "LiberationSans-Regular.ttf", "NotoSans-Regular.ttf", "FreeSans.ttf"}},
    {"DejaVu Sans Bold", "DejaVu Sans", "sans-serif", true, false,
     {"DejaVuSans-Bold.ttf", "LiberationSans-Bold.ttf", "NotoSans-Bold.ttf", "FreeSansBold.ttf"}},
    {"DejaVu Sans Mono Bold", "DejaVu Sans Mono", "monospace", true, true,
     {"DejaVuSansMono-Bold.ttf", "LiberationMono-Bold.ttf", "NotoSansMono-Bold.ttf", "FreeMonoBold.ttf"}},
}};

// Debian and Ubuntu, Fedora, Arch, openSUSE, and a few older layouts.
const std::vector<std::filesystem::path>& SystemFallbackDirs() {
  // Folders are tried in this order for a given file name, and subfolders are not searched.
  static const std::vector<std::filesystem::path> dirs{
      "/usr/share/fonts/truetype/dejavu",        "/usr/share/fonts/dejavu-sans-fonts",
      "/usr/share/fonts/dejavu-sans-mono-fonts", "/usr/share/fonts/TTF",
      "/usr/share/fonts/truetype",               "/usr/share/fonts/dejavu",
      "/usr/share/fonts/truetype/liberation",    "/usr/share/fonts/liberation-sans",
      "/usr/share/fonts/liberation-mono",        "/usr/share/fonts/truetype/noto",
      "/usr/share/fonts/truetype/freefont",      "/usr/local/share/fonts"};
  return dirs;
}

// A face stb_truetype can draw Latin text with, so a match in a format it can't read (a bitmap
// font, a collection's later face) is passed over rather than leaving every text blank.
bool Drawable(const std::filesystem::path& file) {
  // Applies the same size limit and face index as Font::Load. The read error is dropped, since
  // passing over a candidate is normal here.
  files::FileError error;
  auto bytes = files::ReadRegular(file, kMaxFontBytes, error);
  if (!bytes || bytes->empty()) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
  stbtt_fontinfo info;
  int offset = stbtt_GetFontOffsetForIndex(data, 0);
  return offset >= 0 && stbtt_InitFont(&info, data, offset) && stbtt_FindGlyphIndex(&info, 'A') != 0 &&
         stbtt_FindGlyphIndex(&info, 'a') != 0 && stbtt_FindGlyphIndex(&info, '0') != 0;
}

// Asks for fonts sorted by closeness to the face and returns the first that passes the property
// checks and Drawable, or an empty path.
std::filesystem::path FromFontconfig(FcConfig* config, const FaceWanted& face) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.family));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.generic));
  FcPatternAddInteger(pattern, FC_WEIGHT, face.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  if (face.mono) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must precede the sort: the first applies the configuration's aliases and
  // rules, the second fills in properties still unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  // FcFalse turns trimming off, so fonts adding no new characters stay in the list as further
  // candidates.
  FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  std::filesystem::path found;
  for (int i = 0; sorted && i < sorted->nfont && found.empty(); ++i) {
    FcPattern* font = sorted->fonts[i];
    FcChar8* file = nullptr;
    FcBool scalable = FcFalse;
    int index = 0;
    FcCharSet* chars = nullptr;
    // Only the file name is required; a font that doesn't state one of the other properties passes
    // that check. These tests are cheap and come before Drawable, which reads the whole file.
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
    // Load opens face 0, so a match on another face of the file would draw the wrong font.
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch && index != 0) continue;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch &&
        !(FcCharSetHasChar(chars, 'A') && FcCharSetHasChar(chars, 'a') && FcCharSetHasChar(chars, '0')))
      continue;
    // Copies the name, because the string belongs to the font set destroyed below.
    std::filesystem::path path(reinterpret_cast<const char*>(file));
    if (Drawable(path)) found = path;
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

FontLibrary::FacePaths FontLibrary::FindFaces(const std::vector<std::filesystem::path>& fallbackDirs) {
  FacePaths paths;
  // A configuration of our own, not fontconfig's process-wide one: it reads FONTCONFIG_FILE
  // now, and nothing is left behind.
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    for (size_t i = 0; i < kFaces.size(); ++i) paths[i] = FromFontconfig(config, kFaces[i]);
    FcConfigDestroy(config);
  }
  std::string missing;
  for (size_t i = 0; i < kFaces.size(); ++i) {
    // Names form the outer loop, so a better font in a late folder beats a lesser one in an early
    // folder. Once a path is set, the emptiness test skips further file reads.
    for (const char* name : kFaces[i].files)
      for (const std::filesystem::path& dir : fallbackDirs)
        if (paths[i].empty() && Drawable(dir / name)) paths[i] = dir / name;
    if (paths[i].empty()) missing += (missing.empty() ? "" : ", ") + std::string(kFaces[i].name);
  }
  if (!missing.empty())
    Log::Error("Font: no font found for {} (nor any other sans-serif or monospace font); that text will not "
               "show. Install the DejaVu fonts.",
               missing);
  return paths;
}

const FontLibrary::FacePaths& FontLibrary::SystemFaces() {
  // Runs the search on the first call and keeps its result for the life of the process, so fonts
  // installed later are not noticed.
  static const FacePaths faces = FindFaces(SystemFallbackDirs());
  return faces;
}

FontLibrary& FontLibrary::GetOrCreate() {
  static FontLibrary library;
  return library;
}

// Failures are cached as empty entries too, so a bad file is not read and reported again at every
// call for that size. Map nodes don't move, so pointers handed out earlier survive later
// insertions.
const Font* FontLibrary::Get(FontFace face, int pixelSize) {
  auto key = std::make_pair(face, pixelSize);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    const std::filesystem::path& file = paths_[static_cast<size_t>(face)];
    // A face that was not found was reported by the lookup, once.
    it = fonts_.emplace(key, file.empty() ? std::nullopt : Font::Load(file, static_cast<float>(pixelSize))).first;
  }
  return it->second ? &*it->second : nullptr;
}

}  // namespace sc
