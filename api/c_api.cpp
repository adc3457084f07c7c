// The C API over the C++ one: handles that own a Charset, Decoder or
// Encoder, statuses for Error kinds, and no exception past the boundary.
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "kelvo/kelvo.h"
#include "kelvo/kelvo.hpp"

// The handle owns the Charset by value. kelvo_charset_open makes it with new and
// kelvo_charset_close deletes it, so a handle must be closed once and not used afterwards.
struct kelvo_charset {
  kelvo::Charset charset;
};

struct kelvo_decoder {
  kelvo::Decoder decoder;
  // The error of the last conversion, kept for kelvo_decoder_error. Decode clears it once the
  // arguments are accepted, so a call refused with KELVO_INVALID_ARGUMENT leaves the earlier error
  // in place.
  std::optional<kelvo::Error> error;
};

struct kelvo_encoder {
  kelvo::Encoder encoder;
  // Kept for kelvo_encoder_error under the same rules as the decoder's: cleared when a conversion
  // starts or the encoder is reset, and left alone by a call whose arguments are refused.
  std::optional<kelvo::Error> error;
};

namespace {

// The switch has no default, so a compiler can warn when a new ErrorKind is not handled; until it
// is, that kind comes out as KELVO_INTERNAL.
kelvo_status StatusOf(kelvo::ErrorKind kind) {
  switch (kind) {
    case kelvo::ErrorKind::kUnknownLabel: return KELVO_UNKNOWN_LABEL;
    case kelvo::ErrorKind::kNoDecoder: return KELVO_NO_DECODER;
    case kelvo::ErrorKind::kNoEncoder: return KELVO_NO_ENCODER;
    case kelvo::ErrorKind::kMalformed: return KELVO_MALFORMED;
    case kelvo::ErrorKind::kIncomplete: return KELVO_INCOMPLETE;
    case kelvo::ErrorKind::kUnmappable: return KELVO_UNMAPPABLE;
    case kelvo::ErrorKind::kStartup: return KELVO_STARTUP;
    case kelvo::ErrorKind::kInternal: break;
  }
  return KELVO_INTERNAL;
}

// A full output is a status of its own and not an error: the caller makes room and goes on. A step
// that reports kError without an Error still gets a failing status, KELVO_INTERNAL.
kelvo_status StatusOf(const kelvo::Step& step) {
  switch (step.status) {
    case kelvo::Status::kInputEmpty: return KELVO_OK;
    case kelvo::Status::kOutputFull: return KELVO_OUTPUT_FULL;
    case kelvo::Status::kError: break;
  }
  return step.error ? StatusOf(step.error->kind) : KELVO_INTERNAL;
}

void Fill(const std::optional<kelvo::Error>& from, kelvo_error* to) {
  // Clearing the whole struct first means that fields an error does not set, and the tail of
  // `bytes` past bytes_length, read as zero and not as what the caller had there.
  std::memset(to, 0, sizeof *to);
  to->status = KELVO_OK;
  if (!from) return;
  to->status = StatusOf(from->kind);
  to->offset = from->offset;
  // `bytes` is a fixed array in the C struct, so a longer sequence is cut to its size;
  // bytes_length is the number copied, not the length of the original sequence.
  to->bytes_length = std::min(from->bytes.size(), sizeof to->bytes);
  std::memcpy(to->bytes, from->bytes.data(), to->bytes_length);
  to->code_point = static_cast<uint32_t>(from->code_point);
}

// Runs `body`, turning an escaping exception into a status.
template <class Body>
kelvo_status Guard(Body body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    // This handler has to stand before the catch-all, or running out of memory would be reported
    // as KELVO_INTERNAL.
    return KELVO_NO_MEMORY;
  } catch (...) {
    return KELVO_INTERNAL;
  }
}

// A C caller may pass any int as a policy; read as the enum, a value
// outside its enumerators would be undefined behaviour in C++, so the
// bytes are read as an int.
template <class Enum>
int RawValue(const Enum& e) {
  // The copy below takes sizeof(int) bytes from the enum, so an enum of another size would be read
  // past its end or only in part.
  static_assert(sizeof(Enum) == sizeof(int));
  int v;
  std::memcpy(&v, &e, sizeof v);
  return v;
}

bool ValidDecodeErrors(const kelvo_decode_errors& e) {
  const int v = RawValue(e);
  return v == KELVO_DECODE_STOP || v == KELVO_DECODE_REPLACE;
}
bool ValidEncodeErrors(const kelvo_encode_errors& e) {
  const int v = RawValue(e);
  // A range check: it relies on the policies lying between these two without gaps. A policy added
  // to the header must fall inside the range and get its own case in ToEncodeErrors, which
  // otherwise turns it into kReplace.
  return v >= KELVO_ENCODE_STOP && v <= KELVO_ENCODE_ESCAPE_U;
}

kelvo::EncodeErrors ToEncodeErrors(kelvo_encode_errors e) {
  switch (e) {
    case KELVO_ENCODE_STOP: return kelvo::EncodeErrors::kStop;
    case KELVO_ENCODE_SKIP: return kelvo::EncodeErrors::kSkip;
    case KELVO_ENCODE_HTML: return kelvo::EncodeErrors::kHtml;
    case KELVO_ENCODE_ESCAPE_U: return kelvo::EncodeErrors::kEscapeU;
    case KELVO_ENCODE_REPLACE: break;
  }
  return kelvo::EncodeErrors::kReplace;
}

// Runs before the arguments are checked, so it must bear null pointers. A refused call thus still
// leaves zero in whichever count the caller did supply.
void Zero(size_t* a, size_t* b) {
  if (a) *a = 0;
  if (b) *b = 0;
}

}  // namespace

extern "C" {

const char* kelvo_status_message(kelvo_status status) {
  // Switching on the raw int lets a C caller pass a number that is no status; it gets the same
  // text as KELVO_INTERNAL.
  switch (RawValue(status)) {
    case KELVO_OK: return "done";
    case KELVO_OUTPUT_FULL: return "the output is full";
    case KELVO_UNKNOWN_LABEL: return "unknown charset";
    case KELVO_NO_DECODER: return "the charset can only be encoded";
    case KELVO_NO_ENCODER: return "the charset can only be decoded";
    case KELVO_MALFORMED: return "malformed input";
    case KELVO_INCOMPLETE: return "incomplete character at the end of the input";
    case KELVO_UNMAPPABLE: return "a character the charset cannot represent";
    case KELVO_STARTUP: return "the converters could not be started";
    case KELVO_NO_MEMORY: return "out of memory";
    case KELVO_INVALID_ARGUMENT: return "invalid argument";
    case KELVO_INTERNAL: break;
  }
  return "converter failure";
}

// ---------------------------------------------------------------- charsets

kelvo_status kelvo_charset_open(const char* label, kelvo_charset** charset) {
  if (!charset) return KELVO_INVALID_ARGUMENT;
  *charset = nullptr;
  // Checked after the handle is set to null, so that a failed open leaves null behind, which
  // kelvo_charset_close accepts.
  if (!label) return KELVO_INVALID_ARGUMENT;
  // The allocation is inside the guard as well: if new throws, the assignment has not happened,
  // *charset is still null and the status is KELVO_NO_MEMORY.
  return Guard([&] {
    kelvo::Expected<kelvo::Charset> c = kelvo::Charset::for_label(label);
    if (!c) return StatusOf(c.error().kind);
    *charset = new kelvo_charset{*std::move(c)};
    return KELVO_OK;
  });
}

void kelvo_charset_close(kelvo_charset* charset) { delete charset; }

const char* kelvo_charset_name(const kelvo_charset* charset) { return charset ? charset->charset.name().c_str() : ""; }
int kelvo_charset_can_decode(const kelvo_charset* charset) { return charset && charset->charset.can_decode(); }
int kelvo_charset_can_encode(const kelvo_charset* charset) { return charset && charset->charset.can_encode(); }

size_t kelvo_charset_max_utf16_length(const kelvo_charset* charset, size_t bytes) {
  if (!charset) return 0;
  try {
    return charset->charset.max_utf16_length(bytes);
  } catch (...) {
    // The return type has no place for a status, so a failure becomes the largest size, which
    // cannot be mistaken for a small buffer that would do. A null handle gives 0 instead.
    return SIZE_MAX;
  }
}

size_t kelvo_charset_max_utf8_length(const kelvo_charset* charset, size_t bytes) {
  if (!charset) return 0;
  try {
    return charset->charset.max_utf8_length(bytes);
  } catch (...) {
    return SIZE_MAX;
  }
}

size_t kelvo_charset_max_encoded_length(const kelvo_charset* charset, size_t units, kelvo_encode_errors errors) {
  // An unknown policy is refused here with 0, because ToEncodeErrors would answer for it with the
  // bound of kReplace.
  if (!charset || !ValidEncodeErrors(errors)) return 0;
  try {
    return charset->charset.max_encoded_length(units, ToEncodeErrors(errors));
  } catch (...) {
    return SIZE_MAX;
  }
}

// ---------------------------------------------------------------- decoders

kelvo_status kelvo_decoder_open(const char* label, kelvo_decode_errors errors, kelvo_decoder** decoder) {
  if (!decoder) return KELVO_INVALID_ARGUMENT;
  *decoder = nullptr;
  // The policy must be checked first: the choice below takes whatever is not KELVO_DECODE_STOP as
  // kReplace.
  if (!label || !ValidDecodeErrors(errors)) return KELVO_INVALID_ARGUMENT;
  return Guard([&] {
    kelvo::Expected<kelvo::Decoder> d = kelvo::Decoder::for_label(
        label, errors == KELVO_DECODE_STOP ? kelvo::DecodeErrors::kStop : kelvo::DecodeErrors::kReplace);
    if (!d) return StatusOf(d.error().kind);
    *decoder = new kelvo_decoder{*std::move(d), std::nullopt};
    return KELVO_OK;
  });
}

void kelvo_decoder_close(kelvo_decoder* decoder) { delete decoder; }

}  // extern "C"

namespace {

// The shared body of the two decode functions. `Unit` is the output's element type, so output_size
// and *written count UTF-16 units in one and bytes in the other, while *read counts input bytes in
// both. `call` picks the Decoder method.
template <class Unit, class Call>
kelvo_status Decode(kelvo_decoder* decoder, const char* input, size_t input_length, size_t* read, Unit* output,
                    size_t output_size, size_t* written, Call call) {
  Zero(read, written);
  // Null buffers are accepted when their length is 0, so a caller can end a stream with no input
  // at hand.
  if (!decoder || !read || !written || (!input && input_length) || (!output && output_size))
    return KELVO_INVALID_ARGUMENT;
  decoder->error.reset();
  return Guard([&] {
    // The counts are stored whatever the step's status is, so after an error or a full output the
    // caller knows how far the input was read and how much output stands. If the call throws, they
    // keep the zeros set above.
    kelvo::Step s = call(std::string_view(input ? input : "", input_length), output, output_size);
    *read = s.read;
    *written = s.written;
    // StatusOf(s) still reads the kind after this move. That works because a moved-from optional
    // stays engaged; moving an Error must therefore leave its `kind` readable.
    decoder->error = std::move(s.error);
    return StatusOf(s);
  });
}

}  // namespace

extern "C" {

kelvo_status kelvo_decoder_decode_utf16(kelvo_decoder* decoder, const char* input, size_t input_length, size_t* read,
                                        uint16_t* output, size_t output_size, size_t* written, int last) {
  return Decode(decoder, input, input_length, read, output, output_size, written,
                [&](std::string_view in, uint16_t* out, size_t size) {
                  // The output is written in place through the cast below, without a copy, so both
                  // types must have the same size.
                  static_assert(sizeof(uint16_t) == sizeof(char16_t));
                  return decoder->decoder.decode_to_utf16(
                      in, std::span<char16_t>(reinterpret_cast<char16_t*>(out), size), last != 0);
                });
}

kelvo_status kelvo_decoder_decode_utf8(kelvo_decoder* decoder, const char* input, size_t input_length, size_t* read,
                                       char* output, size_t output_size, size_t* written, int last) {
  return Decode(decoder, input, input_length, read, output, output_size, written,
                [&](std::string_view in, char* out, size_t size) {
                  return decoder->decoder.decode_to_utf8(in, std::span<char>(out, size), last != 0);
                });
}

size_t kelvo_decoder_max_utf16_length(const kelvo_decoder* decoder, size_t bytes) {
  return decoder ? decoder->decoder.max_utf16_length(bytes) : 0;
}
size_t kelvo_decoder_max_utf8_length(const kelvo_decoder* decoder, size_t bytes) {
  return decoder ? decoder->decoder.max_utf8_length(bytes) : 0;
}

void kelvo_decoder_error(const kelvo_decoder* decoder, kelvo_error* error) {
  if (!error) return;
  // A null decoder is treated as one without an error, so the caller gets a zeroed struct with
  // KELVO_OK.
  Fill(decoder ? decoder->error : std::nullopt, error);
}

size_t kelvo_decoder_replaced(const kelvo_decoder* decoder) { return decoder ? decoder->decoder.replaced() : 0; }

void kelvo_decoder_reset(kelvo_decoder* decoder) {
  if (!decoder) return;
  decoder->decoder.reset();
  // The stored copy is separate from the decoder's own state and has to be cleared too, or
  // kelvo_decoder_error would go on reporting an error from the text before the reset.
  decoder->error.reset();
}

const char* kelvo_decoder_charset_name(const kelvo_decoder* decoder) {
  return decoder ? decoder->decoder.charset().name().c_str() : "";
}

// ---------------------------------------------------------------- encoders

kelvo_status kelvo_encoder_open(const char* label, kelvo_encode_errors errors, kelvo_encoder** encoder) {
  if (!encoder) return KELVO_INVALID_ARGUMENT;
  *encoder = nullptr;
  // ToEncodeErrors has no way to refuse a value, so a bad policy has to be caught before it is
  // called.
  if (!label || !ValidEncodeErrors(errors)) return KELVO_INVALID_ARGUMENT;
  return Guard([&] {
    kelvo::Expected<kelvo::Encoder> e = kelvo::Encoder::for_label(label, ToEncodeErrors(errors));
    if (!e) return StatusOf(e.error().kind);
    *encoder = new kelvo_encoder{*std::move(e), std::nullopt};
    return KELVO_OK;
  });
}

void kelvo_encoder_close(kelvo_encoder* encoder) { delete encoder; }

kelvo_status kelvo_encoder_encode_utf16(kelvo_encoder* encoder, const uint16_t* input, size_t input_length,
                                        size_t* read, char* output, size_t output_size, size_t* written, int last) {
  Zero(read, written);
  if (!encoder || !read || !written || (!input && input_length) || (!output && output_size))
    return KELVO_INVALID_ARGUMENT;
  encoder->error.reset();
  return Guard([&] {
    // Gives a null input, which the check above lets through only with length 0, a valid address
    // for the view; the unit itself is not part of the view.
    static const char16_t kNone[1] = {0};
    std::u16string_view in(input ? reinterpret_cast<const char16_t*>(input) : kNone, input_length);
    kelvo::Step s = encoder->encoder.encode_from_utf16(in, std::span<char>(output, output_size), last != 0);
    *read = s.read;
    *written = s.written;
    encoder->error = std::move(s.error);
    return StatusOf(s);
  });
}

kelvo_status kelvo_encoder_finish(kelvo_encoder* encoder, char* output, size_t output_size, size_t* written) {
  size_t read = 0;
  // Finishing is an encode of no input with `last` set. `read` is a local because the encode
  // function refuses a null count; a null encoder or `written` is refused there too.
  return kelvo_encoder_encode_utf16(encoder, nullptr, 0, &read, output, output_size, written, 1);
}

size_t kelvo_encoder_max_encoded_length(const kelvo_encoder* encoder, size_t units) {
  return encoder ? encoder->encoder.max_encoded_length(units) : 0;
}

void kelvo_encoder_error(const kelvo_encoder* encoder, kelvo_error* error) {
  if (!error) return;
  Fill(encoder ? encoder->error : std::nullopt, error);
}

size_t kelvo_encoder_replaced(const kelvo_encoder* encoder) { return encoder ? encoder->encoder.replaced() : 0; }
size_t kelvo_encoder_skipped(const kelvo_encoder* encoder) { return encoder ? encoder->encoder.skipped() : 0; }

void kelvo_encoder_reset(kelvo_encoder* encoder) {
  // As with close, a null handle does nothing.
  if (!encoder) return;
  encoder->encoder.reset();
  encoder->error.reset();
}

const char* kelvo_encoder_charset_name(const kelvo_encoder* encoder) {
  return encoder ? encoder->encoder.charset().name().c_str() : "";
}

}  // extern "C"
