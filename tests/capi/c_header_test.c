/* The C API from C: the header compiles as C99, and a decode, an encode and
 * an iconv conversion give the expected bytes through the shared library. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "kelvo/kelvo.h"

/* Exercises the C API in four steps run in order by main: charset lookup, decoding, encoding and
   iconv conversion, each with handles of its own. A failed check prints its text and adds to the
   count without stopping the run, so later steps still execute, and main turns the count into the
   exit status. */
static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

int main(void) {
  kelvo_charset* charset = NULL;
  check(kelvo_charset_open("latin1", &charset) == KELVO_OK, "latin1 is known");
  check(strcmp(kelvo_charset_name(charset), "ISO-8859-1") == 0, "latin1 is ISO-8859-1");
  check(kelvo_charset_can_decode(charset) && kelvo_charset_can_encode(charset), "ISO-8859-1 both ways");
  kelvo_charset_close(charset);
  /* charset still holds the closed handle's address here, so the NULL comparison shows that the
     failed open itself cleared it. */
  check(kelvo_charset_open("no-such-charset", &charset) == KELVO_UNKNOWN_LABEL && charset == NULL,
        "an unknown label is a status");

  {
    kelvo_decoder* d = NULL;
    char out[16];
    size_t read = 0, written = 0;
    check(kelvo_decoder_open("latin1", KELVO_DECODE_STOP, &d) == KELVO_OK, "decoder opens");
    check(kelvo_decoder_decode_utf8(d, "caf\xE9", 4, &read, out, sizeof out, &written, 1) == KELVO_OK,
          "decodes");
    /* E9 is one byte in Latin-1 and two in UTF-8, so 4 bytes read become 5 written. */
    check(read == 4 && written == 5 && memcmp(out, "caf\xC3\xA9", 5) == 0, "decodes to UTF-8");
    kelvo_decoder_close(d);
  }

  {
    kelvo_encoder* e = NULL;
    const uint16_t text[] = {'a', 0x3042, 'b'};
    char out[16];
    size_t read = 0, written = 0;
    kelvo_error error;
    check(kelvo_encoder_open("us-ascii", KELVO_ENCODE_STOP, &e) == KELVO_OK, "encoder opens");
    check(kelvo_encoder_encode_utf16(e, text, 3, &read, out, sizeof out, &written, 1) == KELVO_UNMAPPABLE,
          "U+3042 has no ASCII byte");
    kelvo_encoder_error(e, &error);
    /* The offset counts from 0: 'a' is 0, U+3042 is 1. */
    check(error.status == KELVO_UNMAPPABLE && error.code_point == 0x3042 && error.offset == 1,
          "the error names the character and its offset");
    kelvo_encoder_close(e);
  }

  {
    kelvo_iconv_t cd = kelvo_iconv_open("ISO-2022-JP", "UTF-8");
    char input[] = "a\xE3\x81\x82";
    char out[16];
    char* in = input;
    char* o = out;
    /* Leaves out the terminating NUL: 1 byte for "a", 3 for the kana. */
    size_t inleft = 4, outleft = sizeof out;
    check(cd != (kelvo_iconv_t)-1, "iconv opens");
    check(kelvo_iconv(cd, &in, &inleft, &o, &outleft) == 0 && inleft == 0, "iconv converts");
    check(kelvo_iconv(cd, NULL, NULL, &o, &outleft) == 0, "iconv returns to ASCII");
    /* The flush above continued at o, so the 9 bytes are 1 for "a", 3 for ESC $ B, 2 for the kana
       and 3 for the closing ESC ( B. */
    check((size_t)(o - out) == 9 && memcmp(out, "a\x1B$B$\"\x1B(B", 9) == 0, "ISO-2022-JP bytes");
    check(kelvo_iconv_close(cd) == 0, "iconv closes");
    errno = 0;
    check(kelvo_iconv_open("UTF-8", "no-such-charset") == (kelvo_iconv_t)-1 && errno == EINVAL,
          "an unknown charset is EINVAL");
  }

  if (failures == 0) printf("ok\n");
  return failures == 0 ? 0 : 1;
}
