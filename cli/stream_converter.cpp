#include "cli/stream_converter.h"

#include "host/qv_result.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <span>
#include <string_view>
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

// Whether KELVO_CPU, which caps the library's kernels at a level, names one
// below `level` ("scalar" < "sse2" < "ssse3" < "avx2"): the command's own
// vector count follows it, so tests can run every path it has.
[[maybe_unused]] bool CpuLevelCapped(std::string_view level) {
  constexpr std::string_view kLevels[] = {"scalar", "sse2", "ssse3", "avx2"};
  const char* cap = std::getenv("KELVO_CPU");
  if (!cap) return false;
  const auto rank = [&](std::string_view name) {
    return std::find(std::begin(kLevels), std::end(kLevels), name) - std::begin(kLevels);
  };
  const auto capRank = rank(cap);
  return capRank < static_cast<ptrdiff_t>(std::size(kLevels)) && capRank < rank(level);
}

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
  static const bool has = __builtin_cpu_supports("avx2") && !CpuLevelCapped("avx2");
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
  static const bool sse2 = !CpuLevelCapped("sse2");
  if (sse2)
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

StreamConverter::StreamConverter(std::optional<Decoder> decoder, Encoder encoder, StreamOptions options,
                                 Writer write)
    : decoder_(std::move(decoder)),
      encoder_(std::move(encoder)),
      options_(std::move(options)),
      write_(std::move(write)),
      units_(static_cast<size_t>(std::max(options_.outBlock, kMinCapacity))),
      decodeRoom_(options_.outBlock),
      encodeRoom_(options_.outBlock) {
  if (options_.roomForWholeBlock) {
    const size_t longest = encoder_.max_encoded_length(static_cast<size_t>(options_.outBlock));
    encodeRoom_ = static_cast<int32_t>(std::clamp<uint64_t>(
        longest, static_cast<uint64_t>(options_.outBlock), std::min<uint64_t>(16 * uint64_t(options_.outBlock), INT32_MAX / 2)));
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

bool StreamConverter::Write(const char* bytes, size_t count) {
  if (count == 0) return true;
  if (write_(bytes, count)) return true;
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
  if (count <= 0) return true;
  return Encode(units, static_cast<size_t>(count), false);
}

bool StreamConverter::Encode(const Unichar* units, size_t count, bool last) {
  const int32_t capacity = static_cast<int32_t>(bytes_.size());
  std::u16string_view input(units, count);
  for (;;) {
    Step step = encoder_.encode_from_utf16(input, std::span<char>(bytes_.data(), static_cast<size_t>(encodeRoom_)), last);
    input.remove_prefix(std::min(step.read, input.size()));
    if (!Write(bytes_.data(), step.written)) return false;
    if (step.status == Status::kError) return EncodeFailed(*step.error, units, count);
    if (step.status == Status::kInputEmpty) break;
    if (step.read == 0 && step.written == 0) {
      if (!Grow(encodeRoom_, capacity))
        return Stop("the encoder makes no progress at character offset " +
                    std::to_string(charactersEncoded_ + CountCharacters(units, static_cast<int32_t>(count - input.size()), false)));
    } else {
      encodeRoom_ = blockRoom_;
    }
  }
  // Positions are counted only in characters, a pair once, as the messages
  // name them.
  unitsEncoded_ += count;
  charactersEncoded_ += CountCharacters(units, static_cast<int32_t>(count), false);
  return true;
}

bool StreamConverter::EncodeFailed(const Error& error, const Unichar* units, size_t count) {
  if (error.kind != ErrorKind::kUnmappable) return Stop("the encoder failed with " + Hex(error.status));
  // The Encoder's offset counts units from the start; the pieces never end
  // inside a pair, so the character lies in this piece.
  const uint64_t within = std::min<uint64_t>(error.offset - std::min(error.offset, unitsEncoded_), count);
  const uint64_t offset = charactersEncoded_ + CountCharacters(units, static_cast<int32_t>(within), false);
  char text[96];
  std::snprintf(text, sizeof text, "cannot convert U+%04" PRIX32 " at character offset %" PRIu64 " to ",
                static_cast<uint32_t>(error.code_point), offset);
  return Stop(text + encoder_.charset().name());
}

bool StreamConverter::CloseEncoder() {
  encoderClosed_ = true;
  const int32_t capacity = static_cast<int32_t>(bytes_.size());
  int32_t room = encodeRoom_;
  for (;;) {
    Step step = encoder_.encode_from_utf16({}, std::span<char>(bytes_.data(), static_cast<size_t>(room)), true);
    if (!Write(bytes_.data(), step.written)) return false;
    if (step.status == Status::kInputEmpty) return true;
    if (step.status == Status::kError) {
      if (error_.empty()) error_ = "the encoder failed with " + Hex(step.error->status);
      stopped_ = true;
      return false;
    }
    if (step.written == 0) {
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
  // A high surrogate alone at the end goes to the encoder's policy with the
  // end of the text, which also closes the encoder's state.
  const Unichar high = std::exchange(heldHigh_, 0);
  if (!Encode(&high, high != 0 ? 1 : 0, true)) return false;
  encoderClosed_ = true;
  return true;
}

}  // namespace kelvo::cli
