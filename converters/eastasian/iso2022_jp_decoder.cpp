#include "converters/eastasian/iso2022_jp_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "converters/base/dest_writer.h"
#include "converters/eastasian/jis_table_selection.h"
#include "converters/eastasian/text_stretch.h"
#include "engine/kernels/cpu_level.h"
#include "host/charset_converter_manager.h"
#include "support/component_constructor.h"
#include "tables/eastasian/jis_mapping_table.h"

namespace kelvo {

namespace {

constexpr uint8_t kEscByte = 0x1B;
constexpr Unichar kReplacement = 0xFFFD;

// Column of a trail byte in a 94 x 94 set; 0xFF for a byte that is none.
inline uint8_t Column(uint8_t b) { return b >= 0x21 && b <= 0x7E ? static_cast<uint8_t>(b - 0x21) : 0xFF; }

// Row base of a lead byte in the sets the delegates decode; 0xFFFD for a
// byte that is none.
inline int32_t DelegateRowBase(uint8_t b) { return b >= 0x21 && b <= 0x7E ? (b - 0x21) * 94 : 0xFFFD; }

// Whether every lead 0x21-0x7E of `leads` is the base of a whole row, so
// that a pair of graphic bytes can be looked up without a test.
bool GraphicLeadsAreRows(const uint16_t* leads) {
  for (int b = 0x21; b <= 0x7E; ++b)
    if (leads[b] > kJisMappingTableSize - 94) return false;
  return true;
}

// The fast region stores whole blocks of 16 units at the write position,
// more than the stretch a block ends with may own. The caller's units
// there are copied first, 32 at a time into a ring, and put back where the
// region ends, so the destination holds nothing the byte machine would not
// write.
class KeptUnits {
 public:
  // Room a block needs at the write position: its 16 units and up to 32
  // more copied ahead of them.
  static constexpr ptrdiff_t kRoom = 48;

  explicit KeptUnits(Unichar* d) : base(d), kept(d), reach(d) {}
  KeptUnits(const KeptUnits&) = delete;
  KeptUnits& operator=(const KeptUnits&) = delete;

  // Before a block stores to d[0, 16).
  void Cover(Unichar* d) {
    if (kept < d + 16) [[unlikely]] {
      do {
        std::memcpy(ring + ((kept - base) & 63), kept, 32 * sizeof(Unichar));
        kept += 32;
      } while (kept < d + 16);
    }
    reach = d + 16;
  }

  // Puts the caller's units back from d (the end of the output) on.
  void Restore(Unichar* d) const {
    for (Unichar* q = d; q < reach; ++q) *q = ring[(q - base) & 63];
  }

 private:
  Unichar* const base;
  Unichar* kept;   // units from here on are not copied yet
  Unichar* reach;  // one past the furthest unit a block stored
  Unichar ring[64];
};

constexpr uint32_t Sequence(uint8_t a, uint8_t b, uint8_t c) { return a | b << 8 | c << 16; }

// The designations the fast region takes itself: those of the text and of
// JIS X 0208 between which Japanese text switches every few characters.
constexpr uint32_t kToAscii = Sequence(kEscByte, '(', 'B');
constexpr uint32_t kToRoman = Sequence(kEscByte, '(', 'J');
constexpr uint32_t kTo0208Of1983 = Sequence(kEscByte, '$', 'B');
constexpr uint32_t kTo0208Of1978 = Sequence(kEscByte, '$', '@');

// f(0), f(1) .. f(n - 1), written out: the eight lookups of a block of
// pairs are independent, and a loop would add its own count to each.
template <class F, size_t... k>
inline void Unrolled(F f, std::index_sequence<k...>) {
  (f(k), ...);
}
template <size_t n, class F>
inline void Unrolled(F f) {
  Unrolled(f, std::make_index_sequence<n>());
}

template <bool kVector>
int32_t WidenText16(const uint8_t* s, Unichar* d) {
#if KELVO_SSE2
  if constexpr (kVector) return stretch::sse2::WidenText16(s, d);
#endif
  return stretch::scalar::WidenText16(s, d);
}

template <bool kVector>
stretch::GraphicBlock GraphicStretch16(const uint8_t* s) {
#if KELVO_SSE2
  if constexpr (kVector) return stretch::sse2::GraphicStretch16(s);
#endif
  return stretch::scalar::GraphicStretch16(s);
}

}  // namespace

// ASCII or JIS X 0201 Roman text and JIS X 0208 pairs in blocks of 16
// bytes, and the four designations between them, without a step of the
// byte machine: Japanese text alternates between the two every few
// characters. A block reads 16 bytes and leaves at least one after them, so
// the last byte of the input is always the machine's; a designation is
// taken only when a byte follows it. The region stops, where the state is
// what the machine's would be there, at anything else: another escape
// sequence, an 8-bit byte, a control or space in a pair, too little input
// or room. It leaves rowBase and savedState as they were: the region never
// stops in a trail state, the only one that reads rowBase, and savedState is
// read only after an ESC or an 8-bit lead, whose step of the machine sets it.
template <bool kVector>
void Iso2022JpDecoder::DecodeRegion(const uint8_t*& sRef, const uint8_t* end, Unichar*& dRef, Unichar* dend) {
  const uint8_t* s = sRef;
  Unichar* d = dRef;
  const uint16_t* const leads = tableSet->eucLeads;
  KeptUnits kept(d);
  int32_t st = state;
  // Each block needs 17 bytes of input and KeptUnits::kRoom units of room,
  // and no step writes more units than it takes bytes: while s is before
  // `limit`, both are there.
  const uint8_t* const limit = s + std::max<ptrdiff_t>(0, std::min(end - s - 16, dend - d - KeptUnits::kRoom + 1));
  // Pairs of graphic bytes, their leads all rows (GraphicLeadsAreRows).
  auto pair = [leads](uint32_t lead, uint32_t trail) { return kJisMappingTable[leads[lead] + trail - 0x21]; };
  for (;;) {
    if (st <= kRoman) {
      for (;;) {
        if (s >= limit) goto out;
        kept.Cover(d);
        const int32_t n = WidenText16<kVector>(s, d);
        s += n;
        d += n;
        if (n < 16) break;
      }
    } else {
      for (;;) {
        if (s >= limit) goto out;
        kept.Cover(d);
        const stretch::GraphicBlock block = GraphicStretch16<kVector>(s);
        if (block.length == 16) {
          Unrolled<8>([&](size_t k) { d[k] = pair(s[2 * k], s[2 * k + 1]); });
          s += 16;
          d += 8;
          continue;
        }
        // The block a stretch ends in: all eight pairs of the block made
        // graphic, the units past the stretch overwritten or put back.
        const int32_t pairs = block.length >> 1;
        Unrolled<4>([&](size_t k) {
          d[k] = pair(block.low >> 16 * k & 0xFF, block.low >> (16 * k + 8) & 0xFF);
          d[k + 4] = pair(block.high >> 16 * k & 0xFF, block.high >> (16 * k + 8) & 0xFF);
        });
        s += 2 * pairs;
        d += pairs;
        break;
      }
    }
    // At the byte the stretch stopped at: a lead position, or a trail one
    // (which is no ESC) when the pair's second byte stopped it.
    if (*s != kEscByte || end - s < 4) break;
    const uint32_t sequence = Sequence(s[0], s[1], s[2]);
    int32_t next;
    if (sequence == kTo0208Of1983)
      next = kLead0208Of1983;
    else if (sequence == kToAscii)
      next = kAscii;
    else if (sequence == kToRoman)
      next = kRoman;
    else if (sequence == kTo0208Of1978)
      next = kLead0208Of1978;
    else
      break;
    st = next;
    s += 3;
  }
out:
  kept.Restore(d);
  state = st;
  sRef = s;
  dRef = d;
}

Iso2022JpDecoder::Iso2022JpDecoder()
    : tableSet(SelectJisTableSet()), graphicLeadsAreRows(GraphicLeadsAreRows(tableSet->eucLeads)) {}

UnicodeDecoder* Iso2022JpDecoder::Delegate(QvPtr<UnicodeDecoder>& slot, const char16_t* name) {
  if (slot) return slot.get();
  QvPtr<ConverterManager> manager;
  if (QV_FAILED(GetConverterManager(manager))) return nullptr;
  if (QV_FAILED(manager->GetDecoderByName(qvString(name), slot.StartAssignment()))) slot = nullptr;
  return slot.get();
}

Unichar Iso2022JpDecoder::DecodeThrough(UnicodeDecoder* delegate, const char* bytes, int32_t length) {
  Unichar unit = 0;
  int32_t srcLength = length;
  int32_t destLength = 1;
  delegate->Convert(bytes, &srcLength, &unit, &destLength);
  if (destLength == 1) return unit;
  delegate->Reset();
  return kReplacement;
}

Result Iso2022JpDecoder::Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const auto* const start = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* s = start;
  const uint8_t* const end = start + (*srcLength > 0 ? *srcLength : 0);
  if (RefuseWithoutRoom(s < end, srcLength, destLength)) return STATUS_MORE_OUTPUT;
  UnicharWriter out(dest, *destLength);
  Result res = STATUS_OK;

  // Every unit is reserved before its byte is taken: a byte whose units do
  // not fit stays unconsumed, with the state as it was before it. A replay
  // is reserved whole, so it is never split across calls.
  auto replay = [&](std::initializer_list<uint8_t> bytes) {
    if (!out.Reserve(static_cast<int32_t>(bytes.size()))) return false;
    for (uint8_t b : bytes) out.Put(b);
    state = savedState;
    return true;
  };

#if KELVO_SSE2
  const bool vector = kernels::ActiveCpuLevel() != kernels::CpuLevel::kScalar;
#else
  constexpr bool vector = false;
#endif
  while (s < end) {
    // The bulk of a Japanese text, where input and room allow blocks: the
    // fast region (DecodeRegion). It grants itself the whole room and
    // reports the units it wrote.
    if (end - s > 16 && graphicLeadsAreRows && out.Room() >= KeptUnits::kRoom &&
        (state == kAscii || state == kRoman || state == kLead0208Of1983 || state == kLead0208Of1978)) {
      Unichar* const d0 = out.Cursor();
      Unichar* d = d0;
      if (vector)
        DecodeRegion<true>(s, end, d, d0 + out.Room());
      else
        DecodeRegion<false>(s, end, d, d0 + out.Room());
      out.Advance(static_cast<int32_t>(d - d0));
    }
    // ASCII text and JIS X 0208 pairs up to the next escape, where the
    // region has too little input or room for a block, in one step per 8
    // bytes or per pair; what they stop at goes to the byte machine below,
    // which reads them exactly alike. Only
    // whole stretches are taken here: the last byte of the input is always
    // the machine's, so input given one byte at a time runs the machine
    // alone, and the tests hold the two to each other that way.
    if (end - s >= 2) {
      const int32_t room = *destLength - out.Written();
      if (state == kAscii || state == kRoman) {
        const int32_t stretch = std::min<int32_t>(static_cast<int32_t>(end - s) - 1, room);
        if (stretch > 0 && out.Reserve(stretch)) {
          const uint8_t* const stop = s + stretch;
          while (stop - s >= 8) {
            const int32_t n = TextStretch8(s, kEscByte);
            for (int32_t i = 0; i < n; ++i) out.Put(s[i]);
            s += n;
            if (n < 8) break;
          }
          while (s < stop && *s != kEscByte && *s < 0x80) out.Put(*s++);
        }
      } else if (state == kLead0208Of1983 || state == kLead0208Of1978) {
        const uint16_t* const leads = tableSet->eucLeads;
        const int32_t pairs = std::min<int32_t>(static_cast<int32_t>(end - s) / 2, room);
        if (pairs > 0 && out.Reserve(pairs)) {
          const uint8_t* const stop = s + 2 * pairs;
          while (s < stop) {
            if (Column(s[0]) == 0xFF) break;  // ESC, controls and 8-bit bytes too
            const int32_t entry = leads[s[0]];
            const uint8_t column = Column(s[1]);
            if (entry == 0xFFFD || column == 0xFF) break;
            out.Put(kJisMappingTable[entry + column]);
            rowBase = entry;
            s += 2;
          }
        }
      }
      if (s == end) break;
    }
    const uint8_t b = *s;
    bool fail = false;
    switch (state) {
      case kAscii:
      case kRoman:
        // JIS X 0201 Roman is read as ASCII: Japanese text uses its 0x5C
        // and 0x7E for the backslash and the tilde too.
        if (b == kEscByte) {
          savedState = state;
          state = kEsc;
          break;
        }
        if (b >= 0x80) {
          fail = true;
          break;
        }
        if (!out.Reserve(1)) {
          res = STATUS_MORE_OUTPUT;
          goto done;
        }
        out.Put(b);
        break;
      case kKatakana:
        if (b == kEscByte) {
          savedState = state;
          state = kEsc;
          break;
        }
        if (b < 0x21 || b > 0x5F) {
          fail = true;
          break;
        }
        if (!out.Reserve(1)) {
          res = STATUS_MORE_OUTPUT;
          goto done;
        }
        out.Put(static_cast<Unichar>(b + 0xFF40));  // U+FF61-U+FF9F
        break;
      case kLead0208Of1978:
      case kLead0208Of1983:
      case kLeadGb2312:
      case kLeadKsc5601:
      case kLead0212: {
        if (b == kEscByte) {
          savedState = state;
          state = kEsc;
          break;
        }
        if (b >= 0x80) {
          savedState = state;
          state = kDeferred;
          break;
        }
        int32_t entry;
        if (state == kLead0212)
          entry = kJisX0212Leads[b];
        else if (state == kLeadGb2312 || state == kLeadKsc5601)
          entry = DelegateRowBase(b);
        else
          entry = tableSet->eucLeads[b];  // the EUC lead b | 0x80, through the preference's reading
        if (entry == 0xFFFD) {
          fail = true;
          break;
        }
        rowBase = entry;
        state += kTrailOffset;
        break;
      }
      case kTrail0208Of1978:
      case kTrail0208Of1983:
      case kTrail0212:
      case kTrailGb2312:
      case kTrailKsc5601: {
        const uint8_t column = Column(b);
        if (column == 0xFF) {
          fail = true;
          break;
        }
        UnicodeDecoder* delegate = nullptr;
        if (state == kTrailGb2312 || state == kTrailKsc5601) {
          delegate = state == kTrailGb2312 ? Delegate(gb2312Decoder, u"GB2312") : Delegate(eucKrDecoder, u"EUC-KR");
          if (!delegate) {
            fail = true;
            break;
          }
        }
        if (!out.Reserve(1)) {
          res = STATUS_MORE_OUTPUT;
          goto done;
        }
        if (delegate) {
          const char euc[2] = {static_cast<char>((rowBase / 94 + 0x21) | 0x80), static_cast<char>(b | 0x80)};
          out.Put(DecodeThrough(delegate, euc, 2));
        } else {
          out.Put(kJisMappingTable[rowBase + column]);
        }
        state -= kTrailOffset;
        break;
      }
      case kEsc:
        switch (b) {
          case '(': state = kEscParen; break;
          case '$': state = kEscDollar; break;
          case '.': state = kEscDot; break;
          case 'N': state = kEscN; break;
          default:
            if (b >= 0x80) {
              // The ESC is text; the 8-bit byte fails after it.
              if (!replay({kEscByte})) {
                res = STATUS_MORE_OUTPUT;
                goto done;
              }
              fail = true;
              break;
            }
            if (!replay({kEscByte, b})) {
              res = STATUS_MORE_OUTPUT;
              goto done;
            }
        }
        break;
      case kEscParen:
        if (b == 'B' || b == 'J' || b == 'I') {
          state = b == 'B' ? kAscii : b == 'J' ? kRoman : kKatakana;
        } else if (!replay({kEscByte, '(', b})) {
          res = STATUS_MORE_OUTPUT;
          goto done;
        }
        break;
      case kEscDollar:
        if (b == 0x40 || b == 'A' || b == 'B') {
          state = b == 0x40 ? kLead0208Of1978 : b == 'A' ? kLeadGb2312 : kLead0208Of1983;
        } else if (b == '(') {
          state = kEscDollarParen;
        } else if (!replay({kEscByte, '$', b})) {
          res = STATUS_MORE_OUTPUT;
          goto done;
        }
        break;
      case kEscDollarParen:
        if (b == 'C' || b == 'D') {
          state = b == 'C' ? kLeadKsc5601 : kLead0212;
        } else if (!replay({kEscByte, '$', '(', b})) {
          res = STATUS_MORE_OUTPUT;
          goto done;
        }
        break;
      case kEscDot:
        if (b == 'A' || b == 'F') {
          g2Set = b == 'A' ? kLatin1Upper : kGreekUpper;
          state = savedState;
        } else if (!replay({kEscByte, '.', b})) {
          res = STATUS_MORE_OUTPUT;
          goto done;
        }
        break;
      case kEscN: {
        if (b < 0x20 || b > 0x7F) {
          if (!replay({kEscByte, 'N', b})) {
            res = STATUS_MORE_OUTPUT;
            goto done;
          }
          break;
        }
        // The single shift ends here whatever follows: a failure leaves the
        // decoder in the set before it.
        UnicodeDecoder* greek = nullptr;
        if (g2Set == kGreekUpper) greek = Delegate(greekDecoder, u"ISO-8859-7");
        if (g2Set == kNoG2 || (g2Set == kGreekUpper && !greek)) {
          state = savedState;
          fail = true;
          break;
        }
        if (!out.Reserve(1)) {
          res = STATUS_MORE_OUTPUT;
          goto done;
        }
        const char upper = static_cast<char>(b | 0x80);
        out.Put(greek ? DecodeThrough(greek, &upper, 1) : static_cast<Unichar>(b | 0x80));
        state = savedState;
        break;
      }
      default:  // kDeferred: the 8-bit lead before this byte fails here
        state = savedState;
        fail = true;
        break;
    }
    if (fail) {
      res = STATUS_UNEXPECTED;
      break;
    }
    ++s;
  }

done:
  *srcLength = static_cast<int32_t>(s - start);
  *destLength = out.Written();
  return res;
}

Result Iso2022JpDecoder::GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) {
  return MaxLengthOnePerByte(srcLength, destLength);
}

Result Iso2022JpDecoder::Reset() {
  state = kAscii;
  savedState = kAscii;
  rowBase = 0;
  tableSet = SelectJisTableSet();
  graphicLeadsAreRows = GraphicLeadsAreRows(tableSet->eucLeads);
  return STATUS_OK;
}

Result CreateIso2022JpDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Iso2022JpDecoder>(outer, iid, result);
}

}  // namespace kelvo
