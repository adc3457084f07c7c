// kelvo's C++ API: charsets by label, one-shot and streaming conversion
// between the bytes of a charset and UTF-16 or UTF-8 text, and error
// policies whose failures come back as values.
//
//   auto charset = kelvo::Charset::for_label("latin1");
//   if (!charset) return charset.error().message();
//   auto text = kelvo::decode_to_utf8(*charset, bytes);   // U+FFFD for malformed input
//
// The component framework behind the API starts once, on first use, from any
// thread. This header needs nothing but the standard library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#if defined(__GNUC__)
#define KELVO_API __attribute__((visibility("default")))
#else
#define KELVO_API
#endif

namespace kelvo {

enum class ErrorKind {
  kUnknownLabel,  // no charset has this name
  kNoDecoder,     // the charset can only be encoded
  kNoEncoder,     // the charset can only be decoded
  kMalformed,     // decoding: bytes the charset does not allow
  kIncomplete,    // decoding: the text ended inside a character
  kUnmappable,    // encoding: a character the charset cannot represent
  kStartup,       // the converters could not be started (data directory, module)
  kInternal,      // a converter failed in a way the above does not cover
};

// What went wrong, and where. Offsets count from the start of the text the
// decoder or encoder has been given since it was made or reset: bytes when
// decoding, input units (UTF-16 code units, or UTF-8 bytes for the one-shot
// encode from UTF-8) when encoding.
struct Error {
  ErrorKind kind = ErrorKind::kInternal;
  std::string label;          // the label or charset concerned
  std::uint64_t offset = 0;   // kMalformed: the offending byte; kIncomplete: where the text ended;
                              // kUnmappable: the character's first unit
  std::string bytes;          // kMalformed: the offending byte
  char32_t code_point = 0;    // kUnmappable: the character (a whole supplementary one)
  std::int32_t status = 0;    // the converter's status code, where one was met

  KELVO_API std::string message() const;
};

// A value or the Error that kept it from being made.
template <class T>
class Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  // Throws std::logic_error when there is an error instead.
  T& value() & { return Check(), std::get<0>(state_); }
  const T& value() const& { return Check(), std::get<0>(state_); }
  T&& value() && { return Check(), std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // Only when !has_value().
  const Error& error() const { return std::get<1>(state_); }

 private:
  void Check() const {
    if (!has_value()) throw std::logic_error("kelvo::Expected holds an error: " + error().message());
  }
  std::variant<T, Error> state_;
};

// Malformed input when decoding.
//   kStop:    the step reports the Error (offset and byte); the byte is read,
//             so a caller may go on after it.
//   kReplace: U+FFFD for each malformed byte (and one for a character the end
//             of the text cuts), counted in replaced().
// There is no policy that drops malformed bytes: deleting them silently can
// join the text on either side into something that checks made on the
// decoded text never saw.
// Bytes that are well formed but have no character in the charset decode to
// U+FFFD under either policy, as the converters define; they are not errors.
enum class DecodeErrors { kStop, kReplace };

// Characters the charset cannot represent when encoding.
//   kStop:    the step reports the Error (code point and offset).
//   kReplace: the charset's replacement, "?". A charset that has no "?"
//             (x-zapf-dingbats, for one) drops the character instead and
//             counts it in skipped().
//   kSkip:    the character is dropped and counted in skipped().
//   kHtml:    "&#N;", N decimal (a supplementary character is one escape).
//   kEscapeU: "\uXXXX", hex; a supplementary character is two escapes, one per
//             UTF-16 unit (as Java and JSON write it).
// The escapes are written through the charset itself; a charset that lacks
// one of their characters drops the character and counts it in skipped().
// Replacements and escapes are counted in replaced().
enum class EncodeErrors { kStop, kReplace, kSkip, kHtml, kEscapeU };

class Decoder;
class Encoder;

// A charset found by one of its labels, by the alias file's rules (the names
// kelvo-conv and the converter manager accept).
//
// Decoding follows what people mean by a few labels: "UTF-16" (also
// "unicode", "ucs-2", "csunicode") and "UTF-32" (also "csUTF32"; decoding
// only) read a byte-order mark, drop it and take big-endian when there is
// none (RFC 2781); "ks_c_5601-1987" decodes as x-windows-949.
class KELVO_API Charset {
 public:
  static Expected<Charset> for_label(std::string_view label);

  const std::string& name() const { return name_; }  // the canonical name
  bool can_decode() const { return !decoder_.empty(); }
  bool can_encode() const { return encodes_; }
  // The charset whose decoder is used ("x-windows-949" for ks_c_5601-1987),
  // empty when there is none; for the byte-order-mark labels, the charset
  // itself.
  const std::string& decoder_name() const { return decoder_; }
  bool reads_byte_order_mark() const { return bom_ != 0; }

  // Worst-case output of decoding `bytes` bytes in one go, from the
  // converter's own bound (plus one unit for the replacement of a character
  // the end of the text cuts); SIZE_MAX when it does not fit.
  std::size_t max_utf16_length(std::size_t bytes) const;
  std::size_t max_utf8_length(std::size_t bytes) const;
  // Worst-case bytes of encoding `units` UTF-16 units under `errors`.
  std::size_t max_encoded_length(std::size_t units, EncodeErrors errors = EncodeErrors::kReplace) const;

  Expected<Decoder> new_decoder(DecodeErrors errors = DecodeErrors::kReplace) const;
  Expected<Encoder> new_encoder(EncodeErrors errors = EncodeErrors::kReplace) const;

  friend bool operator==(const Charset&, const Charset&) = default;

 private:
  Charset() = default;
  friend struct CharsetAccess;
  std::string name_;
  std::string decoder_;
  int bom_ = 0;  // 0 none, 2 UTF-16, 4 UTF-32
  bool encodes_ = false;
};

// How a streaming step ended.
enum class Status {
  kInputEmpty,  // all the input was read (and, with last, everything written)
  kOutputFull,  // the next character's output does not fit: call again with more room
  kError,       // the policy is kStop and `error` says what was met
};

struct Step {
  Status status = Status::kInputEmpty;
  std::size_t read = 0;     // input consumed, bytes or units
  std::size_t written = 0;  // output written
  std::optional<Error> error;  // with Status::kError
};

// A streaming decoder. It owns its converter; movable, not copyable (a
// moved-from Decoder may only be assigned to or destroyed). One thread at a
// time; Decoders on different threads are independent.
//
// Input is always drained unless the output fills: a character cut by the
// end of the input is kept for the next call, which is given only new bytes.
// A character's output is never split: the step stops before a character
// that does not fit, so every piece written is whole text. A destination of
// 2 UTF-16 units (4 UTF-8 bytes) always makes progress. A kOutputFull step
// may have read input whose output comes with the next call: call again,
// with the rest of the input (which may be empty), until kInputEmpty. Pass
// last = true with the final input (it may be empty); reset() before
// another text.
class KELVO_API Decoder {
 public:
  static Expected<Decoder> for_label(std::string_view label, DecodeErrors errors = DecodeErrors::kReplace);

  Decoder(Decoder&&) noexcept;
  Decoder& operator=(Decoder&&) noexcept;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder();

  Step decode_to_utf16(std::string_view input, std::span<char16_t> output, bool last);
  Step decode_to_utf8(std::string_view input, std::span<char> output, bool last);
  // Room that certainly holds the output of the next `bytes` bytes, with
  // what this decoder already holds; SIZE_MAX when it does not fit.
  std::size_t max_utf16_length(std::size_t bytes) const;
  std::size_t max_utf8_length(std::size_t bytes) const;

  // Back to the start of a new text; the counts start again.
  void reset();
  const Charset& charset() const;
  std::size_t replaced() const;

  struct Impl;

 private:
  explicit Decoder(std::unique_ptr<Impl> impl);
  friend struct CharsetAccess;
  std::unique_ptr<Impl> impl_;
};

// A streaming encoder from UTF-16. It owns its converter; movable, not
// copyable (a moved-from Encoder may only be assigned to or destroyed); one
// thread at a time. Input is drained unless the output fills; a
// character's bytes (with the escape or replacement that stands for it) are
// never split across steps, and max_encoded_length(2) bytes of room always
// make progress. A surrogate pair cut by the end of the input is kept for
// the next call; a lone surrogate is a character no charset has and goes to
// the policy. With last = true the charset's closing sequence (a stateful
// charset's return to ASCII) is written after the text, whole.
class KELVO_API Encoder {
 public:
  static Expected<Encoder> for_label(std::string_view label, EncodeErrors errors = EncodeErrors::kReplace);

  Encoder(Encoder&&) noexcept;
  Encoder& operator=(Encoder&&) noexcept;
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder();

  Step encode_from_utf16(std::u16string_view input, std::span<char> output, bool last);
  // Room that certainly holds the bytes of the next `units` units and the
  // closing sequence; SIZE_MAX when it does not fit.
  std::size_t max_encoded_length(std::size_t units) const;

  void reset();
  const Charset& charset() const;
  std::size_t replaced() const;  // replacements and escapes written
  std::size_t skipped() const;   // characters dropped

  struct Impl;

 private:
  explicit Encoder(std::unique_ptr<Impl> impl);
  friend struct CharsetAccess;
  std::unique_ptr<Impl> impl_;
};

// One-shot conversion results.
template <class Text>
struct Converted {
  Text text;
  std::size_t replaced = 0;  // U+FFFD, "?" or escapes written for errors
  std::size_t skipped = 0;   // characters dropped (encoding)
};

KELVO_API Expected<Converted<std::u16string>> decode_to_utf16(const Charset& charset, std::string_view bytes,
                                                              DecodeErrors errors = DecodeErrors::kReplace);
KELVO_API Expected<Converted<std::string>> decode_to_utf8(const Charset& charset, std::string_view bytes,
                                                          DecodeErrors errors = DecodeErrors::kReplace);
KELVO_API Expected<Converted<std::string>> encode(const Charset& charset, std::u16string_view text,
                                                  EncodeErrors errors = EncodeErrors::kReplace);
// From UTF-8 text; malformed UTF-8 is an Error of kind kMalformed under
// kStop and U+FFFD (then encoded under the policy) otherwise. Offsets are
// bytes of the UTF-8 text.
KELVO_API Expected<Converted<std::string>> encode_utf8(const Charset& charset, std::string_view utf8,
                                                       EncodeErrors errors = EncodeErrors::kReplace);

}  // namespace kelvo
