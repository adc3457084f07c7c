#include "api/bom_decoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "api/runtime.h"

namespace kelvo::api {

ByteOrderMarkDecoder::ByteOrderMarkDecoder(int unitSize_, QvPtr<UnicodeDecoder> big, QvPtr<UnicodeDecoder> little)
    : unitSize(unitSize_), bigEndian(std::move(big)), littleEndian(std::move(little)) {}

void ByteOrderMarkDecoder::Judge() {
  const auto at = [&](size_t i) { return static_cast<uint8_t>(held[i]); };
  if (unitSize == 2) {
    if (held.size() < 2) return;
    // The UTF-16 decoders drop a leading mark of their own order
    // themselves, so the mark goes on to the one it names.
    chosen = at(0) == 0xFF && at(1) == 0xFE ? littleEndian.get() : bigEndian.get();
    return;
  }
  // UTF-32: a prefix of neither mark is judged at once.
  static constexpr uint8_t kBig[4] = {0x00, 0x00, 0xFE, 0xFF};
  static constexpr uint8_t kLittle[4] = {0xFF, 0xFE, 0x00, 0x00};
  const size_t n = std::min<size_t>(held.size(), 4);
  const bool maybeBig = std::memcmp(held.data(), kBig, n) == 0;
  const bool maybeLittle = std::memcmp(held.data(), kLittle, n) == 0;
  if (!maybeBig && !maybeLittle) {
    chosen = bigEndian.get();
  } else if (n == 4) {
    chosen = maybeBig ? bigEndian.get() : littleEndian.get();
    held.erase(0, 4);
  }
}

Result ByteOrderMarkDecoder::Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const int32_t offered = *srcLength;
  int32_t take = 0;
  if (!chosen) {
    // At most one mark's worth of bytes waits here.
    take = std::min<int32_t>(offered, static_cast<int32_t>(unitSize - static_cast<int>(held.size())));
    held.append(src, static_cast<size_t>(take));
    Judge();
    if (!chosen) {
      *srcLength = offered;
      *destLength = 0;
      return held.empty() ? STATUS_OK : STATUS_MORE_INPUT;
    }
  }
  const char* rest = src + take;
  const int32_t restLength = offered - take;
  if (held.empty()) {
    int32_t length = restLength;
    Result r = chosen->Convert(rest, &length, dest, destLength);
    *srcLength = std::clamp(length + take, QV_FAILED(r) ? -1 : 0, offered);
    return r;
  }
  // Bytes held before the mark was judged (a UTF-16 mark, or fewer than a
  // unit) go first, with this call's input behind them in one buffer, so
  // that the delegate sees one stream. They were counted when they came: a
  // fault inside them is named as the byte before this input.
  std::string joined = held;
  joined.append(rest, static_cast<size_t>(restLength));
  const int32_t heldBytes = static_cast<int32_t>(held.size());
  int32_t joinedLength = static_cast<int32_t>(joined.size());
  held.clear();
  Result r = chosen->Convert(joined.data(), &joinedLength, dest, destLength);
  joinedLength = std::clamp(joinedLength, 0, static_cast<int32_t>(joined.size()));
  const int32_t ofRest = joinedLength - heldBytes;
  if (QV_SUCCEEDED(r) && ofRest < 0) {
    // No room even for the held bytes: they wait for the next call.
    held.assign(joined, static_cast<size_t>(joinedLength), static_cast<size_t>(-ofRest));
    *srcLength = take;
    return r;
  }
  *srcLength = std::clamp(ofRest + take, QV_FAILED(r) ? -1 : 0, offered);
  return r;
}

Result ByteOrderMarkDecoder::GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) {
  // Both byte orders have one bound; held bytes add to the input.
  const int64_t n = std::min<int64_t>(static_cast<int64_t>(srcLength) + static_cast<int64_t>(held.size()),
                                      std::numeric_limits<int32_t>::max());
  return (chosen ? chosen : bigEndian.get())->GetMaxLength(src, static_cast<int32_t>(n), destLength);
}

Result ByteOrderMarkDecoder::Reset() {
  bigEndian->Reset();
  littleEndian->Reset();
  chosen = nullptr;
  held.clear();
  return STATUS_OK;
}

QvPtr<UnicodeDecoder> NewByteOrderMarkDecoder(int unitSize) {
  const char* big = unitSize == 2 ? "UTF-16BE" : "UTF-32BE";
  const char* little = unitSize == 2 ? "UTF-16LE" : "UTF-32LE";
  QvPtr<UnicodeDecoder> b = NewDecoder(big), l = NewDecoder(little);
  if (!b || !l) return nullptr;
  return QvPtr<UnicodeDecoder>(new ByteOrderMarkDecoder(unitSize, std::move(b), std::move(l)));
}

}  // namespace kelvo::api
