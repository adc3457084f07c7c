#include "converters/eastasian/gbk_index.h"

#include <memory>

#include "tables/gbk_table.h"

namespace kelvo {

namespace {

uint16_t CodeOfCell(size_t index) {
  const auto lead = static_cast<uint16_t>(index / kGbkTableTrails + kGbkTableFirstLead);
  const auto trail = static_cast<uint16_t>(index % kGbkTableTrails + kGbkTableFirstTrail);
  return static_cast<uint16_t>(lead << 8 | trail);
}

std::unique_ptr<uint16_t[]> BuildReverseIndex() {
  auto index = std::make_unique<uint16_t[]>(0x10000);  // zeroed
  for (size_t i = 0; i < kGbkTableCells; ++i) {
    const Unichar c = kGbkTable[i];
    if (c == kNoMapping || (c >= 0xD800 && c <= 0xDFFF)) continue;
    // Ideographs: a later cell overwrites an earlier one. Everything else
    // keeps its first cell (U+3000 is 0xA1A1, not 0xA3A0).
    const bool ideograph = c >= 0x4E00 && c <= 0x9FFF;
    if (ideograph || index[c] == 0) index[c] = CodeOfCell(i);
  }
  return index;
}

// The GB 2312 trail ranges of each lead 0xA1-0xF7 (at most three ranges).
struct TrailRanges {
  uint8_t lead;
  uint8_t ranges[3][2];
};
constexpr TrailRanges kGb2312Rows[] = {
    {0xA1, {{0xA1, 0xFE}}},
    {0xA2, {{0xB1, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}}},
    {0xA3, {{0xA1, 0xFE}}},
    {0xA4, {{0xA1, 0xF3}}},
    {0xA5, {{0xA1, 0xF6}}},
    {0xA6, {{0xA1, 0xB8}, {0xC1, 0xD8}}},
    {0xA7, {{0xA1, 0xC1}, {0xD1, 0xF1}}},
    {0xA8, {{0xA1, 0xBA}, {0xC4, 0xE9}}},
    {0xA9, {{0xA4, 0xEF}}},
};

void FillCells(uint32_t* set, uint8_t lead, uint8_t firstTrail, uint8_t lastTrail) {
  for (unsigned t = firstTrail; t <= lastTrail; ++t) {
    const Unichar c = GbkToUnicode(lead, static_cast<uint8_t>(t));
    if (c != kNoMapping) SetRepresentable(set, c);
  }
}

}  // namespace

const uint16_t* GbkReverseIndex() {
  // Built by the first caller; others wait for it (a function-local static).
  static const std::unique_ptr<uint16_t[]> index = BuildReverseIndex();
  return index.get();
}

void FillGb2312Representable(uint32_t* set) {
  for (const TrailRanges& row : kGb2312Rows)
    for (const auto& range : row.ranges)
      if (range[0] != 0) FillCells(set, row.lead, range[0], range[1]);
  for (unsigned lead = 0xB0; lead <= 0xF7; ++lead)
    FillCells(set, static_cast<uint8_t>(lead), 0xA1, lead == 0xD7 ? 0xF9 : 0xFE);
}

void FillGbkRepresentable(uint32_t* set) {
  for (size_t i = 0; i < kGbkTableCells; ++i)
    if (kGbkTable[i] != kNoMapping) SetRepresentable(set, kGbkTable[i]);
}

}  // namespace kelvo
