#pragma once
// UTF-8 decoding for text drawing; malformed input never stops a label from showing.
#include <cstddef>
#include <string>
#include <string_view>

namespace sc {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point starting at pos; pos moves past it. A malformed sequence (bad lead byte,
// missing or bad continuation, overlong form, surrogate, beyond U+10FFFF) yields U+FFFD and
// consumes its longest valid-looking prefix, at least one byte, so decoding resumes at the
// next byte that could start a character.
char32_t NextCodepoint(std::string_view text, size_t& pos);

std::u32string DecodeUtf8(std::string_view text);

}  // namespace sc
