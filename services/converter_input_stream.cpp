#include "services/converter_input_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "support/component_constructor.h"
#include "host/charset_converter_manager.h"
#include "host/qv_strings.h"

namespace kelvo {

namespace {

constexpr Unichar kReplacement = 0xFFFD;
constexpr char16_t kDefaultCharset[] = u"ISO-8859-1";

}  // namespace

Result ConverterInputStreamService::Init(qvIInputStream* stream, const Unichar* charset, int32_t bufferSize,
                                         bool replace) {
  if (bufferSize <= 0) bufferSize = kDefaultStreamBlock;

  QvPtr<ConverterManager> manager;
  Result r = GetConverterManager(manager);
  if (QV_FAILED(r)) return r;

  qvString name(charset ? std::u16string_view(charset) : std::u16string_view(kDefaultCharset));
  // The units and bytes of an earlier source live in the buffers replaced
  // below: handing them out (or keeping them as a block's tail) would read
  // text that is gone, past the end of a smaller new buffer. The outcome
  // of the old source (a decoding failure, a Read with no source) is not
  // the new source's: kept, it would end the new text before its start.
  lastResult = STATUS_OK;
  readOffset = 0;
  unitCount = 0;
  leftoverBytes = 0;
  pendingReplacement = false;
  pendingSkip = 0;
  decoderHolds = false;
  bufferStart = 0;
  decoder = nullptr;
  r = manager->GetDecoderByName(name, decoder.StartAssignment());
  if (QV_FAILED(r)) return r;

  byteBuffer = nullptr;
  r = QV_NewByteBuffer(nullptr, static_cast<uint32_t>(bufferSize), byteBuffer.StartAssignment());
  if (QV_FAILED(r)) return r;
  unicharBuffer = nullptr;
  r = QV_NewUnicharBuffer(nullptr, static_cast<uint32_t>(bufferSize), unicharBuffer.StartAssignment());
  if (QV_FAILED(r)) return r;

  source = QvPtr<qvIInputStream>(stream);
  onMalformed = replace ? Malformed::kReplace : Malformed::kReport;
  return STATUS_OK;
}

Result ConverterInputStreamService::Close() {
  source = nullptr;
  decoder = nullptr;
  byteBuffer = nullptr;
  unicharBuffer = nullptr;
  // Units decoded but not yet read went with unicharBuffer.
  readOffset = 0;
  unitCount = 0;
  leftoverBytes = 0;
  pendingReplacement = false;
  pendingSkip = 0;
  decoderHolds = false;
  return STATUS_OK;
}

Result ConverterInputStreamService::Read(Unichar* dest, uint32_t offset, uint32_t count, uint32_t* read) {
  if (!read) return STATUS_NULL_POINTER;
  *read = 0;
  if (!dest && count > 0) return STATUS_NULL_POINTER;
  if (readOffset >= unitCount) {
    // A pass can take bytes and give no units (a byte-order mark, the first
    // bytes of a character at the end of a short read); answering 0 units
    // then would look like the end of the text, so passes go on until one
    // gives units or nothing moves any more.
    for (;;) {
      bool progressed = false;
      if (Fill(&progressed) > 0) break;
      if (!progressed) return lastResult;
    }
  }
  uint32_t n = std::min(unitCount - readOffset, count);
  if (n > 0) std::memcpy(dest + offset, unicharBuffer->GetBuffer() + readOffset, n * sizeof(Unichar));
  readOffset += n;
  *read = n;
  return STATUS_OK;
}

uint32_t ConverterInputStreamService::Fill(bool* progressed) {
  *progressed = false;
  if (!source || !decoder || !byteBuffer || !unicharBuffer) {
    lastResult = STATUS_STREAM_CLOSED;
    return 0;
  }
  // A decoding failure without replacement ends the text for good.
  if (QV_FAILED(lastResult)) return 0;

  const uint32_t before = byteBuffer->GetLength();
  leftoverBytes = std::min(leftoverBytes, before);
  bufferStart += before - leftoverBytes;
  Result status = STATUS_OK;
  int32_t got = byteBuffer->Fill(&status, source.get(), leftoverBytes);
  // A read failure of the source looks like its end.
  if (got < 0) got = 0;
  readOffset = 0;
  unitCount = 0;

  const char* bytes = byteBuffer->GetBuffer();
  const int64_t length = std::min<int64_t>(byteBuffer->GetLength(), INT32_MAX);
  Unichar* units = unicharBuffer->GetBuffer();
  const uint32_t capacity = std::min<uint32_t>(unicharBuffer->GetBufferSize(), INT32_MAX);

  if (got == 0 && length == 0 && !pendingReplacement) {
    if (decoderHolds) {
      // The source ended inside a character: malformed input, which is
      // replaced like any other, or told to the reader.
      decoderHolds = false;
      decoder->Reset();
      if (onMalformed == Malformed::kReplace) {
        units[unitCount++] = kReplacement;
        lastResult = STATUS_OK;
        leftoverBytes = 0;
        return unitCount;
      }
      lastResult = STATUS_MORE_INPUT;
      return 0;
    }
    // Once told, an ending inside a character stays the answer.
    if (lastResult != STATUS_MORE_INPUT) lastResult = STATUS_OK;
    return 0;
  }

  int64_t consumed = 0;
  if (pendingReplacement) {
    pendingReplacement = false;
    units[unitCount++] = kReplacement;
    consumed = std::min<int64_t>(pendingSkip, length);
  }
  for (;;) {
    const int64_t callStart = consumed;
    const bool heldBefore = decoderHolds;
    int32_t srcLength = static_cast<int32_t>(length - consumed);
    const int32_t offeredSrc = srcLength;
    int32_t destLength = static_cast<int32_t>(capacity - unitCount);
    const int32_t offeredDest = destLength;
    Result r = decoder->Convert(bytes + consumed, &srcLength, units + unitCount, &destLength);
    lastResult = r;
    // Counts are believed only within what the call was given.
    destLength = std::clamp(destLength, 0, offeredDest);
    srcLength = std::clamp(srcLength, -1, offeredSrc);
    unitCount += static_cast<uint32_t>(destLength);

    if (QV_SUCCEEDED(r)) {
      consumed += srcLength < 0 ? 0 : srcLength;
      decoderHolds = r == STATUS_MORE_INPUT;
      break;
    }

    // The byte to skip: one past the reported count. A count of -1 names a
    // byte the decoder held from the previous block; it can lie no further
    // back, and without held bytes the skip lies inside this call's input,
    // so every replacement moves on.
    int64_t skip = consumed + srcLength;
    skip = std::max(skip, heldBefore ? callStart - 1 : callStart);
    failureOffset = static_cast<uint64_t>(std::max<int64_t>(static_cast<int64_t>(bufferStart) + skip, 0));
    if (onMalformed == Malformed::kReport) {
      consumed = std::max<int64_t>(skip, 0);
      decoderHolds = false;
      break;
    }
    decoder->Reset();
    decoderHolds = false;
    if (unitCount >= capacity) {
      // No room for the U+FFFD: the pass ends here and the bad byte opens
      // the next block, whose pass writes the U+FFFD first.
      pendingReplacement = true;
      pendingSkip = skip >= 0 ? 1 : 0;
      consumed = std::max<int64_t>(skip, 0);
      lastResult = STATUS_MORE_OUTPUT;
      break;
    }
    units[unitCount++] = kReplacement;
    consumed = skip + 1;
  }

  consumed = std::clamp<int64_t>(consumed, 0, length);
  leftoverBytes = static_cast<uint32_t>(length - consumed);
  *progressed = QV_SUCCEEDED(lastResult) && (got > 0 || consumed > 0 || unitCount > 0);
  return unitCount;
}

Result CreateConverterInputStream(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<ConverterInputStreamService>(outer, iid, result);
}

}  // namespace kelvo
