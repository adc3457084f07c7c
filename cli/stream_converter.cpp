#include "cli/stream_converter.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo::cli {
namespace {

// A character may need more room than a tiny block gives (a surrogate pair,
// an escape sequence before a character); calls that make no progress get up
// to this much.
constexpr int32_t kMinCapacity = 256;

bool IsHigh(Unichar u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(Unichar u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Pairs in units[0, count): a high surrogate followed by a low one. Every
// block of text goes through here, so it goes many units at a time where
// the machine allows: most text has no surrogate at all, and a run of units
// without one is passed over after one test.
uint64_t CountPairsScalar(const Unichar* units, int32_t from, int32_t count) {
  uint64_t pairs = 0;
  for (int32_t i = std::max(from, 1); i < count; ++i) pairs += IsHigh(units[i - 1]) && IsLow(units[i]);
  return pairs;
}

#if defined(__SSE2__)
// Pairs ending in units[i, i + 8), for i >= 1.
inline int PairsInEight(const Unichar* units, int32_t i) {
  const __m128i top = _mm_set1_epi16(static_cast<short>(0xFC00));
  const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i - 1));
  const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
  const __m128i pair = _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(before, top), _mm_set1_epi16(static_cast<short>(0xD800))),
                                     _mm_cmpeq_epi16(_mm_and_si128(at, top), _mm_set1_epi16(static_cast<short>(0xDC00))));
  return __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(pair))) / 2;
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KELVO_CLI_AVX2 1
// Whether units[i, i + 16) holds a surrogate.
__attribute__((target("avx2"))) inline bool SurrogateInSixteen(const Unichar* units, int32_t i) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + i));
  const __m256i s = _mm256_cmpeq_epi16(_mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(0xF800))),
                                       _mm256_set1_epi16(static_cast<short>(0xD800)));
  return !_mm256_testz_si256(s, s);
}

__attribute__((target("avx2"))) uint64_t CountPairsAvx2(const Unichar* units, int32_t count) {
  uint64_t pairs = 0;
  int32_t i = 0;
  // 64 units at a time; a run that has a surrogate, or the unit before it
  // (the high half of a pair that ends in the run), is counted exactly.
  for (; i + 64 <= count; i += 64) {
    if (!SurrogateInSixteen(units, i) && !SurrogateInSixteen(units, i + 16) && !SurrogateInSixteen(units, i + 32) &&
        !SurrogateInSixteen(units, i + 48) && !(i > 0 && IsHigh(units[i - 1])))
      continue;
    const int32_t from = std::max(i, 1);
    int32_t j = from;
    for (; j + 8 <= i + 64; j += 8) pairs += static_cast<uint64_t>(PairsInEight(units, j));
    pairs += CountPairsScalar(units, j, i + 64);
  }
  return pairs + CountPairsScalar(units, i, count);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

uint64_t CountPairs(const Unichar* units, int32_t count) {
#if defined(KELVO_CLI_AVX2)
  if (HasAvx2()) return CountPairsAvx2(units, count);
#endif
  uint64_t pairs = 0;
  int32_t i = 1;
#if defined(__SSE2__)
  for (; i + 8 <= count; i += 8) pairs += static_cast<uint64_t>(PairsInEight(units, i));
#endif
  return pairs + CountPairsScalar(units, i, count);
}

// Code points in units[0, count): a pair counts once, a lone surrogate as
// one character. `afterHigh`: the unit before units[0] was a high surrogate.
uint64_t CountCharacters(const Unichar* units, int32_t count, bool afterHigh) {
  if (count <= 0) return 0;
  const uint64_t pairs = CountPairs(units, count) + (afterHigh && IsLow(units[0]) ? 1 : 0);
  return static_cast<uint64_t>(count) - pairs;
}

std::string Hex(Result r) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08" PRIX32, static_cast<uint32_t>(r));
  return text;
}

}  // namespace

StreamConverter::StreamConverter(std::optional<Decoder> decoder, QvPtr<UnicodeEncoder> encoder,
                                 StreamOptions options, Writer write)
    : decoder_(std::move(decoder)),
      encoder_(std::move(encoder)),
      options_(std::move(options)),
      write_(std::move(write)),
      units_(static_cast<size_t>(std::max(options_.outBlock, kMinCapacity))),
      decodeRoom_(options_.outBlock),
      encodeRoom_(options_.outBlock),
      unmappable_(options_.unmappable.value_or(options_.replaceErrors ? Unmappable::kReplace : Unmappable::kStop)) {
  // Encoders report every character they cannot represent, and "?" is
  // written here, once per character: an encoder that replaces by itself
  // would write one "?" for each half of a surrogate pair. One that cannot
  // report (it drops by design) has its units screened instead.
  if (encoder_) writable_.Probe(encoder_.get(), encoder_->SetErrorBehavior(ON_ERROR_SIGNAL, nullptr, u'?'));
  if (encoder_ && options_.roomForWholeBlock) {
    int32_t longest = 0;
    if (QV_SUCCEEDED(encoder_->GetMaxLength(units_.data(), options_.outBlock, &longest)))
      encodeRoom_ = static_cast<int32_t>(
          std::clamp<int64_t>(longest, options_.outBlock, std::min<int64_t>(16 * int64_t{options_.outBlock}, INT32_MAX / 2)));
  }
  blockRoom_ = encodeRoom_;
  bytes_.resize(static_cast<size_t>(std::max(encodeRoom_, kMinCapacity)));
}

bool StreamConverter::Grow(int32_t& room, int32_t capacity) {
  if (room >= capacity) return false;
  room = room > capacity / 2 ? capacity : room * 2;
  return true;
}

bool StreamConverter::Stop(std::string message) {
  stopped_ = true;
  error_ = std::move(message);
  // Whatever was converted before the fault is written, and a stateful
  // encoder returns to its initial state so that output is a whole text.
  if (!encoderClosed_) CloseEncoder();
  return false;
}

bool StreamConverter::Write(const char* bytes, int32_t count) {
  if (count <= 0) return true;
  if (write_(bytes, static_cast<size_t>(count))) return true;
  stopped_ = true;
  encoderClosed_ = true;  // nothing more can be written anyway
  error_ = "cannot write the output";
  return false;
}

bool StreamConverter::Feed(const char* bytes, size_t count) {
  if (stopped_) return false;
  return Decode(bytes, count, false);
}

bool StreamConverter::FeedText(const Unichar* units, size_t count) {
  if (stopped_) return false;
  while (count > 0) {
    int32_t slice = static_cast<int32_t>(std::min<size_t>(count, INT32_MAX / 2));
    if (!EncodeUnits(units, slice)) return false;
    units += slice;
    count -= static_cast<size_t>(slice);
  }
  return true;
}

bool StreamConverter::StopWith(std::string message) {
  if (stopped_) return false;
  return Stop(std::move(message));
}

bool StreamConverter::Decode(const char* bytes, size_t count, bool last) {
  std::string_view input(bytes, count);
  const int32_t capacity = static_cast<int32_t>(units_.size());
  for (;;) {
    // A pair needs two units: the Decoder never splits a character's output.
    const size_t room = static_cast<size_t>(std::max(decodeRoom_, 2));
    Step step = decoder_->decode_to_utf16(input, std::span<char16_t>(units_.data(), room), last);
    input.remove_prefix(std::min(step.read, input.size()));
    if (!EncodeUnits(units_.data(), static_cast<int32_t>(step.written))) return false;
    if (step.status == Status::kError) return DecodeFailed(*step.error);
    if (step.status == Status::kInputEmpty) return true;
    // kOutputFull: more room only when the block made no progress at all.
    if (step.read == 0 && step.written == 0) {
      if (!Grow(decodeRoom_, capacity)) return Stop("the decoder makes no progress");
    } else {
      decodeRoom_ = options_.outBlock;
    }
  }
}

bool StreamConverter::DecodeFailed(const Error& error) {
  switch (error.kind) {
    case ErrorKind::kMalformed:
      return Stop("malformed input at byte offset " + std::to_string(error.offset));
    case ErrorKind::kIncomplete:
      return Stop("incomplete character at the end of the input (byte offset " + std::to_string(error.offset) + ")");
    default:
      // A decoder that answers "more room" without using the room it had.
      if (error.status == STATUS_MORE_OUTPUT)
        return Stop("the decoder makes no progress at byte offset " + std::to_string(error.offset));
      return Stop("the decoder failed with " + Hex(error.status));
  }
}

bool StreamConverter::EncodeUnits(const Unichar* units, int32_t count) {
  if (count <= 0) return true;
  if (heldHigh_ != 0) {
    joined_.assign(1, heldHigh_);
    joined_.insert(joined_.end(), units, units + count);
    heldHigh_ = 0;
    units = joined_.data();
    count = static_cast<int32_t>(joined_.size());
  }
  // A piece may end between the halves of a pair (the reader's block is
  // any size): the high half waits, so the character is named and encoded
  // whole however the text was cut.
  if (IsHigh(units[count - 1])) heldHigh_ = units[--count];
  return Screen(units, count);
}

bool StreamConverter::Screen(const Unichar* units, int32_t count) {
  if (count <= 0) return true;
  if (!writable_.active()) return Encode(units, count);
  int32_t pos = 0;
  while (pos < count) {
    int32_t run = pos;
    while (run < count && writable_.Writable(units[run])) ++run;
    if (run > pos && !Encode(units + pos, run - pos)) return false;
    if (run == count) break;
    // A unit the encoder would drop: reported, or replaced, as a character
    // the charset lacks. (Surrogates are never written by such encoders; a
    // pair is one character.)
    uint32_t character = units[run];
    pos = run + 1;
    if (IsHigh(units[run]) && pos < count && IsLow(units[pos])) {
      character = 0x10000 + ((character - 0xD800) << 10) + (units[pos] - 0xDC00u);
      ++pos;
    }
    ++charactersEncoded_;
    if (!Unrepresentable(character, charactersEncoded_ - 1)) return false;
  }
  return true;
}

bool StreamConverter::Unrepresentable(uint32_t character, uint64_t offset) {
  if (unmappable_ == Unmappable::kStop) {
    char text[96];
    std::snprintf(text, sizeof text, "cannot convert U+%04" PRIX32 " at character offset %" PRIu64 " to ", character,
                  offset);
    return Stop(text + options_.targetName);
  }
  return EncodeReplacement(character);
}

bool StreamConverter::Encode(const Unichar* units, int32_t count) {
  const int32_t capacity = static_cast<int32_t>(bytes_.size());
  int32_t pos = 0;
  // The low half of a pair whose high half was just reported goes with it.
  if (dropLowSurrogate_ && pos < count && IsLow(units[pos])) ++pos;
  dropLowSurrogate_ = false;
  // Positions are counted only when a message needs one: the characters
  // before this call are known, those of this call are counted from its
  // start when asked.
  const int32_t start = pos;
  const bool startsAfterHigh = pendingHigh_ != 0;
  auto charactersBefore = [&](int32_t end) {
    return charactersEncoded_ + CountCharacters(units + start, end - start, startsAfterHigh);
  };
  while (pos < count) {
    int32_t srcLength = count - pos;
    int32_t destLength = encodeRoom_;
    Result r = encoder_->Convert(units + pos, &srcLength, bytes_.data(), &destLength);
    if (QV_FAILED(r)) return Stop("the encoder failed with " + Hex(r));
    srcLength = std::clamp(srcLength, 0, count - pos);
    if (!Write(bytes_.data(), destLength)) return false;
    if (srcLength > 0) pendingHigh_ = IsHigh(units[pos + srcLength - 1]) ? units[pos + srcLength - 1] : 0;
    pos += srcLength;
    if (r == STATUS_ENC_NO_MAPPING) {
      // The last unit handed over is the character the encoder lacks; when
      // it stopped at a high surrogate, the character is the pair.
      uint32_t character = pos > start ? units[pos - 1] : 0;
      const int64_t offset = static_cast<int64_t>(charactersBefore(pos)) - 1;
      if (pendingHigh_ != 0) {
        if (pos < count && IsLow(units[pos])) {
          character = 0x10000 + ((static_cast<uint32_t>(pendingHigh_) - 0xD800) << 10) + (units[pos] - 0xDC00u);
          ++pos;
        } else if (pos == count) {
          dropLowSurrogate_ = true;
        }
        pendingHigh_ = 0;
      } else if (pos - start >= 2 && IsLow(units[pos - 1]) && IsHigh(units[pos - 2])) {
        character = 0x10000 + ((static_cast<uint32_t>(units[pos - 2]) - 0xD800) << 10) + (units[pos - 1] - 0xDC00u);
      }
      if (!Unrepresentable(character, static_cast<uint64_t>(std::max<int64_t>(offset, 0)))) return false;
      encodeRoom_ = blockRoom_;
      continue;
    }
    if (r == STATUS_ENC_MORE_OUTPUT) {
      if (srcLength == 0 && destLength == 0) {
        if (!Grow(encodeRoom_, capacity))
          return Stop("the encoder makes no progress at character offset " + std::to_string(charactersBefore(pos)));
      } else {
        encodeRoom_ = blockRoom_;
      }
      continue;
    }
    if (pos < count && srcLength == 0 && destLength == 0)
      return Stop("the encoder makes no progress at character offset " + std::to_string(charactersBefore(pos)));
  }
  charactersEncoded_ = charactersBefore(count);
  return true;
}

bool StreamConverter::EncodeReplacement(uint32_t character) {
  Unichar text[16];
  int32_t length = 0;
  auto escape = [&](uint32_t unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    text[length++] = u'\\';
    text[length++] = u'u';
    for (int shift = 12; shift >= 0; shift -= 4) text[length++] = static_cast<Unichar>(kHex[(unit >> shift) & 0xF]);
  };
  switch (unmappable_) {
    case Unmappable::kStop:
    case Unmappable::kReplace:
      text[length++] = u'?';
      break;
    case Unmappable::kDecimal: {
      char digits[12];
      const int n = std::snprintf(digits, sizeof digits, "%" PRIu32, character);
      text[length++] = u'&';
      text[length++] = u'#';
      for (int i = 0; i < n; ++i) text[length++] = static_cast<Unichar>(digits[i]);
      text[length++] = u';';
      break;
    }
    case Unmappable::kEscape:
      if (character >= 0x10000) {
        escape(0xD800 + ((character - 0x10000) >> 10));
        escape(0xDC00 + ((character - 0x10000) & 0x3FF));
      } else {
        escape(character);
      }
      break;
  }
  // A charset without the replacement's characters (x-zapf-dingbats has no
  // "?") leaves the character out; the caller says how many at the end.
  for (int32_t i = 0; i < length; ++i) {
    if (!writable_.Writable(text[i])) {
      ++skipped_;
      return true;
    }
  }
  const int32_t capacity = static_cast<int32_t>(bytes_.size());
  int32_t room = encodeRoom_;
  int32_t pos = 0;
  while (pos < length) {
    int32_t srcLength = length - pos;
    int32_t destLength = room;
    Result r = encoder_->Convert(text + pos, &srcLength, bytes_.data(), &destLength);
    if (QV_FAILED(r)) return Stop("the encoder failed with " + Hex(r));
    if (!Write(bytes_.data(), destLength)) return false;
    srcLength = std::clamp(srcLength, 0, length - pos);
    // Consumed units are done, even when part of their bytes wait inside
    // the encoder for the next call.
    pos += srcLength;
    if (r == STATUS_ENC_NO_MAPPING) {
      // The rest of the replacement is left out with the character; only a
      // charset that has some ASCII characters and not others gets this far.
      ++skipped_;
      return true;
    }
    if (srcLength == 0 && destLength == 0 && !Grow(room, capacity)) return Stop("the encoder makes no progress");
  }
  return true;
}

bool StreamConverter::CloseEncoder() {
  encoderClosed_ = true;
  const int32_t capacity = static_cast<int32_t>(bytes_.size());
  int32_t room = encodeRoom_;
  for (;;) {
    int32_t destLength = room;
    Result r = encoder_->Finish(bytes_.data(), &destLength);
    if (QV_FAILED(r)) {
      if (error_.empty()) error_ = "the encoder failed with " + Hex(r);
      stopped_ = true;
      return false;
    }
    if (!Write(bytes_.data(), destLength)) return false;
    if (r != STATUS_ENC_MORE_OUTPUT) return true;
    if (destLength == 0) {
      if (!Grow(room, capacity)) {
        if (error_.empty()) error_ = "the encoder makes no progress at the end of the text";
        stopped_ = true;
        return false;
      }
    } else {
      room = encodeRoom_;
    }
  }
}

bool StreamConverter::Finish() {
  if (stopped_) return false;
  // The decoder reports a character the end of the text cuts, or writes
  // U+FFFD for it, as it does for malformed input.
  if (decoder_ && !Decode(nullptr, 0, true)) return false;
  if (heldHigh_ != 0) {
    // The text ends with the high half of a pair alone.
    const Unichar high = std::exchange(heldHigh_, 0);
    if (!Screen(&high, 1)) return false;
  }
  if (!CloseEncoder()) return false;
  return true;
}

}  // namespace kelvo::cli
