#include "converters/eastasian/iso2022_jp_encoder.h"

#include "converters/base/dest_writer.h"
#include "converters/base/table_encoder.h"
#include "engine/mapping_table.h"
#include "support/component_constructor.h"
#include "tables/mapping_tables.h"
#include "tables/shift_tables.h"

namespace kelvo {

namespace {

constexpr char kEsc = 0x1B;

// ASCII is the identity on U+0000-U+007F but for ESC: an ESC written raw
// would be read back as the start of an escape sequence, so a text holding
// "ESC $ B" would decode as another text. It is a character no set has.
bool AsciiHas(Unichar c) { return c < 0x80 && c != kEsc; }
// The designation each set writes; JIS X 0208 and its extension rows share one.
constexpr char kDesignations[4][3] = {{kEsc, '(', 'B'}, {kEsc, '(', 'J'}, {kEsc, '$', 'B'}, {kEsc, '$', 'B'}};

bool SameDesignation(int32_t a, int32_t b) {
  return a == b || (a >= Iso2022JpEncoder::kJis0208 && b >= Iso2022JpEncoder::kJis0208);
}

// JIS X 0201 Roman: the graphic ASCII characters but the two its bytes
// 0x5C and 0x7E stand for otherwise, and those two, YEN SIGN and OVERLINE.
// Ninety-four identity cells and two exceptions need no table of their own.
int RomanByte(Unichar c) {
  if (c >= 0x20 && c <= 0x7D && c != 0x5C) return c;
  if (c == 0x00A5) return 0x5C;
  if (c == 0x203E) return 0x7E;
  return -1;
}

}  // namespace

Iso2022JpEncoder::Iso2022JpEncoder() : BufferedEncoder(8) {}

bool Iso2022JpEncoder::SetHas(int32_t set, Unichar c) {
  switch (set) {
    case kAscii: return AsciiHas(c);
    case kRoman: return RomanByte(c) >= 0;
    default: {
      char scratch[2];
      int32_t one = 1, room = sizeof scratch;
      const MappingTable* table = set == kJis0208 ? &kJisX0208Encoding : &kJisX0208ExtensionEncoding;
      return encodeHelper->EncodeWithTable(&c, &one, scratch, &room, &kTwoByteShiftTable, table) == STATUS_OK &&
             one == 1 && room == 2;
    }
  }
}

int32_t Iso2022JpEncoder::ChooseSet(Unichar c) {
  // The set in use first: a text cut between two calls is written as it is
  // in one call, where a run goes on as long as its set has the characters.
  if (SetHas(designation, c)) return designation;
  for (int32_t set : {kAscii, kRoman, kJis0208, kJis0208Extension})
    if (set != designation && SetHas(set, c)) return set;
  return -1;
}

Result Iso2022JpEncoder::EncodeRun(int32_t set, const Unichar* src, int32_t* srcLength, char* dest,
                                   int32_t* destLength) {
  if (set == kRoman) {
    ByteWriter out(dest, *destLength);
    int32_t i = 0;
    Result r = STATUS_OK;
    for (; i < *srcLength; ++i) {
      const int b = RomanByte(src[i]);
      if (b < 0) {
        r = STATUS_ENC_NO_MAPPING;
        ++i;  // counted as consumed, as the helper counts it
        break;
      }
      if (!out.Reserve(1)) {
        r = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      out.Put(static_cast<char>(b));
    }
    *srcLength = i;
    *destLength = out.Written();
    return r;
  }
  if (set == kAscii) {
    // The identity table has ESC: the run ends before it, and ESC is
    // reported as a character the set lacks, counted as consumed.
    int32_t run = 0;
    while (run < *srcLength && src[run] != kEsc) ++run;
    if (run < *srcLength) {
      int32_t consumed = run;
      const Result r =
          encodeHelper->EncodeWithTable(src, &consumed, dest, destLength, &kOneByteShiftTable, &kAsciiIdentityTable);
      *srcLength = consumed;
      if (r != STATUS_OK) return r;
      *srcLength = run + 1;
      return STATUS_ENC_NO_MAPPING;
    }
  }
  const ShiftTable* shift = set == kAscii ? &kOneByteShiftTable : &kTwoByteShiftTable;
  const MappingTable* table = set == kAscii      ? &kAsciiIdentityTable
                              : set == kJis0208 ? &kJisX0208Encoding
                                                : &kJisX0208ExtensionEncoding;
  return encodeHelper->EncodeWithTable(src, srcLength, dest, destLength, shift, table);
}

Result Iso2022JpEncoder::ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest,
                                                int32_t* destLength) {
  Result res = ObtainEncodeHelper(&encodeHelper);
  if (QV_FAILED(res)) {
    *srcLength = 0;
    *destLength = 0;
    return res;
  }
  const Unichar* s = src;
  const Unichar* const end = src + (*srcLength > 0 ? *srcLength : 0);
  ByteWriter out(dest, *destLength);
  res = STATUS_OK;
  // The plain loop's choices with the tables read directly: one lookup
  // per character instead of a helper call per run, which matters where
  // Japanese text changes set every few characters.
  while (s < end) {
    const Unichar c = *s;
    char bytes[2];
    int32_t set = designation;
    int32_t n = BytesIn(set, c, bytes);
    if (n == 0) {
      for (set = kAscii; set <= kJis0208Extension; ++set)
        if (set != designation && (n = BytesIn(set, c, bytes)) != 0) break;
      if (n == 0) {
        ++s;
        res = STATUS_ENC_NO_MAPPING;
        break;
      }
    }
    const bool switching = !SameDesignation(set, designation);
    if (!out.Reserve((switching ? 3 : 0) + n)) {
      res = STATUS_ENC_MORE_OUTPUT;
      break;
    }
    if (switching)
      for (char b : kDesignations[set]) out.Put(b);
    designation = set;
    out.Put(bytes[0]);
    if (n == 2) out.Put(bytes[1]);
    ++s;
  }
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = out.Written();
  return res;
}

int32_t Iso2022JpEncoder::BytesIn(int32_t set, Unichar c, char* bytes) {
  switch (set) {
    case kAscii:
      if (!AsciiHas(c)) return 0;
      bytes[0] = static_cast<char>(c);
      return 1;
    case kRoman: {
      const int b = RomanByte(c);
      if (b < 0) return 0;
      bytes[0] = static_cast<char>(b);
      return 1;
    }
    default: {
      uint16_t code;
      if (!LookupCode(set == kJis0208 ? &kJisX0208Encoding : &kJisX0208ExtensionEncoding, c, &code)) return 0;
      bytes[0] = static_cast<char>(code >> 8);  // TWO_BYTE: row byte, then column byte
      bytes[1] = static_cast<char>(code & 0xFF);
      return 2;
    }
  }
}

Result Iso2022JpEncoder::ConvertPlain(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) {
  Result res = ObtainEncodeHelper(&encodeHelper);
  if (QV_FAILED(res)) {
    *srcLength = 0;
    *destLength = 0;
    return res;
  }
  const Unichar* s = src;
  const Unichar* const end = src + (*srcLength > 0 ? *srcLength : 0);
  char* d = dest;
  char* const destEnd = dest + (*destLength > 0 ? *destLength : 0);
  res = STATUS_OK;

  while (s < end) {
    const int32_t set = ChooseSet(*s);
    const int32_t bytes = set >= kJis0208 ? 2 : 1;
    if (set < 0) {
      ++s;  // no set has it: consumed, reported
      res = STATUS_ENC_NO_MAPPING;
      break;
    }
    // The escape sequence, when the designation changes, and the character
    // after it: room for both or neither is written.
    const bool switching = !SameDesignation(set, designation);
    {
      ByteWriter out(d, static_cast<int32_t>(destEnd - d));
      if (!out.Reserve((switching ? 3 : 0) + bytes)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      if (switching)
        for (char b : kDesignations[set]) out.Put(b);
      d += out.Written();
    }
    designation = set;
    // The run in this set: as far as its characters go. The first one is
    // known to fit.
    int32_t consumed = static_cast<int32_t>(end - s);
    int32_t written = static_cast<int32_t>(destEnd - d);
    const Result r = EncodeRun(set, s, &consumed, d, &written);
    d += written;
    if (r == STATUS_ENC_NO_MAPPING) {
      s += consumed - 1;  // the character the set lacks goes back to the choice
      continue;
    }
    s += consumed;
    if (r != STATUS_OK) {
      res = r;
      break;
    }
  }
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = static_cast<int32_t>(d - dest);
  return res;
}

Result Iso2022JpEncoder::FinishNoBuffer(char* dest, int32_t* destLength) {
  ByteWriter out(dest, *destLength);
  if (designation != kAscii) {
    if (!out.Reserve(3)) {
      *destLength = 0;
      return STATUS_ENC_MORE_OUTPUT;
    }
    for (char b : kDesignations[kAscii]) out.Put(b);
    designation = kAscii;
  }
  *destLength = out.Written();
  return STATUS_OK;
}

Result Iso2022JpEncoder::Reset() {
  designation = kAscii;
  return BufferedEncoder::Reset();
}

Result Iso2022JpEncoder::FillRepresentable(uint32_t* set) {
  Result r = ObtainEncodeHelper(&encodeHelper);
  if (QV_FAILED(r)) return r;
  const MappingTable* const tables[] = {&kAsciiIdentityTable, &kJisX0208Encoding, &kJisX0208ExtensionEncoding};
  r = encodeHelper->FillRepresentableFromTables(set, 3, tables);
  if (QV_FAILED(r)) return r;
  for (Unichar c : {Unichar{0x00A5}, Unichar{0x203E}}) set[c >> 5] |= 1u << (c & 31);
  set[kEsc >> 5] &= ~(1u << (kEsc & 31));
  return STATUS_OK;
}

Result CreateIso2022JpEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Iso2022JpEncoder>(outer, iid, result);
}

}  // namespace kelvo
