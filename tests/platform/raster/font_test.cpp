/*
 * Tests turning fonts into a glyph atlas, measuring, wrapping and drawing text with it, finding
 * font files on the system, and decoding UTF-8. The first group shares two fonts baked once per
 * suite, and the drawing test compares inked pixels with the glyph's own quad. The lookup tests
 * build a private font folder and Fontconfig file in a temporary directory, then compare the paths
 * found with the copies they made. There the folder must be filled and the configuration written
 * before the lookup runs.
 */
#include "platform/raster/font.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "platform/log/log.h"
#include "platform/raster/utf8.h"
#include "testkit/testkit.h"

namespace sc {
namespace {

class FontTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The library lives for the whole suite, because googletest builds a new fixture object for
    // each test and baking would otherwise be repeated.
    library_ = new FontLibrary();
    sans_ = library_->Get(FontFace::Sans, 22);
    mono_ = library_->Get(FontFace::MonoBold, 20);
  }
  // Only the library is deleted: the two font pointers are borrowed from it and must not be used
  // afterwards.
  static void TearDownTestSuite() { delete library_; }
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so the tests can dereference both fonts
    // without checking.
    ASSERT_NE(sans_, nullptr);
    ASSERT_NE(mono_, nullptr);
  }

  static FontLibrary* library_;
  static const Font* sans_;
  static const Font* mono_;
};
FontLibrary* FontTest::library_ = nullptr;
const Font* FontTest::sans_ = nullptr;
const Font* FontTest::mono_ = nullptr;

TEST_F(FontTest, BakesAsciiAndTheExtrasIntoACoverageAtlas) {
  std::span<const uint8_t> atlas = sans_->AtlasCoverage();
  // The atlas holds one coverage byte per pixel, with no row padding.
  ASSERT_EQ(atlas.size(), static_cast<size_t>(sans_->AtlasWidth()) * static_cast<size_t>(sans_->AtlasHeight()));
  int inked = 0;
  for (uint8_t c : atlas) inked += c > 0;
  EXPECT_GT(inked, 1000);
  for (char32_t cp : {U' ', U'A', U'z', U'~', U'°', U'×', U'…', U'•'}) {
    const Glyph& g = sans_->Find(cp);
    // Find returns the replacement glyph for a character it lacks, so comparing the code point is
    // what proves this one was baked.
    EXPECT_EQ(g.codepoint, cp);
    EXPECT_GT(g.advance, 0);
  }
  const Glyph& a = sans_->Find(U'A');
  EXPECT_LT(a.y0, 0);  // above the baseline
  // Y grows downwards, so the top of the glyph is negative: at 22 px the expected value is about
  // -13.9.
  EXPECT_NEAR(a.y0, -sans_->PixelSize() * 0.63f, 2.0f);  // cap height, in pixels
  EXPECT_LT(a.u0, a.u1);
  EXPECT_LT(a.v0, a.v1);
  // Descent is signed and lies below the baseline, so subtracting it adds its depth to the ascent.
  EXPECT_NEAR(sans_->Ascent() - sans_->Descent(), sans_->PixelSize(), 0.5f);
  EXPECT_GE(sans_->LineHeight(), sans_->PixelSize());
}

TEST_F(FontTest, UnbakedCharactersShowTheReplacementGlyph) {
  EXPECT_EQ(sans_->Find(U'€').codepoint, kReplacementCharacter);
  EXPECT_EQ(sans_->Find(U'\t').codepoint, kReplacementCharacter);
  EXPECT_FLOAT_EQ(sans_->MeasureWidth("\xFF"), sans_->Find(kReplacementCharacter).advance);
  // Three bytes in UTF-8, but one character, so one replacement advance.
  EXPECT_FLOAT_EQ(sans_->MeasureWidth("€"), sans_->Find(kReplacementCharacter).advance);
}

TEST_F(FontTest, MeasuresAdvancesKerningAndTheWidestLine) {
  EXPECT_EQ(sans_->MeasureWidth(""), 0);
  EXPECT_LT(sans_->Kerning(U'A', U'V'), 0);  // a pair every Latin face tightens
  EXPECT_FLOAT_EQ(sans_->MeasureWidth("AV"), sans_->Find(U'A').advance + sans_->Find(U'V').advance + sans_->Kerning(U'A', U'V'));
  // The widest line comes first here and last in the next check, so neither "first line" nor "last
  // line" would pass for the maximum.
  EXPECT_FLOAT_EQ(sans_->MeasureWidth("AV\nA"), sans_->MeasureWidth("AV"));
  EXPECT_FLOAT_EQ(sans_->MeasureWidth("A\nAV"), sans_->MeasureWidth("AV"));
  // Mono digits all share one advance, so counters don't jump.
  EXPECT_FLOAT_EQ(mono_->MeasureWidth("1111"), mono_->MeasureWidth("8888"));
}

TEST_F(FontTest, WrapsAtSpacesSplitsLongWordsAndKeepsNewlines) {
  float cell = mono_->Find(U'a').advance;
  struct Case {
    const char* text;
    int columns;
    std::vector<std::string> want;
  };
  // With 5 columns, "ab cd" fills the line exactly and " ef" would make 8, so the break falls
  // there. A word too long for a line starts on a fresh one, and its last piece shares a line with
  // the next word only if both fit: "ef gh" needs 5 cells, so at 4 they separate.
  const Case cases[] = {
      {"", 10, {""}},
      {"hello world", 11, {"hello world"}},
      {"hello world", 10, {"hello", "world"}},
      {"ab cd ef", 5, {"ab cd", "ef"}},
      {"a\nb", 10, {"a", "b"}},
      {"a\n\nb", 10, {"a", "", "b"}},
      {"end\n", 10, {"end", ""}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"hi abcdefgh x", 4, {"hi", "abcd", "efgh", "x"}},
      {"abcdef gh", 4, {"abcd", "ef", "gh"}},
      {"ab  cd", 10, {"ab  cd"}},
      {"ééé é", 3, {"ééé", "é"}},  // widths count characters, not bytes
      {"abc", 0, {"a", "b", "c"}},  // at least one character per line
  };
  // The half pixel absorbs float rounding when a line fills its columns exactly. For 0 columns it
  // leaves a width below one cell, which forces the one-character minimum.
  for (const Case& c : cases)
    EXPECT_EQ(mono_->WrapLines(c.text, cell * static_cast<float>(c.columns) + 0.5f), c.want) << '"' << c.text << "\" in " << c.columns;
}

TEST_F(FontTest, WrappedProportionalLinesFitTheWidth) {
  const char* text = "Finish the course before the timer runs out to earn three stars and a cash reward.";
  for (float width : {120.0f, 200.0f, 333.0f}) {
    auto lines = sans_->WrapLines(text, width);
    EXPECT_GT(lines.size(), 1u);
    std::string rejoined;
    for (const auto& line : lines) {
      EXPECT_LE(sans_->MeasureWidth(line), width) << line;
      // Rejoining with one space restores the text because its words are separated by single
      // spaces and each fits the narrowest width; a split word would gain a space.
      rejoined += (rejoined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(rejoined, text);
  }
}

TEST_F(FontTest, DrawTextInksTheGlyphQuadOnTheBaseline) {
  Image image(64, 48);
  const float x = 10, baseline = 34;
  DrawText(image, *sans_, x, baseline, "H", Colour{1, 0, 0, 1});
  const Glyph& g = sans_->Find(U'H');
  // The bounds start inverted, so the first inked pixel sets all four, and a blank image fails the
  // checks below.
  int minX = 64, maxX = -1, minY = 48, maxY = -1;
  for (int py = 0; py < 48; ++py) {
    for (int px = 0; px < 64; ++px) {
      if (image.Alpha(px, py) == 0) continue;
      // Red stays at full strength even on partly covered edge pixels, so colour is stored
      // unmultiplied by alpha.
      EXPECT_EQ(image.Pixel(px, py)[0], 255);
      minX = std::min(minX, px), maxX = std::max(maxX, px), minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
  }
  EXPECT_NEAR(minX, x + g.x0, 2);
  // maxX is the last inked pixel while x1 is the quad's far edge, hence the added one.
  EXPECT_NEAR(maxX + 1, x + g.x1, 2);
  EXPECT_NEAR(minY, baseline + g.y0, 2);
  EXPECT_NEAR(maxY + 1, baseline, 1.5);  // H sits on the baseline
  // Just above the baseline the row crosses the two stems.
  int stems = 0;
  // Counts rises through half coverage along row 31, so a stem several pixels wide counts once.
  // The scan starts at 1 because it reads the pixel to the left.
  for (int px = 1; px < 64; ++px) stems += image.Alpha(px, static_cast<int>(baseline) - 3) >= 128 && image.Alpha(px - 1, static_cast<int>(baseline) - 3) < 128;
  EXPECT_EQ(stems, 2);
}

TEST(FontLibraryTest, CachesFontsAndReportsMissingFiles) {
  FontLibrary::FacePaths paths = FontLibrary::SystemFaces();
  paths[static_cast<size_t>(FontFace::SansBold)] = "/nonexistent/font.ttf";
  FontLibrary library(paths);
  const Font* a = library.Get(FontFace::Sans, 18);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(library.Get(FontFace::Sans, 18), a);
  EXPECT_NE(library.Get(FontFace::Sans, 30), a);
  EXPECT_EQ(library.Get(FontFace::SansBold, 18), nullptr);
  // Asking again must still give null, so a failed load can't leave a half-made entry behind.
  EXPECT_EQ(library.Get(FontFace::SansBold, 18), nullptr);
  EXPECT_FALSE(Font::Load("/nonexistent/font.ttf", 18).has_value());
  // The path is usable here, so the zero size alone causes the refusal.
  EXPECT_FALSE(Font::Load(FontLibrary::SystemFaces()[0], 0).has_value());
  testkit::TempDir dir;
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
  // plain open would hang the test.
  ASSERT_EQ(mkfifo((dir / "font.ttf").c_str(), 0600), 0);
  EXPECT_FALSE(Font::Load(dir / "font.ttf", 18).has_value()) << "a FIFO is refused, not waited on";
}

// Fontconfig set up by the test alone: its fonts.conf lists only the folders given, so what the
// lookup finds is what the test put there.
class FontLookupTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const auto& file : FontLibrary::SystemFaces()) ASSERT_FALSE(file.empty()) << "this machine has no fonts";
  }
  // An empty list gives a valid configuration with no font folders, which leaves Fontconfig
  // nothing to find.
  void FontconfigDirs(const std::vector<std::filesystem::path>& dirs) {
    std::ofstream conf(tmp / "fonts.conf");
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    for (const auto& dir : dirs) conf << "  <dir>" << dir.string() << "</dir>\n";
    conf << "  <cachedir>" << (tmp / "fc-cache").string() << "</cachedir>\n</fontconfig>\n";
    // Closing flushes the file, so it is complete before the variable points Fontconfig at it.
    conf.close();
    config_.emplace("FONTCONFIG_FILE", (tmp / "fonts.conf").c_str());
  }
  // A copy of the system's file for the face, under another name.
  std::filesystem::path CopyFace(FontFace face, const std::filesystem::path& to) {
    // copy_file doesn't create missing folders, so the parent must exist first.
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(FontLibrary::SystemFaces()[static_cast<size_t>(face)], to);
    return to;
  }
  testkit::TempDir tmp;

 private:
  // Empty until FontconfigDirs runs. Declared after tmp, it is destroyed first, before the folder
  // its path points into.
  std::optional<testkit::ScopedEnv> config_;
};

TEST_F(FontLookupTest, FontconfigFindsEachFaceWhereverItIsInstalled) {
  // The file names say nothing about the faces, so a match has to come from the font data.
  FontLibrary::FacePaths want{CopyFace(FontFace::Sans, tmp / "fonts/a.ttf"),
                              CopyFace(FontFace::SansBold, tmp / "fonts/b.ttf"),
                              CopyFace(FontFace::MonoBold, tmp / "fonts/c.ttf")};
  FontconfigDirs({tmp / "fonts"});
  EXPECT_EQ(FontLibrary::FindFaces({}), want);
}

TEST_F(FontLookupTest, WithoutFontconfigMatchesTheFirstDrawableKnownFile) {
  FontconfigDirs({});
  std::filesystem::create_directories(tmp / "broken");
  // This file has a known name and its folder is searched first, so a lookup by name alone would
  // pick it. The temporary stream closes at the end of the statement, so the text is on disk
  // before the search.
  std::ofstream(tmp / "broken/DejaVuSans.ttf") << "not a font";
  FontLibrary::FacePaths want{CopyFace(FontFace::Sans, tmp / "fallback/DejaVuSans.ttf"),
                              CopyFace(FontFace::SansBold, tmp / "fallback/LiberationSans-Bold.ttf"),
                              CopyFace(FontFace::MonoBold, tmp / "fallback/DejaVuSansMono-Bold.ttf")};
  EXPECT_EQ(FontLibrary::FindFaces({tmp / "broken", tmp / "fallback"}), want);
}

TEST_F(FontLookupTest, NoFontAnywhereIsOneErrorLineNamingEveryFace) {
  FontconfigDirs({});
  // Drops earlier lines so that the count below covers this lookup and the failed Gets.
  Log::ClearHistory();
  FontLibrary::FacePaths faces = FontLibrary::FindFaces({tmp.path()});
  EXPECT_EQ(faces, FontLibrary::FacePaths{});
  FontLibrary library(faces);
  EXPECT_EQ(library.Get(FontFace::Sans, 20), nullptr);
  EXPECT_EQ(library.Get(FontFace::MonoBold, 20), nullptr);
  // Read after both Gets, so the single expected line also proves that asking for a face with an
  // empty path logs nothing more.
  std::vector<std::string> lines = Log::History();
  ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("no font found for DejaVu Sans, DejaVu Sans Bold, DejaVu Sans Mono Bold"), std::string::npos)
      << lines[0];
}

TEST(Utf8, DecodesAndReplacesMalformedSequences) {
  constexpr char32_t R = kReplacementCharacter;
  struct Case {
    const char* bytes;
    std::u32string want;
  };
  // A cut-off sequence that was valid so far becomes one replacement, as with E2 82. After E0 the
  // next byte must be A0 to BF, so in E0 80 AF the lead fails alone and the other two are strays,
  // giving three. Literals such as "\xFF" "a" are split because a hex escape would swallow the
  // following letter.
  const Case cases[] = {
      {"Go!", U"Go!"},
      {"\xC3\xA9", U"\u00E9"},
      {"\xE2\x80\xA6", U"\u2026"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\x80", {R}},                               // stray continuation
      {"\xFF" "a", {R, U'a'}},                     // never a lead byte
      {"\xC3", {R}},                               // truncated at the end
      {"\xC3(", {R, U'('}},                        // bad continuation is kept
      {"\xE2\x82", {R}},                           // truncated three-byte form is one error
      {"\xC0\xAF", {R, R}},                        // overlong
      {"\xE0\x80\xAF", {R, R, R}},                 // overlong three-byte
      {"\xED\xA0\x80", {R, R, R}},                 // surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}},          // beyond U+10FFFF
      {"a\xF0\x9F\x98" "b", {U'a', R, U'b'}},      // truncated four-byte then ASCII
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.want) << c.bytes;
}

}  // namespace
}  // namespace sc
