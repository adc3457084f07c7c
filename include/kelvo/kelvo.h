/* kelvo's C API: charsets by label, streaming conversion between the bytes
 * of a charset and UTF-16 or UTF-8 text with error policies, and a trio of
 * functions with iconv(3)'s protocol.
 *
 *   kelvo_decoder* d;
 *   if (kelvo_decoder_open("latin1", KELVO_DECODE_REPLACE, &d) != KELVO_OK) ...
 *   kelvo_decoder_decode_utf8(d, in, in_length, &read, out, out_size, &written, 1);
 *   kelvo_decoder_close(d);
 *
 * C99; every handle is opaque and owned by the caller until its close call.
 * A handle may be used from one thread at a time; different handles from
 * any threads. The converters behind the API start once, on first use.
 * No function lets an exception or a signal out: failures are statuses, and
 * running out of memory is KELVO_NO_MEMORY (or ENOMEM for the iconv trio).
 */
#ifndef KELVO_KELVO_H
#define KELVO_KELVO_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define KELVO_C_API __attribute__((visibility("default")))
#else
#define KELVO_C_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------ statuses */

typedef enum kelvo_status {
  KELVO_OK = 0,               /* done: all the input was read (with last, everything written) */
  KELVO_OUTPUT_FULL = 1,      /* the next character's output does not fit: call again with more room */
  KELVO_UNKNOWN_LABEL = -1,   /* no charset has this label */
  KELVO_NO_DECODER = -2,      /* the charset can only be encoded */
  KELVO_NO_ENCODER = -3,      /* the charset can only be decoded */
  KELVO_MALFORMED = -4,       /* decoding: bytes the charset does not allow */
  KELVO_INCOMPLETE = -5,      /* decoding: the text ended inside a character */
  KELVO_UNMAPPABLE = -6,      /* encoding: a character the charset cannot represent */
  KELVO_STARTUP = -7,         /* the converters could not be started (data directory, module) */
  KELVO_NO_MEMORY = -8,       /* an allocation failed; the handle is as before the call */
  KELVO_INVALID_ARGUMENT = -9, /* a null handle or pointer where one is needed, or an unknown policy */
  KELVO_INTERNAL = -10        /* a converter failed in a way the above does not cover */
} kelvo_status;

/* A short English description of a status; never null, never to be freed. */
KELVO_C_API const char* kelvo_status_message(kelvo_status status);

/* What a failed conversion call met, and where. Offsets count from the start
 * of the text the decoder or encoder has been given since it was opened or
 * reset: bytes when decoding, UTF-16 units when encoding. */
typedef struct kelvo_error {
  kelvo_status status;      /* KELVO_OK when there is no error to report */
  uint64_t offset;          /* MALFORMED: the offending byte; INCOMPLETE: where the text ended;
                               UNMAPPABLE: the character's first unit */
  unsigned char bytes[4];   /* MALFORMED: the offending byte(s) */
  size_t bytes_length;
  uint32_t code_point;      /* UNMAPPABLE: the character (a whole supplementary one) */
} kelvo_error;

/* ------------------------------------------------------------ policies */

/* Malformed input when decoding.
 *   KELVO_DECODE_STOP:    the call returns KELVO_MALFORMED or KELVO_INCOMPLETE;
 *                         the offending byte is read, so a caller may go on.
 *   KELVO_DECODE_REPLACE: U+FFFD for each malformed byte (and one for a
 *                         character the end of the text cuts), counted.
 * Bytes that are well formed but have no character in the charset decode to
 * U+FFFD under either policy; they are not errors. */
typedef enum kelvo_decode_errors { KELVO_DECODE_STOP = 0, KELVO_DECODE_REPLACE = 1 } kelvo_decode_errors;

/* Characters the charset cannot represent when encoding.
 *   KELVO_ENCODE_STOP:     the call returns KELVO_UNMAPPABLE.
 *   KELVO_ENCODE_REPLACE:  the charset's replacement, "?"; a charset without
 *                          "?" drops the character and counts it as skipped.
 *   KELVO_ENCODE_SKIP:     the character is dropped and counted as skipped.
 *   KELVO_ENCODE_HTML:     "&#N;", N decimal (a supplementary character is one escape).
 *   KELVO_ENCODE_ESCAPE_U: "\uXXXX", hex; a supplementary character is two
 *                          escapes, one per UTF-16 unit.
 * Escapes are written through the charset; a charset lacking one of their
 * characters drops the character and counts it as skipped. */
typedef enum kelvo_encode_errors {
  KELVO_ENCODE_STOP = 0,
  KELVO_ENCODE_REPLACE = 1,
  KELVO_ENCODE_SKIP = 2,
  KELVO_ENCODE_HTML = 3,
  KELVO_ENCODE_ESCAPE_U = 4
} kelvo_encode_errors;

/* ------------------------------------------------------------ charsets */

typedef struct kelvo_charset kelvo_charset;

/* Finds the charset a label names (its canonical name or any alias, ASCII
 * case ignored), as kelvo-conv does. On KELVO_OK *charset is a new handle;
 * otherwise it is set to null (KELVO_UNKNOWN_LABEL, KELVO_STARTUP,
 * KELVO_NO_MEMORY, KELVO_INVALID_ARGUMENT). */
KELVO_C_API kelvo_status kelvo_charset_open(const char* label, kelvo_charset** charset);
/* Frees the handle; null is allowed. */
KELVO_C_API void kelvo_charset_close(kelvo_charset* charset);
/* The canonical name, valid until the handle is closed. */
KELVO_C_API const char* kelvo_charset_name(const kelvo_charset* charset);
/* 1 when the charset can be decoded (encoded), else 0. Decoding by the labels
 * "UTF-16", "unicode", "ucs-2", "csunicode" and "UTF-32" reads a byte-order
 * mark (big-endian without one); "ks_c_5601-1987" decodes as x-windows-949. */
KELVO_C_API int kelvo_charset_can_decode(const kelvo_charset* charset);
KELVO_C_API int kelvo_charset_can_encode(const kelvo_charset* charset);
/* Worst-case output of decoding `bytes` bytes in one go (UTF-16 units, or
 * UTF-8 bytes), and of encoding `units` UTF-16 units under `errors`; 0 when
 * the charset has no such direction, SIZE_MAX when the bound does not fit. */
KELVO_C_API size_t kelvo_charset_max_utf16_length(const kelvo_charset* charset, size_t bytes);
KELVO_C_API size_t kelvo_charset_max_utf8_length(const kelvo_charset* charset, size_t bytes);
KELVO_C_API size_t kelvo_charset_max_encoded_length(const kelvo_charset* charset, size_t units,
                                                    kelvo_encode_errors errors);

/* ------------------------------------------------------------ decoders */

typedef struct kelvo_decoder kelvo_decoder;

/* Opens a decoder for the charset a label names. On failure *decoder is
 * null and the status says why (KELVO_UNKNOWN_LABEL, KELVO_NO_DECODER, ...). */
KELVO_C_API kelvo_status kelvo_decoder_open(const char* label, kelvo_decode_errors errors, kelvo_decoder** decoder);
KELVO_C_API void kelvo_decoder_close(kelvo_decoder* decoder);

/* Decodes `input_length` bytes into at most `output_size` units (bytes for
 * the UTF-8 form). *read and *written say how much was consumed and
 * produced, whatever the status. Input is always drained unless the output
 * fills: a character cut by the end of the input is kept for the next call,
 * which is given only new bytes. A character's output is never split; a
 * destination of 2 units (4 UTF-8 bytes) always makes progress. Pass
 * last = 1 with the final input (it may be empty): a character left cut is
 * then KELVO_INCOMPLETE or a U+FFFD. Statuses: KELVO_OK, KELVO_OUTPUT_FULL,
 * KELVO_MALFORMED, KELVO_INCOMPLETE (details from kelvo_decoder_error),
 * KELVO_NO_MEMORY, KELVO_INVALID_ARGUMENT, KELVO_INTERNAL. */
KELVO_C_API kelvo_status kelvo_decoder_decode_utf16(kelvo_decoder* decoder, const char* input, size_t input_length,
                                                    size_t* read, uint16_t* output, size_t output_size,
                                                    size_t* written, int last);
KELVO_C_API kelvo_status kelvo_decoder_decode_utf8(kelvo_decoder* decoder, const char* input, size_t input_length,
                                                   size_t* read, char* output, size_t output_size, size_t* written,
                                                   int last);
/* Room that certainly holds the output of the next `bytes` bytes with what
 * the decoder already holds; SIZE_MAX when it does not fit. */
KELVO_C_API size_t kelvo_decoder_max_utf16_length(const kelvo_decoder* decoder, size_t bytes);
KELVO_C_API size_t kelvo_decoder_max_utf8_length(const kelvo_decoder* decoder, size_t bytes);
/* The error of the last call that returned KELVO_MALFORMED or
 * KELVO_INCOMPLETE (status KELVO_OK in *error when the last call had none). */
KELVO_C_API void kelvo_decoder_error(const kelvo_decoder* decoder, kelvo_error* error);
/* U+FFFD written for malformed input since the open or the last reset. */
KELVO_C_API size_t kelvo_decoder_replaced(const kelvo_decoder* decoder);
/* Back to the start of a new text; held bytes and counts are dropped. */
KELVO_C_API void kelvo_decoder_reset(kelvo_decoder* decoder);
/* The canonical name of the decoder's charset, valid while the decoder is. */
KELVO_C_API const char* kelvo_decoder_charset_name(const kelvo_decoder* decoder);

/* ------------------------------------------------------------ encoders */

typedef struct kelvo_encoder kelvo_encoder;

KELVO_C_API kelvo_status kelvo_encoder_open(const char* label, kelvo_encode_errors errors, kelvo_encoder** encoder);
KELVO_C_API void kelvo_encoder_close(kelvo_encoder* encoder);

/* Encodes `input_length` UTF-16 units into at most `output_size` bytes, with
 * the same reporting as decoding. A character's bytes (with the escape or
 * replacement standing for it) are never split across calls; a surrogate
 * pair cut by the end of the input is kept for the next call. With last = 1
 * the charset's closing sequence (a stateful charset's return to ASCII) is
 * written after the text. Statuses: KELVO_OK, KELVO_OUTPUT_FULL,
 * KELVO_UNMAPPABLE (details from kelvo_encoder_error), KELVO_NO_MEMORY,
 * KELVO_INVALID_ARGUMENT, KELVO_INTERNAL. */
KELVO_C_API kelvo_status kelvo_encoder_encode_utf16(kelvo_encoder* encoder, const uint16_t* input,
                                                    size_t input_length, size_t* read, char* output,
                                                    size_t output_size, size_t* written, int last);
/* The closing sequence alone: the same as encoding no units with last = 1. */
KELVO_C_API kelvo_status kelvo_encoder_finish(kelvo_encoder* encoder, char* output, size_t output_size,
                                              size_t* written);
/* Room that certainly holds the bytes of the next `units` units and the
 * closing sequence; SIZE_MAX when it does not fit. */
KELVO_C_API size_t kelvo_encoder_max_encoded_length(const kelvo_encoder* encoder, size_t units);
KELVO_C_API void kelvo_encoder_error(const kelvo_encoder* encoder, kelvo_error* error);
/* Replacements and escapes written, and characters dropped, since the open
 * or the last reset. */
KELVO_C_API size_t kelvo_encoder_replaced(const kelvo_encoder* encoder);
KELVO_C_API size_t kelvo_encoder_skipped(const kelvo_encoder* encoder);
KELVO_C_API void kelvo_encoder_reset(kelvo_encoder* encoder);
KELVO_C_API const char* kelvo_encoder_charset_name(const kelvo_encoder* encoder);

/* ------------------------------------------------------------ iconv(3) */

/* The protocol of iconv_open(3), iconv(3) and iconv_close(3), so that a
 * program written against iconv can switch by renaming.
 *
 * kelvo_iconv_open(tocode, fromcode) converts from the charset `fromcode`
 * names to the one `tocode` names (any kelvo label). It returns
 * (kelvo_iconv_t)-1 with errno EINVAL when either is unknown or lacks the
 * direction needed, ENOMEM when memory runs out. `tocode` may end in
 * "//TRANSLIT", "//IGNORE" or both (also "//TRANSLIT,IGNORE"), ASCII case
 * ignored; a suffix on `fromcode` is accepted and has no effect.
 *   //TRANSLIT: a character the target cannot represent becomes the
 *     charset's replacement, "?" (no look-alike transliteration as glibc's
 *     locale tables give), and counts as an irreversible conversion; a
 *     target without "?" drops it.
 *   //IGNORE: unmappable characters and invalid input are skipped; when the
 *     call has converted all its input it returns (size_t)-1 with errno
 *     EILSEQ if anything was skipped in it (without //TRANSLIT), as glibc's
 *     iconv does.
 *
 * kelvo_iconv(cd, &in, &inleft, &out, &outleft) converts and advances the
 * pointers past what was converted. It returns the number of irreversible
 * conversions of the call, or (size_t)-1 with errno
 *   E2BIG:  the output is full; every character that fit was converted, and
 *           *inbuf is at the first character whose output did not fit;
 *   EILSEQ: *inbuf is at the start of an invalid sequence, or of a character
 *           the target cannot represent;
 *   EINVAL: the input ends inside a character; *inbuf is at its start.
 *   EBADF:  cd is not an open descriptor.
 * The input of a character is consumed only when all its output is written.
 * After E2BIG, EILSEQ or EINVAL the caller gives the input again from *inbuf
 * (at any address, with more bytes after it); a character it has already
 * read is then not read twice. A byte the decoder holds across calls is
 * forgotten if the next call's input does not start with it.
 * A shift or designation sequence is consumed with the character after it.
 * inbuf or *inbuf null: with outbuf (and *outbuf) given, writes the sequence
 * that returns the output to its initial state (ISO-2022-JP's ESC ( B),
 * E2BIG when it does not fit; with outbuf null, resets both sides to their
 * initial state. Both forms drop a character left cut at the input's end.
 *
 * kelvo_iconv_close(cd) frees the descriptor: 0, or -1 with errno EBADF. */
typedef struct kelvo_iconv_handle* kelvo_iconv_t;

KELVO_C_API kelvo_iconv_t kelvo_iconv_open(const char* tocode, const char* fromcode);
KELVO_C_API size_t kelvo_iconv(kelvo_iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf,
                               size_t* outbytesleft);
KELVO_C_API int kelvo_iconv_close(kelvo_iconv_t cd);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* KELVO_KELVO_H */
