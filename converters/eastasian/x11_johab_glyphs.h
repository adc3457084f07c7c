// The glyph arrangement of a Johab-ordered Hangul font, as the "x-x11johab"
// encoder reads it: a base glyph code per initial consonant, vowel and final
// consonant (0: that jamo has no glyph), and the offsets that pick one of a
// jamo's shapes from its neighbours in the syllable.
//
// Every table is written here once, as the runs and rows the arrangement is
// known by, and built at compile time; nothing else holds a copy.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

namespace kelvo::x11johab {

inline constexpr int kInitialCount = 96;  // initialIndex 0x00-0x5F; 0x5F: none
inline constexpr int kVowelCount = 68;    // vowelIndex 0x00-0x42; 0: none
inline constexpr int kFinalCount = 84;    // finalIndex 0x00-0x52; 0: none
inline constexpr uint8_t kNoInitial = 0x5F;

namespace detail {

struct Cell {
  uint8_t index;
  uint16_t glyph;
};

// `count` entries from `first`, starting at glyph `base` and `step` apart.
template <size_t N>
constexpr void Run(std::array<uint16_t, N>& t, int first, int count, uint16_t base, int step) {
  for (int i = 0; i < count; ++i) t[static_cast<size_t>(first + i)] = static_cast<uint16_t>(base + step * i);
}

template <size_t N>
constexpr void Cells(std::array<uint16_t, N>& t, std::initializer_list<Cell> cells) {
  for (const Cell& c : cells) t[c.index] = c.glyph;
}

}  // namespace detail

// By initialIndex: the 19 modern initials ten glyphs apart, then the old
// initials that have glyphs.
inline constexpr std::array<uint16_t, kInitialCount> kInitialGlyphBase = [] {
  std::array<uint16_t, kInitialCount> t{};
  detail::Run(t, 0x00, 19, 0x0001, 10);
  detail::Cells(t, {{0x1E, 0x00C9}, {0x20, 0x00DD}, {0x21, 0x00FB}, {0x27, 0x0119}, {0x2B, 0x00BF},
                    {0x2D, 0x00D3}, {0x2F, 0x00E7}, {0x32, 0x00F1}, {0x36, 0x0123}, {0x40, 0x0105},
                    {0x4C, 0x010F}, {0x59, 0x012D}});
  return t;
}();

// By vowelIndex: three shapes each for the first nine modern vowels, four
// for the next five, three for the next five, four for the last two, then
// the old vowels that have glyphs.
inline constexpr std::array<uint16_t, kVowelCount> kVowelGlyphBase = [] {
  std::array<uint16_t, kVowelCount> t{};
  detail::Run(t, 0x01, 9, 0x0137, 3);
  detail::Run(t, 0x0A, 5, 0x0153, 4);
  detail::Run(t, 0x0F, 5, 0x0166, 3);
  detail::Run(t, 0x14, 2, 0x0176, 4);
  detail::Cells(t, {{0x24, 0x017D}, {0x25, 0x0180}, {0x28, 0x0183}, {0x31, 0x0186}, {0x32, 0x0189},
                    {0x34, 0x018C}, {0x3E, 0x018F}, {0x41, 0x0192}});
  return t;
}();

// By finalIndex: four shapes per modern final, with 0x0C-0x0E out of
// order, then the old finals that have glyphs.
inline constexpr std::array<uint16_t, kFinalCount> kFinalGlyphBase = [] {
  std::array<uint16_t, kFinalCount> t{};
  detail::Run(t, 0x01, 11, 0x0195, 4);
  detail::Cells(t, {{0x0C, 0x01CB}, {0x0D, 0x01C5}, {0x0E, 0x01C9}});
  detail::Run(t, 0x0F, 13, 0x01CD, 4);
  detail::Cells(t, {{0x32, 0x0201}, {0x33, 0x0205}, {0x49, 0x020D}, {0x52, 0x0209}});
  return t;
}();

// Shape of the initial by vowelIndex, in a syllable without a final.
inline constexpr std::array<uint8_t, 72> kInitialOffsetNoFinal = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0, 3, 4, 3, 3, 3, 4, 4, 3, 4, 3, 3, 3, 1, 1,
    3, 3, 3, 1, 3, 4, 4, 4, 4, 2, 3, 3, 3, 3, 3, 2, 4, 2, 2, 4, 0, 0, 3, 4, 3, 0, 1, 3, 2, 3, 1, 0, 0, 0, 0, 0,
};

// Shape of the initial by vowelIndex, in a syllable with a final.
inline constexpr std::array<uint8_t, 72> kInitialOffsetWithFinal = {
    5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 8, 8, 8, 6, 7, 9, 9, 9, 7, 6, 8, 5, 8, 9, 8, 8, 8, 9, 9, 8, 9, 8, 8, 8, 6, 6,
    8, 8, 8, 6, 8, 9, 9, 9, 9, 7, 8, 8, 8, 8, 8, 7, 9, 7, 7, 9, 5, 5, 8, 9, 8, 5, 6, 8, 7, 8, 6, 0, 0, 0, 0, 0,
};

// By vowelIndex: 1 for the vowels whose shape follows the initial and the
// final (the horizontal and combined vowels), 0 for those whose shape
// follows the final alone.
inline constexpr std::array<uint8_t, 72> kVowelShapeClass = [] {
  std::array<uint8_t, 72> t{};
  for (int i : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x13, 0x14, 0x16, 0x18, 0x19, 0x1A, 0x1D, 0x1F, 0x20, 0x21, 0x22,
                0x23})
    t[static_cast<size_t>(i)] = 1;
  return t;
}();

// Shape of a vowel of class 0 by finalIndex: 2 before the final 0x04, 1
// before any other final, 0 without one.
inline constexpr std::array<uint8_t, 88> kVowelOffsetByFinal = [] {
  std::array<uint8_t, 88> t{};
  for (int i = 0x01; i <= 0x52; ++i) t[static_cast<size_t>(i)] = 1;
  t[0x04] = 2;
  return t;
}();

// Shape of the final by vowelIndex.
inline constexpr std::array<uint8_t, 68> kFinalOffsetByVowel = {
    0, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0, 0, 0, 3, 3, 1, 1, 1, 3, 3, 0, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 0, 0,
    3, 3, 3, 1, 0, 3, 0, 0, 0, 0, 0, 3, 0, 1, 1, 1, 1, 3, 1, 3, 3, 3, 2, 2, 3, 3, 3, 1, 3, 0, 3, 2, 3, 0,
};

}  // namespace kelvo::x11johab
