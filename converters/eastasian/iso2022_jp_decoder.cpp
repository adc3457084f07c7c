#include "converters/eastasian/iso2022_jp_decoder.h"

#include <algorithm>
#include <initializer_list>

#include "converters/base/dest_writer.h"
#include "converters/eastasian/jis_table_selection.h"
#include "converters/eastasian/text_stretch.h"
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

}  // namespace

Iso2022JpDecoder::Iso2022JpDecoder() : tableSet(SelectJisTableSet()) {}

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

  while (s < end) {
    // ASCII text and JIS X 0208 pairs up to the next escape, the bulk of a
    // Japanese text, in one step per 8 bytes or per pair; what they stop at
    // goes to the byte machine below, which reads them exactly alike. Only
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
  return STATUS_OK;
}

Result CreateIso2022JpDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Iso2022JpDecoder>(outer, iid, result);
}

}  // namespace kelvo
