#include "services/decode_helper.h"

#include <memory>
#include <new>

#include "converters/base/component_constructor.h"
#include "engine/scan_sequence_inline.h"
#include "services/helper_reserved.h"

namespace kelvo {

namespace {

inline const uint8_t* Bytes(const char* p) { return reinterpret_cast<const uint8_t*>(p); }

constexpr Unichar kReplacement = 0xFFFD;

class TableDecodeHelper final : public DecodeHelper {
 public:
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == DecodeHelper::IID || iid == qvISupports::IID) {
      *result = static_cast<DecodeHelper*>(this);
      AddRef();
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++refCount); }
  uint32_t Release() override {
    if (--refCount == 0) {
      refCount = 1;  // releases made during destruction must not destroy twice
      delete this;
      return 0;
    }
    return static_cast<uint32_t>(refCount);
  }

  Result DecodeWithTable(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                         const ShiftTable* shiftTable, const MappingTable* mappingTable) override;
  Result DecodeWithTables(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength, int32_t count,
                          const ByteRange* byteRanges, const ShiftTable* const* shiftTables,
                          const MappingTable* const* mappingTables) override;
  Result DecodeWithFastTable(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                             const Unichar* fastTable, int32_t tableSize) override;
  Result ReservedA(void* a, void* b) override { return HelperReservedA(a, b); }
  Result ReservedB(void* a) override { return HelperReservedB(a); }
  Result BuildFastTable(const ShiftTable* shiftTable, const MappingTable* mappingTable, Unichar* fastTable,
                        int32_t tableSize) override;

  virtual ~TableDecodeHelper() = default;

 private:
  int32_t refCount = 0;
};

// The loop of DecodeWithTable over a scanner. `scan` is the shift table's
// scanner: ScanSequenceInline itself, or for the classes most table
// decoders use, that class's case of it with the class dispatch taken out of
// the loop (the tests run both kinds over the same input).
template <class Scan>
inline Result DecodeLoop(Scan scan, const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                         const MappingTable* mappingTable) {
  const uint8_t* const start = Bytes(src);
  const uint8_t* in = start;
  int32_t remaining = *srcLength > 0 ? *srcLength : 0;
  Unichar* out = dest;
  Unichar* const end = dest + (*destLength > 0 ? *destLength : 0);
  Result result = STATUS_OK;
  while (remaining > 0) {
    if (out == end) break;
    uint16_t code;
    int32_t length;
    if (!scan(in, remaining, &code, &length)) {
      result = STATUS_MORE_INPUT;
      break;
    }
    uint16_t mapped;
    if (LookupCode(mappingTable, code, &mapped))
      *out = mapped;
    else
      *out = code < 0x20 ? code : kReplacement;  // control codes survive unmapped
    ++out;
    in += length;
    remaining -= length;
  }
  if (remaining > 0 && result == STATUS_OK) result = STATUS_MORE_OUTPUT;
  *srcLength = static_cast<int32_t>(in - start);
  *destLength = static_cast<int32_t>(out - dest);
  return result;
}

// The loop calls a scanner only with at least one byte left.
inline int ScanOneByte(const uint8_t* in, int32_t, uint16_t* code, int32_t* length) {
  *code = in[0];
  *length = 1;
  return 1;
}

inline int ScanTwoByte(const uint8_t* in, int32_t n, uint16_t* code, int32_t* length) {
  if (n < 2) return 0;
  *code = static_cast<uint16_t>(in[0] << 8 | in[1]);
  *length = 2;
  return 1;
}

Result TableDecodeHelper::DecodeWithTable(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                                          const ShiftTable* shiftTable, const MappingTable* mappingTable) {
  switch (shiftTable->shiftClass) {
    case ONE_BYTE: return DecodeLoop(ScanOneByte, src, srcLength, dest, destLength, mappingTable);
    case TWO_BYTE:
    case TWO_BYTE_ALT: return DecodeLoop(ScanTwoByte, src, srcLength, dest, destLength, mappingTable);
    default: {
      auto scan = [shiftTable](const uint8_t* in, int32_t n, uint16_t* code, int32_t* length) {
        return ScanSequenceInline(shiftTable, in, code, n, length);
      };
      return DecodeLoop(scan, src, srcLength, dest, destLength, mappingTable);
    }
  }
}

Result TableDecodeHelper::DecodeWithTables(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                                           int32_t count, const ByteRange* byteRanges,
                                           const ShiftTable* const* shiftTables,
                                           const MappingTable* const* mappingTables) {
  const uint8_t* const start = Bytes(src);
  const uint8_t* in = start;
  int32_t remaining = *srcLength > 0 ? *srcLength : 0;
  Unichar* out = dest;
  Unichar* const end = dest + (*destLength > 0 ? *destLength : 0);
  Result result = STATUS_OK;
  while (remaining > 0 && out < end) {
    const uint8_t b = in[0];
    bool inRange = false;
    int32_t firstScanLength = 0;  // of the first in-range table that scans; 0: none
    int32_t length = 0;
    bool mapped = false;
    uint16_t value = 0;
    for (int32_t i = 0; i < count; ++i) {
      if (b < byteRanges[i][0] || b > byteRanges[i][1]) continue;
      inRange = true;
      uint16_t code;
      int32_t scanned;
      if (!ScanSequenceInline(shiftTables[i], in, &code, remaining, &scanned)) continue;
      if (firstScanLength == 0) firstScanLength = scanned;
      if (LookupCode(mappingTables[i], code, &value)) {
        mapped = true;
        length = scanned;
        break;
      }
    }
    if (inRange && firstScanLength == 0) {
      // Every table that claims this byte needs more bytes than are left
      // (or rejects them): keep them for the next call.
      result = STATUS_MORE_INPUT;
      break;
    }
    if (mapped) {
      *out = value;
    } else if (b < 0x20 || b == 0xA0) {
      *out = b;
      length = 1;
    } else {
      *out = kReplacement;
      // A whole unmapped sequence is skipped only when its trailing bytes
      // cannot be characters of their own; a trail below 0x80 is decoded
      // next, so an ASCII character is never swallowed by a bad lead.
      length = 1;
      if (firstScanLength > 1) {
        bool allHigh = true;
        for (int32_t k = 1; k < firstScanLength; ++k) allHigh &= in[k] >= 0x80;
        if (allHigh) length = firstScanLength;
      }
    }
    ++out;
    in += length;
    remaining -= length;
  }
  if (remaining > 0 && result == STATUS_OK) result = STATUS_MORE_OUTPUT;
  *srcLength = static_cast<int32_t>(in - start);
  *destLength = static_cast<int32_t>(out - dest);
  return result;
}

Result TableDecodeHelper::DecodeWithFastTable(const char* src, int32_t* srcLength, Unichar* dest,
                                              int32_t* destLength, const Unichar* fastTable,
                                              int32_t /*tableSize*/) {
  const int32_t available = *srcLength > 0 ? *srcLength : 0;
  const int32_t capacity = *destLength > 0 ? *destLength : 0;
  const int32_t n = available < capacity ? available : capacity;
  const uint8_t* __restrict in = Bytes(src);
  Unichar* __restrict out = dest;
  int32_t i = 0;
  // Eight independent table reads per round let the loads overlap.
  for (; i + 8 <= n; i += 8) {
    const Unichar u0 = fastTable[in[i]], u1 = fastTable[in[i + 1]], u2 = fastTable[in[i + 2]],
                  u3 = fastTable[in[i + 3]], u4 = fastTable[in[i + 4]], u5 = fastTable[in[i + 5]],
                  u6 = fastTable[in[i + 6]], u7 = fastTable[in[i + 7]];
    out[i] = u0;
    out[i + 1] = u1;
    out[i + 2] = u2;
    out[i + 3] = u3;
    out[i + 4] = u4;
    out[i + 5] = u5;
    out[i + 6] = u6;
    out[i + 7] = u7;
  }
  for (; i < n; ++i) out[i] = fastTable[in[i]];
  *srcLength = n;
  *destLength = n;
  return available > capacity ? STATUS_MORE_OUTPUT : STATUS_OK;
}

Result TableDecodeHelper::BuildFastTable(const ShiftTable* shiftTable, const MappingTable* mappingTable,
                                         Unichar* fastTable, int32_t tableSize) {
  if (tableSize <= 0) return STATUS_OK;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[static_cast<size_t>(tableSize)]);
  if (!bytes) return STATUS_OUT_OF_MEMORY;
  for (int32_t i = 0; i < tableSize; ++i) {
    bytes[i] = static_cast<char>(i & 0xFF);
    // A shift table that reads more than one byte per entry would leave
    // entries unwritten; they read as unmapped rather than as garbage.
    fastTable[i] = kReplacement;
  }
  int32_t srcLength = tableSize, destLength = tableSize;
  return DecodeWithTable(bytes.get(), &srcLength, fastTable, &destLength, shiftTable, mappingTable);
}

}  // namespace

Result CreateTableDecodeHelper(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<TableDecodeHelper>(outer, iid, result);
}

}  // namespace kelvo
