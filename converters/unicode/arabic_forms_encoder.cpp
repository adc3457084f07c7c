/*
 * Turns each unit into zero, one or two bytes by looking at that unit alone, through BytesOf, and
 * copies them out only when all of them fit. No unit depends on its neighbours, so nothing is kept
 * between calls: text may be cut anywhere, Finish has nothing to write and Reset nothing to clear.
 * FillRepresentable is a separate list of ranges, not derived from BytesOf, so a change to one
 * does not reach the other.
 */
#include "converters/unicode/arabic_forms_encoder.h"

#include "support/component_constructor.h"
#include "converters/unicode/length_bound.h"

namespace kelvo {
namespace {

// The byte of each presentation form U+FE80-U+FEF4, 16 a row.
constexpr uint8_t kPresentationForms[0xFEF5 - 0xFE80] = {
    0xC1, 0xC2, 0xC2, 0xC3, 0xC3, 0xC4, 0xC4, 0xC5, 0xC5, 0x9F, 0xC6, 0xC0, 0xC0, 0xC7, 0xC7, 0xC8,  // FE80
    0xC8, 0xEB, 0xEB, 0xC9, 0x8E, 0xCA, 0xCA, 0xEC, 0xEC, 0xCB, 0xCB, 0xED, 0xED, 0xCC, 0xCC, 0xEE,  // FE90
    0xEE, 0xCD, 0xCD, 0xEF, 0xEF, 0xCE, 0xCE, 0xF0, 0xF0, 0xCF, 0xCF, 0xD0, 0xD0, 0xD1, 0xD1, 0xD2,  // FEA0
    0xD2, 0xD3, 0x8F, 0xF1, 0xF1, 0xD4, 0x90, 0xF2, 0xF2, 0xD5, 0x91, 0xF3, 0xF3, 0xD6, 0x92, 0xF4,  // FEB0
    0xF4, 0xD7, 0xD7, 0x93, 0x93, 0xD8, 0xD8, 0x94, 0x94, 0xD9, 0x96, 0xF5, 0x95, 0xDA, 0x98, 0xF6,  // FEC0
    0x97, 0xE1, 0xE1, 0xF7, 0x99, 0xE2, 0xE2, 0xF8, 0x9A, 0xE3, 0xE3, 0xF9, 0x9B, 0xE4, 0xE4, 0xFA,  // FED0
    0xFA, 0xE5, 0xE5, 0xFB, 0xFB, 0xE6, 0xE6, 0xFC, 0xFC, 0xE7, 0x9D, 0xFD, 0x9C, 0xE8, 0xE8, 0x8D,  // FEE0
    0xE9, 0x9E, 0xEA, 0xFE, 0xFE,                                                                    // FEF0
};

// The lam-alef ligatures U+FEF5-U+FEFC: lam form, then alef form.
constexpr uint8_t kLamAlef[8][2] = {
    {0xA2, 0xA5}, {0xA2, 0xA6}, {0xA3, 0xA5}, {0xA3, 0xA6},
    {0xA4, 0xA5}, {0xA4, 0xA6}, {0xA1, 0xA5}, {0xA1, 0xA6},
};

// The bytes of unit u; returns their number, 0 for a dropped unit.
int BytesOf(Unichar u, uint8_t out[2]) {
  // U+0000 is left out here and matches no later case, so it falls through to the final return and
  // is dropped.
  if (u >= 0x0001 && u <= 0x007F) {
    out[0] = static_cast<uint8_t>(u);
    return 1;
  }
  switch (u) {
    case 0x060C: out[0] = 0xBA; return 1;
    case 0x061B: out[0] = 0xBB; return 1;
    case 0x061F: out[0] = 0xBF; return 1;
    case 0x0640: out[0] = 0xE0; return 1;
    default: break;
  }
  // The eight marks keep their order, so one offset serves them all: U+064B gives 0x4B + 0x5D =
  // 0xA8 and U+0652 gives 0xAF.
  if (u >= 0x064B && u <= 0x0652) {
    out[0] = static_cast<uint8_t>((u & 0xFF) + 0x5D);
    return 1;
  }
  if (u >= 0x0660 && u <= 0x0669) {
    out[0] = static_cast<uint8_t>((u & 0xFF) + 0x50);
    return 1;
  }
  if (u >= 0xFE80 && u <= 0xFEF4) {
    out[0] = kPresentationForms[u - 0xFE80];
    return 1;
  }
  // The only case that fills out[1]. U+FEFB, for example, has index 6 and gives 0xA1, then 0xA5.
  if (u >= 0xFEF5 && u <= 0xFEFC) {
    out[0] = kLamAlef[u - 0xFEF5][0];
    out[1] = kLamAlef[u - 0xFEF5][1];
    return 2;
  }
  return 0;
}

// Sets the bits of first to last, both included, 32 code points a word: U+060C is bit 12 of word
// 0x30. Bits already set stay set.
void SetRange(uint32_t* set, uint32_t first, uint32_t last) {
  for (uint32_t c = first; c <= last; ++c) set[c >> 5] |= 1u << (c & 31);
}

}  // namespace

Result ArabicFormsEncoder::Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const srcEnd = src + *srcLength;
  char* d = dest;
  char* const destEnd = dest + *destLength;
  Result res = STATUS_OK;
  for (; s < srcEnd; ++s) {
    uint8_t bytes[2];
    const int n = BytesOf(*s, bytes);
    // A dropped unit has n = 0 and passes this test even when the output is full, so it is still
    // consumed. When the test fails, s has not moved, so the unit is not counted as read and a
    // later call can start with it. A ligature is therefore never split between two calls.
    if (destEnd - d < n) {
      res = STATUS_ENC_MORE_OUTPUT;
      break;
    }
    for (int i = 0; i < n; ++i) *d++ = static_cast<char>(bytes[i]);
  }
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = static_cast<int32_t>(d - dest);
  return res;
}

Result ArabicFormsEncoder::Finish(char*, int32_t* destLength) {
  *destLength = 0;
  return STATUS_OK;
}

// The ligatures set the factor of 2. For very long input LengthBound caps the product: 0x40000000
// units would need 0x80000000 bytes, and the answer is INT32_MAX.
Result ArabicFormsEncoder::GetMaxLength(const Unichar*, int32_t srcLength, int32_t* destLength) {
  *destLength = LengthBound(2, srcLength);
  return STATUS_OK;
}

Result ArabicFormsEncoder::Reset() { return STATUS_OK; }

Result ArabicFormsEncoder::SetErrorBehavior(int32_t, FallbackEncoder*, Unichar) { return STATUS_NOT_IMPLEMENTED; }

Result ArabicFormsEncoder::FillRepresentable(uint32_t* set) {
  SetRange(set, 0x0000, 0x007E);
  SetRange(set, 0x060C, 0x060C);
  SetRange(set, 0x061B, 0x061B);
  SetRange(set, 0x061F, 0x061F);
  SetRange(set, 0x0621, 0x063A);
  // Runs from U+0640 through the letters to the last mark, U+0652. BytesOf has no case for the
  // letters in between.
  SetRange(set, 0x0640, 0x0652);
  SetRange(set, 0x0660, 0x0669);
  SetRange(set, 0xFE80, 0xFEFC);
  return STATUS_OK;
}

Result CreateArabicFormsEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<ArabicFormsEncoder>(outer, iid, result);
}

}  // namespace kelvo
