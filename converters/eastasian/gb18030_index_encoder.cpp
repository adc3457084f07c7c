/*
 * Sets up a table encoder that writes two-byte indexes, and narrows the character set it reports.
 * The base class first marks what its mapping table covers. That result is then cut down to the
 * kKept ranges, and the kAdded ranges are switched on afterwards without asking the table.
 */
#include "converters/eastasian/gb18030_index_encoder.h"

#include <cstring>

#include "converters/eastasian/gbk_index.h"
#include "support/component_constructor.h"
#include "tables/mapping_tables.h"
#include "tables/shift_tables.h"

namespace kelvo {

namespace {

struct Range {
  uint16_t first, last;
};

// Where the table's own bits stay.
constexpr Range kKept[] = {
    {0x0F00, 0x0F47}, {0x0F49, 0x0F6A}, {0x0F71, 0x0F8B}, {0x0F90, 0x0F97}, {0x0F99, 0x0FBC}, {0x0FBE, 0x0FCC},
    {0x0FCF, 0x0FCF}, {0x1800, 0x180E}, {0x1810, 0x1819}, {0x1820, 0x1877}, {0x1880, 0x18A9}, {0x3400, 0x4DB5},
    {0xA000, 0xA48C}, {0xA490, 0xA4A1}, {0xA4A4, 0xA4B3}, {0xA4B5, 0xA4C0}, {0xA4C2, 0xA4C4}, {0xA4C6, 0xA4C6},
};

// Set whatever the table says.
constexpr Range kAdded[] = {
    {0x060C, 0x060C}, {0x061B, 0x061B}, {0x061F, 0x061F}, {0x0626, 0x0628}, {0x062A, 0x062A}, {0x062C, 0x062F},
    {0x0631, 0x0634}, {0x0639, 0x063A}, {0x0640, 0x064A}, {0x0674, 0x0678}, {0x067E, 0x067E}, {0x0686, 0x0686},
    {0x0698, 0x0698}, {0x06A9, 0x06A9}, {0x06AD, 0x06AD}, {0x06AF, 0x06AF}, {0x06BE, 0x06BE}, {0x06C5, 0x06C9},
    {0x06CB, 0x06CC}, {0x06D0, 0x06D0}, {0x06D5, 0x06D5}, {0xFB56, 0xFB59}, {0xFB7A, 0xFB95}, {0xFBAA, 0xFBAD},
    {0xFBD3, 0xFBFF}, {0xFE89, 0xFE98}, {0xFE9D, 0xFEAA}, {0xFEAD, 0xFEB8}, {0xFEC9, 0xFEF4}, {0xFEFB, 0xFEFC},
};

// The set holds 32 characters per word: U+0F49 is bit 9 of word 122.
bool Has(const uint32_t* set, uint32_t c) { return (set[c >> 5] >> (c & 31)) & 1u; }

}  // namespace

// The four-byte mapping is paired with the two-byte shift table, so an index goes out as two plain
// bytes instead of being spread over four.
Gb18030IndexEncoder::Gb18030IndexEncoder() : TableEncoder(&kTwoByteShiftTable, &kGb18030FourByteEncoding, 4) {}

Result Gb18030IndexEncoder::FillRepresentable(uint32_t* set) {
  Result r = TableEncoder::FillRepresentable(set);
  if (QV_FAILED(r)) return r;
  // The survivors are collected in a zeroed set of their own, so everything outside kKept is
  // dropped by the copy below.
  uint32_t kept[kRepresentableSetWords] = {};
  for (const Range& range : kKept)
    for (uint32_t c = range.first; c <= range.last; ++c)
      if (Has(set, c)) SetRepresentable(kept, c);
  std::memcpy(set, kept, sizeof kept);
  // This has to follow the copy, which would otherwise wipe these bits.
  for (const Range& range : kAdded) SetRepresentableRange(set, range.first, range.last);
  return r;
}

Result CreateGb18030IndexEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Gb18030IndexEncoder>(outer, iid, result);
}

}  // namespace kelvo
