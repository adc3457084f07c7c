// The C++ API over the converter contracts: streaming steps that drain their
// input, never split a character's output, and turn status codes into
// Error values.
#include "kelvo/kelvo.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "api/adopt.h"
#include "api/bom_decoder.h"
#include "api/runtime.h"
#include "host/qv_result.h"
#include "support/writable_units.h"

namespace kelvo {

struct CharsetAccess {
  static Charset Make(std::string name, std::string decoder, int bom, bool encodes) {
    Charset c;
    c.name_ = std::move(name);
    c.decoder_ = std::move(decoder);
    c.bom_ = bom;
    c.encodes_ = encodes;
    return c;
  }
  static int Bom(const Charset& c) { return c.bom_; }
  static Decoder MakeDecoder(std::unique_ptr<Decoder::Impl> impl) { return Decoder(std::move(impl)); }
  static Encoder MakeEncoder(std::unique_ptr<Encoder::Impl> impl) { return Encoder(std::move(impl)); }
};

namespace {

constexpr size_t kSizeMax = std::numeric_limits<size_t>::max();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr char16_t kReplacementCharacter = 0xFFFD;

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KELVO_API_AVX2 1
// From src[i], past every 32 units that hold no surrogate at all (most text).
__attribute__((target("avx2"))) size_t NoSurrogateAvx2(const char16_t* src, size_t i, size_t n) {
  const __m256i mask = _mm256_set1_epi16(static_cast<short>(0xF800));
  const __m256i surrogate = _mm256_set1_epi16(static_cast<short>(0xD800));
  for (; i + 32 <= n; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 16));
    const __m256i hit = _mm256_or_si256(_mm256_cmpeq_epi16(_mm256_and_si256(a, mask), surrogate),
                                        _mm256_cmpeq_epi16(_mm256_and_si256(b, mask), surrogate));
    if (!_mm256_testz_si256(hit, hit)) break;
  }
  return i;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// The length of the front of src[0, n) that holds no lone surrogate (and no
// high one that the end of the input, at `left`, cuts). Sixteen units at a
// time (four without SSE2) while none of them is a surrogate: every unit
// of the text passes here once.
size_t UpToLoneSurrogate(const char16_t* src, size_t n, size_t left) {
  size_t i = 0;
  while (i < n) {
#if defined(KELVO_API_AVX2)
    if (HasAvx2()) i = NoSurrogateAvx2(src, i, n);
#endif
#if defined(__SSE2__)
    // Eight units at a time, pairs included (text full of emoji is all
    // pairs): a high half must have a low one after it, a low half a high
    // one before it. The unit before and the one after are read too.
    if (i > 0) {
      const __m128i top = _mm_set1_epi16(static_cast<short>(0xFC00));
      const __m128i high = _mm_set1_epi16(static_cast<short>(0xD800));
      const __m128i low = _mm_set1_epi16(static_cast<short>(0xDC00));
      while (i + 9 <= n) {
        const __m128i at = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), top);
        const __m128i before = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i - 1)), top);
        const __m128i after = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 1)), top);
        const __m128i lone =
            _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi16(after, low), _mm_cmpeq_epi16(at, high)),
                         _mm_andnot_si128(_mm_cmpeq_epi16(before, high), _mm_cmpeq_epi16(at, low)));
        if (_mm_movemask_epi8(lone) != 0) break;
        i += 8;
      }
      // A pair the last eight cut in two: its low half was checked with it.
      if (i < n && IsLow(src[i]) && IsHigh(src[i - 1])) ++i;
    }
#endif
    while (i + 4 <= n) {
      uint64_t x;
      std::memcpy(&x, src + i, sizeof x);
      const uint64_t t = (x & 0xF800F800F800F800u) ^ 0xD800D800D800D800u;  // a zero lane: a surrogate
      if (((t - 0x0001000100010001u) & ~t & 0x8000800080008000u) != 0) break;
      i += 4;
    }
    if (i >= n) break;
    const char16_t u = src[i];
    if (!IsHigh(u) && !IsLow(u)) {
      ++i;
    } else if (IsHigh(u) && i + 1 < left && IsLow(src[i + 1])) {
      i += 2;
    } else {
      return i;
    }
  }
  return std::min(i, n);
}

size_t AddSat(size_t a, size_t b) { return a > kSizeMax - b ? kSizeMax : a + b; }
size_t MulSat(size_t a, size_t b) { return b != 0 && a > kSizeMax / b ? kSizeMax : a * b; }

// A converter's bound for `n` input units, past what one call can take: the
// bound of a slice times the slices, plus the bound of the rest. A bound the
// converter saturated stays saturated.
template <class Bound>
size_t ChunkedBound(size_t n, Bound bound) {
  constexpr size_t kSlice = size_t{1} << 30;
  auto one = [&](size_t k) -> size_t {
    int32_t out = 0;
    if (QV_FAILED(bound(static_cast<int32_t>(k), &out)) || out < 0 || out >= kInt32Max) return kSizeMax;
    return static_cast<size_t>(out);
  };
  if (n <= kSlice) return one(n);
  return AddSat(MulSat(n / kSlice, one(kSlice)), one(n % kSlice));
}

Error MakeError(ErrorKind kind, std::string label, Result status = 0) {
  Error e;
  e.kind = kind;
  e.label = std::move(label);
  e.status = status;
  return e;
}

// Appends the UTF-8 form of one code point.
void AppendUtf8(char32_t c, char* out, size_t& n) {
  if (c < 0x80) {
    out[n++] = static_cast<char>(c);
  } else if (c < 0x800) {
    out[n++] = static_cast<char>(0xC0 | (c >> 6));
    out[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out[n++] = static_cast<char>(0xE0 | (c >> 12));
    out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out[n++] = static_cast<char>(0xF0 | (c >> 18));
    out[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[n++] = static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Error::message() const {
  auto hex = [](uint32_t v, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 15];
    return s;
  };
  switch (kind) {
    case ErrorKind::kUnknownLabel: return "unknown charset '" + label + "'";
    case ErrorKind::kNoDecoder: return "no decoder for '" + label + "'";
    case ErrorKind::kNoEncoder: return "no encoder for '" + label + "'";
    case ErrorKind::kMalformed: {
      std::string text = "malformed input at byte offset " + std::to_string(offset);
      if (!bytes.empty()) text += " (0x" + hex(static_cast<uint8_t>(bytes[0]), 2) + ")";
      return text;
    }
    case ErrorKind::kIncomplete: return "incomplete character at the end of the input (byte offset " +
                                        std::to_string(offset) + ")";
    case ErrorKind::kUnmappable:
      return "U+" + hex(code_point, code_point > 0xFFFF ? 6 : 4) + " at offset " + std::to_string(offset) +
             " cannot be written in " + label;
    case ErrorKind::kStartup:
      return "cannot start the converters (0x" + hex(static_cast<uint32_t>(status), 8) +
             "): is the data directory with res/charsetalias.properties there? (KELVO_DATA_DIR names it)";
    case ErrorKind::kInternal: break;
  }
  return "converter failure (0x" + hex(static_cast<uint32_t>(status), 8) + ")";
}

// ---------------------------------------------------------------- Charset

Expected<Charset> Charset::for_label(std::string_view label) {
  if (Result r = api::Start(); QV_FAILED(r)) return MakeError(ErrorKind::kStartup, std::string(label), r);
  api::CharsetFacts facts = api::Lookup(label);
  // The module has UTF-32BE and UTF-32LE only; the label that leaves the
  // order to the text decodes by its byte-order mark.
  if (facts.name.empty() && (api::EqualsIgnoringAsciiCase(label, "utf-32") || api::EqualsIgnoringAsciiCase(label, "csutf32")))
    facts.name = "UTF-32";
  if (facts.name.empty()) return MakeError(ErrorKind::kUnknownLabel, std::string(label));
  std::string decoder = facts.decodes ? facts.name : std::string();
  int bom = 0;
  // Labels people decode with whose charset has no decoder of its own.
  if (facts.name == "UTF-16" || facts.name == "UTF-32") {
    decoder = facts.name;
    bom = facts.name == "UTF-16" ? 2 : 4;
  } else if (facts.name == "ks_c_5601-1987" && !facts.decodes) {
    decoder = "x-windows-949";
  }
  return CharsetAccess::Make(facts.name, decoder, bom, facts.encodes);
}

namespace {

QvPtr<UnicodeDecoder> DecoderOf(const Charset& c) {
  if (!c.can_decode()) return nullptr;
  if (c.reads_byte_order_mark()) return api::NewByteOrderMarkDecoder(CharsetAccess::Bom(c));
  return api::NewDecoder(c.decoder_name());
}

size_t DecoderBound(UnicodeDecoder* d, size_t bytes) {
  return ChunkedBound(bytes, [&](int32_t n, int32_t* out) { return d->GetMaxLength(nullptr, n, out); });
}

// Characters an escape or replacement needs per UTF-16 unit at most: "&#N;"
// for a BMP unit is 8 ("&#65535;"), "\uXXXX" is 6.
size_t EscapeUnits(EncodeErrors e) {
  switch (e) {
    case EncodeErrors::kHtml: return 8;
    case EncodeErrors::kEscapeU: return 6;
    default: return 1;
  }
}

size_t EncoderBound(UnicodeEncoder* e, size_t units, EncodeErrors errors) {
  return ChunkedBound(MulSat(units, EscapeUnits(errors)),
                      [&](int32_t n, int32_t* out) { return e->GetMaxLength(nullptr, n, out); });
}

}  // namespace

size_t Charset::max_utf16_length(size_t bytes) const {
  QvPtr<UnicodeDecoder> d = DecoderOf(*this);
  if (!d) return 0;
  return AddSat(DecoderBound(d.get(), bytes), bytes > 0 ? 1 : 0);
}

size_t Charset::max_utf8_length(size_t bytes) const { return MulSat(max_utf16_length(bytes), 3); }

size_t Charset::max_encoded_length(size_t units, EncodeErrors errors) const {
  QvPtr<UnicodeEncoder> e = encodes_ ? api::NewEncoder(name_) : nullptr;
  if (!e) return 0;
  return EncoderBound(e.get(), units, errors);
}

// ---------------------------------------------------------------- Decoder

struct Decoder::Impl {
  explicit Impl(const Charset& c) : charset(c) {}
  Charset charset;
  DecodeErrors errors;
  QvPtr<UnicodeDecoder> decoder;
  // Units decoded and not yet given out: [pendingBegin, pendingEnd) of stage.
  std::vector<char16_t> stage;
  size_t pendingBegin = 0, pendingEnd = 0;
  std::optional<Error> pendingError;  // met after the pending units
  bool holds = false;                 // the decoder holds part of a character
  std::string endProbe;               // see OpenAtEnd; empty for decoders that say so themselves
  bool probed = false;
  uint64_t position = 0;              // bytes consumed since the start
  char lastByte = 0;                  // the last byte consumed (a held byte a fault may name)
  size_t replaced = 0;

  static constexpr size_t kStage = 16384;
  static constexpr size_t kLeastStage = 16;

  size_t Pending() const { return pendingEnd - pendingBegin; }

  // Gives out whole characters of the pending units; the UTF-8 form when
  // Out is char. A high surrogate at the end waits for its partner unless
  // `final`. Returns false when the output is full.
  template <class Out>
  bool Flush(std::span<Out> out, size_t& written, bool final) {
    if constexpr (std::is_same_v<Out, char16_t>) {
      // UTF-16 out: one copy, short of a pair the room would cut or of a
      // high surrogate whose partner has not come yet.
      const size_t available = Pending();
      size_t take = std::min(available, out.size() - written);
      if (take > 0 && IsHigh(stage[pendingBegin + take - 1]) &&
          (take < available ? IsLow(stage[pendingBegin + take]) : !final))
        --take;
      std::memcpy(out.data() + written, stage.data() + pendingBegin, take * sizeof(char16_t));
      written += take;
      pendingBegin += take;
      if (pendingBegin == pendingEnd) {
        pendingBegin = pendingEnd = 0;
        return true;
      }
      return Pending() == 1 && IsHigh(stage[pendingBegin]) && !final;
    } else {
      return FlushUtf8(out.data(), out.size(), written, final);
    }
  }

  // UTF-8 out: whole characters while they fit; a lone surrogate has no
    // UTF-8 form and is written as U+FFFD.
  bool FlushUtf8(char* data, size_t size, size_t& written, bool final) {
    char* o = data + written;
    char* const end = data + size;
    const char16_t* p = stage.data() + pendingBegin;
    const char16_t* const pe = stage.data() + pendingEnd;
    bool full = false;
    while (p < pe) {
      // Eight ASCII units at a time.
      while (pe - p >= 8 && end - o >= 8) {
        uint64_t a, b;
        std::memcpy(&a, p, sizeof a);
        std::memcpy(&b, p + 4, sizeof b);
        if (((a | b) & 0xFF80FF80FF80FF80u) != 0) break;
        for (int k = 0; k < 8; ++k) o[k] = static_cast<char>(p[k]);
        o += 8;
        p += 8;
      }
      if (p == pe) break;
      char32_t c = *p;
      size_t units = 1;
      if (c < 0x80) {
        if (o == end) {
          full = true;
          break;
        }
        *o++ = static_cast<char>(c);
        ++p;
        continue;
      }
      if (c < 0x800 && end - o >= 2) {
        o[0] = static_cast<char>(0xC0 | (c >> 6));
        o[1] = static_cast<char>(0x80 | (c & 0x3F));
        o += 2;
        ++p;
        continue;
      }
      if (IsHigh(*p)) {
        if (p + 1 == pe && !final) break;  // its partner may come
        if (p + 1 < pe && IsLow(p[1])) {
          c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
          units = 2;
        } else {
          c = kReplacementCharacter;
        }
      } else if (IsLow(*p)) {
        c = kReplacementCharacter;
      }
      const size_t need = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
      if (static_cast<size_t>(end - o) < need) {
        full = true;
        break;
      }
      size_t n = 0;
      AppendUtf8(c, o, n);
      o += n;
      p += units;
    }
    written = static_cast<size_t>(o - data);
    pendingBegin = static_cast<size_t>(p - stage.data());
    if (pendingBegin == pendingEnd) {
      pendingBegin = pendingEnd = 0;
      return true;
    }
    return !full;
  }

  template <class Out>
  Step Run(std::string_view input, std::span<Out> out, bool last) {
    Step step;
    const char* bytes = input.data();
    for (;;) {
      // A high surrogate waiting for its partner gets none once an error
      // stands between them: it goes out alone, before the error.
      if (!Flush(out, step.written, (last && step.read == input.size() && !holds) || pendingError.has_value())) {
        step.status = Status::kOutputFull;
        return step;
      }
      if (pendingError && Pending() == 0) {
        step.status = Status::kError;
        step.error = std::move(pendingError);
        pendingError.reset();
        return step;
      }
      if (step.read == input.size()) {
        if (last && !holds && !endProbe.empty() && !probed) {
          probed = true;
          holds = OpenAtEnd();
        }
        if (last && holds) {
          // The text ended inside a character.
          decoder->Reset();
          holds = false;
          if (errors == DecodeErrors::kStop) {
            Error e = MakeError(ErrorKind::kIncomplete, charset.name(), STATUS_MORE_INPUT);
            e.offset = position;
            pendingError = std::move(e);
          } else {
            Append(kReplacementCharacter);
            ++replaced;
          }
          continue;
        }
        step.status = Status::kInputEmpty;
        return step;
      }
      // Decode into the stage behind what waits there (a high surrogate at most).
      if (pendingBegin > 0) {
        std::copy(stage.begin() + static_cast<ptrdiff_t>(pendingBegin), stage.begin() + static_cast<ptrdiff_t>(pendingEnd), stage.begin());
        pendingEnd -= pendingBegin;
        pendingBegin = 0;
      }
      // UTF-16 out with nothing waiting and room enough: straight into the
      // caller's destination; a high surrogate at its end is taken back
      // into the stage until its partner comes.
      bool direct = false;
      Unichar* target;
      size_t roomLeft;
      if constexpr (std::is_same_v<Out, char16_t>) {
        direct = Pending() == 0 && out.size() - step.written >= kLeastStage;
      }
      if (direct) {
        target = reinterpret_cast<Unichar*>(out.data() + step.written);
        roomLeft = std::min<size_t>(out.size() - step.written, kInt32Max);
      } else {
        const size_t room = std::clamp(out.size() - step.written, kLeastStage, kStage - 1);
        target = reinterpret_cast<Unichar*>(stage.data() + pendingEnd);
        roomLeft = std::min(room, stage.size() - pendingEnd);
      }
      const size_t from = step.read;
      int32_t srcLength = static_cast<int32_t>(std::min<size_t>(input.size() - from, kInt32Max));
      const int32_t offered = srcLength;
      int32_t destLength = static_cast<int32_t>(roomLeft);
      const bool heldBefore = holds;
      Result r = decoder->Convert(bytes + from, &srcLength, target, &destLength);
      destLength = std::clamp(destLength, 0, static_cast<int32_t>(roomLeft));
      if (direct) {
        step.written += static_cast<size_t>(destLength);
        if (destLength > 0 && IsHigh(target[destLength - 1])) {
          stage[0] = target[destLength - 1];
          pendingBegin = 0;
          pendingEnd = 1;
          step.written -= 1;
        }
      } else {
        pendingEnd += static_cast<size_t>(destLength);
      }
      if (QV_SUCCEEDED(r)) {
        srcLength = std::clamp(srcLength, 0, offered);
        Consume(input, step, static_cast<size_t>(srcLength));
        holds = r == STATUS_MORE_INPUT;
        if (r == STATUS_MORE_OUTPUT && srcLength == 0 && destLength == 0) {
          // Not even the stage's room made progress: a converter fault.
          pendingError = MakeError(ErrorKind::kInternal, charset.name(), r);
          pendingError->offset = position;
        }
        continue;
      }
      // The byte to skip: one past the reported count, no further back than
      // a byte held from the previous input, and inside this input otherwise.
      int64_t skip = static_cast<int64_t>(from) + std::clamp(srcLength, -1, offered);
      skip = std::max<int64_t>(skip, heldBefore ? static_cast<int64_t>(from) - 1 : static_cast<int64_t>(from));
      // A decoder that fails having taken all it was given names its last byte.
      skip = std::min<int64_t>(skip, static_cast<int64_t>(input.size()) - 1);
      decoder->Reset();
      holds = false;
      Error e = MakeError(ErrorKind::kMalformed, charset.name(), r);
      const uint64_t base = position - step.read;  // where this input began
      e.offset = skip < 0 && base == 0 ? 0 : static_cast<uint64_t>(static_cast<int64_t>(base) + skip);
      e.bytes.assign(1, skip < static_cast<int64_t>(from) ? lastByte : bytes[skip]);
      if (skip >= static_cast<int64_t>(from))
        Consume(input, step, static_cast<size_t>(skip - static_cast<int64_t>(from)) + 1);
      if (errors == DecodeErrors::kStop) {
        pendingError = std::move(e);
      } else {
        Append(kReplacementCharacter);
        ++replaced;
      }
    }
  }

  // Whether the text ended inside a character of a decoder that answers
  // STATUS_OK while one is open (it finishes a character only when the
  // character's last byte comes): a probe that closes every state of a
  // text that ended well decodes as its last byte alone.
  bool OpenAtEnd() {
    Unichar out[16];
    int32_t srcLength = static_cast<int32_t>(endProbe.size());
    int32_t destLength = 16;
    Result r = decoder->Convert(endProbe.data(), &srcLength, out, &destLength);
    const bool open = !(r == STATUS_OK && srcLength == static_cast<int32_t>(endProbe.size()) && destLength == 1 &&
                        out[0] == static_cast<Unichar>(endProbe.back()));
    decoder->Reset();
    return open;
  }

  void Consume(std::string_view input, Step& step, size_t n) {
    if (n == 0) return;
    step.read += n;
    position += n;
    lastByte = input[step.read - 1];
  }

  void Append(char16_t u) {
    if (pendingEnd == stage.size()) stage.push_back(u);
    else stage[pendingEnd] = u;
    ++pendingEnd;
  }

  size_t Bound16(size_t bytes) const {
    // Held bytes (at most 16 in any decoder) join the next input.
    return AddSat(AddSat(DecoderBound(decoder.get(), AddSat(bytes, 16)), Pending()), 1);
  }
};

Decoder::Decoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Decoder::Decoder(Decoder&&) noexcept = default;
Decoder& Decoder::operator=(Decoder&&) noexcept = default;
Decoder::~Decoder() = default;

Expected<Decoder> Charset::new_decoder(DecodeErrors errors) const {
  if (!can_decode()) return MakeError(ErrorKind::kNoDecoder, name_);
  QvPtr<UnicodeDecoder> d = DecoderOf(*this);
  if (!d) return MakeError(ErrorKind::kNoDecoder, name_, STATUS_NO_CONVERTER);
  auto impl = std::make_unique<Decoder::Impl>(*this);
  impl->errors = errors;
  impl->decoder = std::move(d);
  impl->stage.resize(Decoder::Impl::kStage);
  const std::string& n = decoder_name();
  if (n == "Shift_JIS" || n == "EUC-JP" || n == "ISO-2022-CN") impl->endProbe = "\n";
  // A backslash escapes any byte ("\" and a newline is a newline), but
  // writes itself before an "n", and so do the digits of a cut "\u".
  if (n == "x-u-escaped") impl->endProbe = "n";
  if (n == "ISO-2022-JP") impl->endProbe = "\x1B(B\n";  // a newline in a two-byte set is malformed
  return CharsetAccess::MakeDecoder(std::move(impl));
}

Decoder api::AdoptDecoder(QvPtr<UnicodeDecoder> decoder, std::string name, DecodeErrors errors) {
  auto impl = std::make_unique<Decoder::Impl>(CharsetAccess::Make(name, name, 0, false));
  impl->errors = errors;
  impl->decoder = std::move(decoder);
  impl->stage.resize(Decoder::Impl::kStage);
  return CharsetAccess::MakeDecoder(std::move(impl));
}

Expected<Decoder> Decoder::for_label(std::string_view label, DecodeErrors errors) {
  Expected<Charset> c = Charset::for_label(label);
  if (!c) return c.error();
  return c->new_decoder(errors);
}

Step Decoder::decode_to_utf16(std::string_view input, std::span<char16_t> output, bool last) {
  return impl_->Run(input, output, last);
}
Step Decoder::decode_to_utf8(std::string_view input, std::span<char> output, bool last) {
  return impl_->Run(input, output, last);
}
size_t Decoder::max_utf16_length(size_t bytes) const { return impl_->Bound16(bytes); }
size_t Decoder::max_utf8_length(size_t bytes) const { return MulSat(impl_->Bound16(bytes), 3); }
void Decoder::reset() {
  impl_->decoder->Reset();
  impl_->pendingBegin = impl_->pendingEnd = 0;
  impl_->pendingError.reset();
  impl_->holds = false;
  impl_->probed = false;
  impl_->position = 0;
  impl_->replaced = 0;
}
const Charset& Decoder::charset() const { return impl_->charset; }
size_t Decoder::replaced() const { return impl_->replaced; }

// ---------------------------------------------------------------- Encoder

struct Encoder::Impl {
  explicit Impl(const Charset& c) : charset(c) {}
  Charset charset;
  EncodeErrors errors;
  QvPtr<UnicodeEncoder> encoder;
  QvPtr<UnicodeEncoder> probe;  // asks whether a character can be written, without touching `encoder`
  // The units an encoder that drops by design writes (inactive for every
  // other): the rest go to the policy, so that no text is lost silently.
  WritableUnits writable;
  std::optional<char16_t> heldHigh;  // a high surrogate the end of the input cut from its partner
  std::optional<std::pair<char32_t, uint64_t>> pendingFallback;  // read, its stand-in not yet written
  std::string closing;   // Finish's bytes not yet given out
  bool finished = false;
  uint64_t position = 0;  // units consumed since the start
  size_t replaced = 0, skipped = 0;
  // Writable ASCII characters, learnt on first need: bit c of known / can.
  uint64_t known[2] = {0, 0}, can[2] = {0, 0};

  size_t Bound(size_t units) const {
    int32_t out = 0;
    if (QV_FAILED(encoder->GetMaxLength(nullptr, static_cast<int32_t>(std::min<size_t>(units, kInt32Max)), &out)) ||
        out < 0)
      return kSizeMax;
    return static_cast<size_t>(out);
  }

  bool CanWrite(char c) {
    const unsigned u = static_cast<unsigned char>(c) & 127;
    const uint64_t bit = uint64_t{1} << (u & 63);
    if (!(known[u >> 6] & bit)) {
      known[u >> 6] |= bit;
      if (!probe) probe = api::NewEncoder(charset.name());
      bool ok = false;
      if (probe) {
        probe->Reset();
        probe->SetErrorBehavior(ON_ERROR_SIGNAL, nullptr, 0);
        Unichar ch = static_cast<Unichar>(u);
        char bytes[64];
        int32_t srcLength = 1, destLength = sizeof bytes;
        Result r = probe->Convert(&ch, &srcLength, bytes, &destLength);
        ok = QV_SUCCEEDED(r) && r != STATUS_ENC_NO_MAPPING && srcLength == 1 && writable.Writable(ch);
      }
      if (ok) can[u >> 6] |= bit;
    }
    return (can[u >> 6] & bit) != 0;
  }

  // The ASCII text that stands for `c` under the policy; empty: drop it.
  std::string StandIn(char32_t c) {
    std::string text;
    static constexpr char kHex[] = "0123456789ABCDEF";
    switch (errors) {
      case EncodeErrors::kReplace: text = "?"; break;
      case EncodeErrors::kHtml: text = "&#" + std::to_string(static_cast<uint32_t>(c)) + ";"; break;
      case EncodeErrors::kEscapeU: {
        auto unit = [&](uint32_t u) {
          text += "\\u";
          for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(u >> shift) & 15];
        };
        if (c > 0xFFFF) {
          unit(0xD800 + ((c - 0x10000) >> 10));
          unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
          unit(c);
        }
        break;
      }
      default: break;
    }
    for (char ch : text)
      if (!CanWrite(ch)) return {};
    return text;
  }

  // Writes the stand-in of `c` if there is room; false when there is not.
  bool WriteStandIn(char32_t c, std::span<char> out, size_t& written) {
    std::string text = StandIn(c);
    if (text.empty()) {
      ++skipped;
      return true;
    }
    std::u16string units(text.begin(), text.end());
    if (Bound(units.size()) > out.size() - written) return false;
    int32_t srcLength = static_cast<int32_t>(units.size());
    int32_t destLength = static_cast<int32_t>(std::min<size_t>(out.size() - written, kInt32Max));
    Result r = encoder->Convert(reinterpret_cast<const Unichar*>(units.data()), &srcLength, out.data() + written,
                                &destLength);
    written += static_cast<size_t>(std::max(destLength, 0));
    (void)r;  // every character of the text was found writable
    ++replaced;
    return true;
  }

  Step Run(std::u16string_view input, std::span<char> out, bool last) {
    Step step;
    size_t checked = 0;  // input[0, checked) holds no lone surrogate, pairs whole
    for (;;) {
      if (!closing.empty()) {
        // Finish's bytes go out whole.
        if (closing.size() > out.size() - step.written) {
          step.status = Status::kOutputFull;
          return step;
        }
        std::memcpy(out.data() + step.written, closing.data(), closing.size());
        step.written += closing.size();
        closing.clear();
        continue;
      }
      if (pendingFallback) {
        if (!WriteStandIn(pendingFallback->first, out, step.written)) {
          step.status = Status::kOutputFull;
          return step;
        }
        pendingFallback.reset();
        continue;
      }
      const size_t left = input.size() - step.read;
      if (left == 0 && !(last && heldHigh)) {
        if (last && !finished) {
          finished = true;
          char bytes[256];
          for (;;) {
            int32_t destLength = sizeof bytes;
            Result r = encoder->Finish(bytes, &destLength);
            closing.append(bytes, static_cast<size_t>(std::clamp<int32_t>(destLength, 0, sizeof bytes)));
            if (r != STATUS_ENC_MORE_OUTPUT || destLength <= 0) break;
          }
          continue;
        }
        step.status = Status::kInputEmpty;
        return step;
      }
      // A character the charset cannot write: false when the step ends.
      auto unwritable = [&](char32_t c, uint64_t offset) {
        if (errors == EncodeErrors::kStop) {
          Error e = MakeError(ErrorKind::kUnmappable, charset.name(), STATUS_ENC_NO_MAPPING);
          e.offset = offset;
          e.code_point = c;
          step.status = Status::kError;
          step.error = std::move(e);
          return false;
        }
        if (errors == EncodeErrors::kSkip)
          ++skipped;
        else
          pendingFallback.emplace(c, offset);
        return true;
      };
      // The units to give the encoder: a held high surrogate with its
      // partner, or a slice of the input whose bytes certainly fit. A lone
      // surrogate is a character no charset has; it never reaches the
      // encoder (some hold a high surrogate and drop it when no partner
      // comes), the policy takes it.
      char16_t pair[2];
      const char16_t* src;
      size_t n;
      bool fromPair = false;
      if (heldHigh) {
        if (left == 0 || !IsLow(input[step.read])) {
          const char32_t c = *heldHigh;
          heldHigh.reset();
          if (!unwritable(c, position - 1)) return step;
          continue;
        }
        pair[0] = *heldHigh;
        pair[1] = input[step.read];
        if (!writable.Writable(pair[0])) {
          // An encoder that drops by design writes no pair.
          heldHigh.reset();
          step.read += 1;
          position += 1;
          const char32_t c = 0x10000 + ((static_cast<char32_t>(pair[0]) - 0xD800) << 10) + (pair[1] - 0xDC00);
          if (!unwritable(c, position - 2)) return step;
          continue;
        }
        n = 2;
        src = pair;
        fromPair = true;
      } else {
        src = input.data() + step.read;
        const size_t room = out.size() - step.written;
        // A surrogate in front that is lone, or a high one the end of the
        // input cuts from its partner.
        if (IsHigh(src[0]) || IsLow(src[0])) {
          if (!(IsHigh(src[0]) && left >= 2 && IsLow(src[1]))) {
            step.read += 1;
            position += 1;
            if (IsHigh(src[0]) && left == 1 && !last) {
              heldHigh = src[0];
              continue;
            }
            if (!unwritable(src[0], position - 1)) return step;
            continue;
          }
        }
        // As many units as certainly fit: about a byte a unit to begin
        // with, halved until the encoder's bound says so; a pair stays whole.
        n = std::min<size_t>({left, room + 2, kInt32Max - 1});
        while (n > 1 && Bound(n) > room) n /= 2;
        if (n > 0 && Bound(n) > room) n = 0;
        if (n > 0 && n < left && IsHigh(src[n - 1]) && IsLow(src[n])) n = n >= 2 ? n - 1 : 0;
        if (n == 0 && left >= 2 && IsHigh(src[0]) && IsLow(src[1]) && Bound(2) <= room) n = 2;
        // Only what no earlier pass of this step has checked: a step that
        // meets many characters the charset lacks goes on from each of them.
        if (step.read + n > checked) {
          const size_t start = std::max(checked, step.read);
          n = start - step.read + UpToLoneSurrogate(input.data() + start, step.read + n - start, input.size() - start);
          checked = step.read + n;
        }
        if (writable.active() && n > 0) {
          // Only the units the encoder writes reach it; the first one it
          // would drop (a pair is one character) goes to the policy.
          size_t k = 0;
          while (k < n && writable.Writable(src[k])) ++k;
          if (k == 0) {
            char32_t c = src[0];
            size_t units = 1;
            if (IsHigh(src[0]) && left >= 2 && IsLow(src[1])) {
              c = 0x10000 + ((c - 0xD800) << 10) + (src[1] - 0xDC00);
              units = 2;
            }
            step.read += units;
            position += units;
            if (!unwritable(c, position - units)) return step;
            continue;
          }
          n = k;
        }
      }
      if (n == 0 || Bound(n) > out.size() - step.written) {
        step.status = Status::kOutputFull;
        return step;
      }
      int32_t srcLength = static_cast<int32_t>(n);
      int32_t destLength = static_cast<int32_t>(std::min<size_t>(out.size() - step.written, kInt32Max));
      const int32_t room = destLength;
      Result r = encoder->Convert(reinterpret_cast<const Unichar*>(src), &srcLength, out.data() + step.written,
                                  &destLength);
      srcLength = std::clamp(srcLength, 0, static_cast<int32_t>(n));
      step.written += static_cast<size_t>(std::clamp(destLength, 0, room));
      // Units of the input this call consumed (a held high surrogate was
      // counted when it came).
      const size_t taken = fromPair ? static_cast<size_t>(std::max(srcLength - 1, 0)) : static_cast<size_t>(srcLength);
      if (fromPair && srcLength > 0) heldHigh.reset();
      const uint64_t base = fromPair ? position - 1 : position;  // where src[0] stands
      step.read += taken;
      position += taken;
      if (r == STATUS_ENC_NO_MAPPING && srcLength > 0) {
        // src[srcLength-1] cannot be written; a pair is one character.
        const size_t at = static_cast<size_t>(srcLength - 1);
        char32_t c = src[at];
        uint64_t offset = base + at;
        if (IsHigh(src[at]) && at + 1 < n && IsLow(src[at + 1])) {
          c = 0x10000 + ((static_cast<char32_t>(src[at]) - 0xD800) << 10) + (src[at + 1] - 0xDC00);
          step.read += 1;
          position += 1;
        } else if (IsLow(src[at]) && at > 0 && IsHigh(src[at - 1])) {
          c = 0x10000 + ((static_cast<char32_t>(src[at - 1]) - 0xD800) << 10) + (src[at] - 0xDC00);
          offset -= 1;
        }
        if (!unwritable(c, offset)) return step;
        continue;
      }
      if (QV_FAILED(r)) {
        Error e = MakeError(ErrorKind::kInternal, charset.name(), r);
        e.offset = position;
        step.status = Status::kError;
        step.error = std::move(e);
        return step;
      }
      if (srcLength == 0 && destLength <= 0) {
        // The bound said the bytes fit, yet nothing moved.
        step.status = Status::kOutputFull;
        return step;
      }
      // STATUS_OK, STATUS_ENC_MORE_INPUT (the encoder holds a high surrogate),
      // or STATUS_ENC_MORE_OUTPUT, which the bound rules out.
    }
  }
};

Encoder::Encoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Encoder::Encoder(Encoder&&) noexcept = default;
Encoder& Encoder::operator=(Encoder&&) noexcept = default;
Encoder::~Encoder() = default;

Expected<Encoder> Charset::new_encoder(EncodeErrors errors) const {
  if (!can_encode()) return MakeError(ErrorKind::kNoEncoder, name_);
  QvPtr<UnicodeEncoder> e = api::NewEncoder(name_);
  if (!e) return MakeError(ErrorKind::kNoEncoder, name_, STATUS_NO_CONVERTER);
  // Every error is handled here, whatever the policy: the encoder signals.
  const Result behavior = e->SetErrorBehavior(ON_ERROR_SIGNAL, nullptr, 0);
  auto impl = std::make_unique<Encoder::Impl>(*this);
  impl->errors = errors;
  // One that cannot signal drops what it cannot write; its units are screened.
  impl->writable.Probe(e.get(), behavior);
  impl->encoder = std::move(e);
  return CharsetAccess::MakeEncoder(std::move(impl));
}

Encoder api::AdoptEncoder(QvPtr<UnicodeEncoder> encoder, QvPtr<UnicodeEncoder> probe, std::string name,
                          EncodeErrors errors) {
  const Result behavior = encoder->SetErrorBehavior(ON_ERROR_SIGNAL, nullptr, 0);
  auto impl = std::make_unique<Encoder::Impl>(CharsetAccess::Make(name, {}, 0, true));
  impl->errors = errors;
  impl->encoder = std::move(encoder);
  impl->probe = std::move(probe);
  impl->writable.Probe(impl->encoder.get(), behavior);
  return CharsetAccess::MakeEncoder(std::move(impl));
}

Expected<Encoder> Encoder::for_label(std::string_view label, EncodeErrors errors) {
  Expected<Charset> c = Charset::for_label(label);
  if (!c) return c.error();
  return c->new_encoder(errors);
}

Step Encoder::encode_from_utf16(std::u16string_view input, std::span<char> output, bool last) {
  return impl_->Run(input, output, last);
}
size_t Encoder::max_encoded_length(size_t units) const {
  // The held high surrogate joins the next units; Finish's bytes follow.
  return AddSat(AddSat(EncoderBound(impl_->encoder.get(), AddSat(units, 1), impl_->errors), impl_->closing.size()), 16);
}
void Encoder::reset() {
  Impl& i = *impl_;
  i.encoder->Reset();
  i.heldHigh.reset();
  i.pendingFallback.reset();
  i.closing.clear();
  i.finished = false;
  i.position = 0;
  i.replaced = i.skipped = 0;
}
const Charset& Encoder::charset() const { return impl_->charset; }
size_t Encoder::replaced() const { return impl_->replaced; }
size_t Encoder::skipped() const { return impl_->skipped; }

// ---------------------------------------------------------------- one-shot

namespace {

template <class Text>
Expected<Converted<Text>> DecodeAll(const Charset& charset, std::string_view bytes, DecodeErrors errors) {
  Expected<Decoder> d = charset.new_decoder(errors);
  if (!d) return d.error();
  Converted<Text> result;
  size_t bound = std::is_same_v<Text, std::u16string> ? d->max_utf16_length(bytes.size())
                                                      : d->max_utf8_length(bytes.size());
  // A bound past what memory can give is no use: grow as the output needs.
  result.text.resize(std::min<size_t>(bound, std::max<size_t>(4 * bytes.size() + 64, 4096)));
  size_t read = 0, written = 0;
  for (;;) {
    std::span<typename Text::value_type> out(result.text.data() + written, result.text.size() - written);
    Step s = std::is_same_v<Text, std::u16string>
                 ? d->decode_to_utf16(bytes.substr(read), std::span<char16_t>(reinterpret_cast<char16_t*>(out.data()), out.size()), true)
                 : d->decode_to_utf8(bytes.substr(read), std::span<char>(reinterpret_cast<char*>(out.data()), out.size()), true);
    read += s.read;
    written += s.written;
    if (s.status == Status::kError) return *std::move(s.error);
    if (s.status == Status::kInputEmpty) break;
    result.text.resize(result.text.size() * 2 + 16);
  }
  result.text.resize(written);
  result.replaced = d->replaced();
  return result;
}

}  // namespace

Expected<Converted<std::u16string>> decode_to_utf16(const Charset& charset, std::string_view bytes,
                                                    DecodeErrors errors) {
  return DecodeAll<std::u16string>(charset, bytes, errors);
}

Expected<Converted<std::string>> decode_to_utf8(const Charset& charset, std::string_view bytes, DecodeErrors errors) {
  return DecodeAll<std::string>(charset, bytes, errors);
}

Expected<Converted<std::string>> encode(const Charset& charset, std::u16string_view text, EncodeErrors errors) {
  Expected<Encoder> e = charset.new_encoder(errors);
  if (!e) return e.error();
  Converted<std::string> result;
  result.text.resize(std::min<size_t>(e->max_encoded_length(text.size()), std::max<size_t>(4 * text.size() + 64, 4096)));
  size_t read = 0, written = 0;
  for (;;) {
    Step s = e->encode_from_utf16(text.substr(read),
                                  std::span<char>(result.text.data() + written, result.text.size() - written), true);
    read += s.read;
    written += s.written;
    if (s.status == Status::kError) return *std::move(s.error);
    if (s.status == Status::kInputEmpty) break;
    result.text.resize(result.text.size() * 2 + 16);
  }
  result.text.resize(written);
  result.replaced = e->replaced();
  result.skipped = e->skipped();
  return result;
}

Expected<Converted<std::string>> encode_utf8(const Charset& charset, std::string_view utf8, EncodeErrors errors) {
  // UTF-8 to UTF-16, remembering where each unit came from for the offsets.
  std::u16string units;
  std::vector<size_t> origin;
  units.reserve(utf8.size());
  size_t replacedInput = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(utf8[k]); };
    const uint8_t lead = b(i);
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    size_t good = length ? 1 : 0;
    for (; good < length && i + good < utf8.size(); ++good) {
      const uint8_t t = b(i + good);
      // The second byte's range excludes overlong forms, surrogates and
      // code points past U+10FFFF.
      uint8_t low = 0x80, high = 0xBF;
      if (good == 1) {
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
      }
      if (t < low || t > high) break;
      c = (c << 6) | (t & 0x3F);
    }
    if (length == 0 || good < length) {
      if (errors == EncodeErrors::kStop) {
        Error e = MakeError(ErrorKind::kMalformed, "UTF-8");
        e.offset = i;
        e.bytes.assign(1, utf8[i]);
        return e;
      }
      // One U+FFFD for each maximal ill-formed subsequence.
      units.push_back(kReplacementCharacter);
      origin.push_back(i);
      ++replacedInput;
      i += std::max<size_t>(good, 1);
      continue;
    }
    if (c > 0xFFFF) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      origin.push_back(i);
      origin.push_back(i);
    } else {
      units.push_back(static_cast<char16_t>(c));
      origin.push_back(i);
    }
    i += length;
  }
  Expected<Converted<std::string>> result = encode(charset, units, errors);
  if (!result) {
    Error e = result.error();
    if (e.kind == ErrorKind::kUnmappable && e.offset < origin.size()) e.offset = origin[e.offset];
    return e;
  }
  result->replaced += replacedInput;
  return result;
}

}  // namespace kelvo
