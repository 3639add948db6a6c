/*
 * Decodes UTF-8 one code point at a time, checking each continuation byte before consuming it, so
 * the loop in DecodeUtf8 moves on at every step and ends with the text.
 */
#include "platform/raster/utf8.h"

namespace sc {

// pos must be below text.size(), since the lead byte is read without a check.
char32_t NextCodepoint(std::string_view text, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos++);
  if (lead < 0x80) return lead;

  int extra;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
  // 0xC0 and 0xC1 fall through to the last branch: they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;  // overlong
    if (lead == 0xED) hi = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;  // overlong
    if (lead == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    return kReplacementCharacter;
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= text.size()) return kReplacementCharacter;
    unsigned char b = byte(pos);
    // The byte that does not fit is left for the next call: E2 82 41 gives U+FFFD, then 'A'.
    if (b < (i == 0 ? lo : 0x80) || b > (i == 0 ? hi : 0xBF)) return kReplacementCharacter;
    // Six bits per byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
    ++pos;
  }
  return cp;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (size_t pos = 0; pos < text.size();) out.push_back(NextCodepoint(text, pos));
  return out;
}

}  // namespace sc
