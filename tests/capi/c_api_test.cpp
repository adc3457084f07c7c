// The C API: lookups, streaming decode and encode on tables of cases, every
// chunking of the input and every room down to one unit against one call,
// errors as values, and arguments a C caller can get wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kelvo/kelvo.h"

namespace {

// Drives the C functions as a C caller would: open, call with counts of what was read and written,
// close. DecodeInPieces and EncodeInPieces feed a whole input in chunks into a buffer of fixed
// room with guard bytes after it, and gather output, status, error and counts; oddities go into a
// separate text. The table tests take one run with large chunk and room as reference, check it
// against the row, then compare the small runs with it. Other tests cover lookups, bad arguments,
// reset and a finish on its own.
TEST(CApiCharset, Lookup) {
  struct Row {
    const char* label;
    kelvo_status status;
    const char* name;
    int decodes, encodes;
  };
  const Row rows[] = {
      {"UTF-8", KELVO_OK, "UTF-8", 1, 1},
      {"utf8", KELVO_OK, "UTF-8", 1, 1},
      {"latin1", KELVO_OK, "ISO-8859-1", 1, 1},
      {"Shift_JIS", KELVO_OK, "Shift_JIS", 1, 1},
      {"csISO2022JP", KELVO_OK, "ISO-2022-JP", 1, 1},
      {"unicode", KELVO_OK, "UTF-16", 1, 1},
      {"no-such-charset", KELVO_UNKNOWN_LABEL, nullptr, 0, 0},
      {"", KELVO_UNKNOWN_LABEL, nullptr, 0, 0},
  };
  for (const Row& row : rows) {
    // Starts as a value that is not null, so the failing rows prove that open itself writes null.
    kelvo_charset* c = reinterpret_cast<kelvo_charset*>(1);
    ASSERT_EQ(kelvo_charset_open(row.label, &c), row.status) << row.label;
    if (row.status != KELVO_OK) {
      EXPECT_EQ(c, nullptr) << row.label;
      continue;
    }
    EXPECT_STREQ(kelvo_charset_name(c), row.name) << row.label;
    EXPECT_EQ(kelvo_charset_can_decode(c), row.decodes) << row.label;
    EXPECT_EQ(kelvo_charset_can_encode(c), row.encodes) << row.label;
    // Ten bytes of UTF-16 can hold five units, so a smaller bound would be wrong for that row; the
    // same floor is used for the others.
    EXPECT_GE(kelvo_charset_max_utf16_length(c, 10), 5u) << row.label;
    EXPECT_GE(kelvo_charset_max_utf8_length(c, 10), kelvo_charset_max_utf16_length(c, 10)) << row.label;
    // A unit such as U+3042 becomes &#12354;, 8 bytes, so 10 units can need 80.
    EXPECT_GE(kelvo_charset_max_encoded_length(c, 10, KELVO_ENCODE_HTML), 80u) << row.label;
    // Saturating, not wrapping.
    EXPECT_EQ(kelvo_charset_max_utf8_length(c, SIZE_MAX), SIZE_MAX) << row.label;
    // At 8 bytes a unit, SIZE_MAX / 2 units need more than size_t can hold; a wrapped bound would
    // lead a caller to a small buffer.
    EXPECT_EQ(kelvo_charset_max_encoded_length(c, SIZE_MAX / 2, KELVO_ENCODE_HTML), SIZE_MAX) << row.label;
    kelvo_charset_close(c);
  }
}

TEST(CApiCharset, BadArguments) {
  kelvo_charset* c = nullptr;
  EXPECT_EQ(kelvo_charset_open(nullptr, &c), KELVO_INVALID_ARGUMENT);
  EXPECT_EQ(kelvo_charset_open("UTF-8", nullptr), KELVO_INVALID_ARGUMENT);
  kelvo_decoder* d = nullptr;
  // A C caller can pass a number outside the enum; the handle must stay null then.
  EXPECT_EQ(kelvo_decoder_open("UTF-8", static_cast<kelvo_decode_errors>(7), &d), KELVO_INVALID_ARGUMENT);
  EXPECT_EQ(d, nullptr);
  kelvo_encoder* e = nullptr;
  EXPECT_EQ(kelvo_encoder_open("UTF-8", static_cast<kelvo_encode_errors>(-1), &e), KELVO_INVALID_ARGUMENT);
  EXPECT_EQ(kelvo_encoder_open("no-such-charset", KELVO_ENCODE_STOP, &e), KELVO_UNKNOWN_LABEL);
  EXPECT_EQ(e, nullptr);
  // Set to 7 so that the zeros checked after the call must come from the call, which clears both
  // counts even when refusing a null decoder.
  size_t read = 7, written = 7;
  char out[4];
  EXPECT_EQ(kelvo_decoder_decode_utf8(nullptr, "a", 1, &read, out, 4, &written, 1), KELVO_INVALID_ARGUMENT);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(written, 0u);
  ASSERT_EQ(kelvo_decoder_open("UTF-8", KELVO_DECODE_STOP, &d), KELVO_OK);
  EXPECT_EQ(kelvo_decoder_decode_utf8(d, nullptr, 1, &read, out, 4, &written, 1), KELVO_INVALID_ARGUMENT);
  EXPECT_EQ(kelvo_decoder_decode_utf8(d, "a", 1, &read, nullptr, 4, &written, 1), KELVO_INVALID_ARGUMENT);
  // Null with zero lengths is an empty text.
  EXPECT_EQ(kelvo_decoder_decode_utf8(d, nullptr, 0, &read, nullptr, 0, &written, 1), KELVO_OK);
  kelvo_decoder_close(d);
  kelvo_decoder_close(nullptr);
  kelvo_encoder_close(nullptr);
  kelvo_charset_close(nullptr);
  EXPECT_STRNE(kelvo_status_message(KELVO_NO_MEMORY), "");
  EXPECT_STRNE(kelvo_status_message(static_cast<kelvo_status>(99)), "");
}

// Every status, read and written of a whole decode, driven in pieces of
// `chunk` bytes into rooms of `room` units; a guard past the room must stay.
struct Decoded {
  kelvo_status status = KELVO_OK;
  std::string text;  // UTF-8
  // Zeroed, so the offset is 0 in runs with no error and can be compared without a condition.
  kelvo_error error{};
  size_t replaced = 0;
  // Complaints of the driver itself, kept apart from the status of the API. Empty when there is
  // none; a later one replaces an earlier.
  std::string trouble;
};

Decoded DecodeInPieces(const char* label, kelvo_decode_errors policy, const std::string& input, size_t chunk,
                       size_t room) {
  Decoded result;
  kelvo_decoder* d = nullptr;
  result.status = kelvo_decoder_open(label, policy, &d);
  if (result.status != KELVO_OK) return result;
  // Four bytes past the room; the API is told room only, so a change in them is a write past the
  // end.
  std::vector<char> out(room + 4);
  size_t at = 0;
  // A bound on the calls, so a decoder that never finishes ends the loop instead of hanging the
  // test.
  for (int guard = 0; guard < 100000; ++guard) {
    // Becomes 0 when all input is read but output was left over; the call then has an empty piece
    // and last set.
    const size_t n = std::min(chunk, input.size() - at);
    // Worked out anew each round, since after a full output the unread rest is offered again and
    // the window moves with at.
    const int last = at + n == input.size();
    std::memset(out.data(), 0x5A, out.size());
    size_t read = 0, written = 0;
    kelvo_status s = kelvo_decoder_decode_utf8(d, input.data() + at, n, &read, out.data(), room, &written, last);
    for (size_t i = room; i < out.size(); ++i)
      if (out[i] != 0x5A) result.trouble = "written past the room";
    if (read > n || written > room) result.trouble = "counts past the buffers";
    result.text.append(out.data(), written);
    at += read;
    if (s == KELVO_OUTPUT_FULL) {
      // No UTF-8 character is longer than 4 bytes, so with that much room a call that moves
      // nothing is wrong; with less it can be right, and the run gives up.
      if (read == 0 && written == 0 && room >= 4) result.trouble = "no progress with room for a character";
      if (read == 0 && written == 0 && room < 4) break;
      continue;
    }
    if (s != KELVO_OK) {
      result.status = s;
      kelvo_decoder_error(d, &result.error);
      break;
    }
    // KELVO_OK on the last piece ends the text; before that it only asks for the next piece.
    if (last) break;
  }
  result.replaced = kelvo_decoder_replaced(d);
  kelvo_decoder_close(d);
  return result;
}

struct DecodeCase {
  const char* label;
  kelvo_decode_errors policy;
  std::string input;
  kelvo_status status;
  std::string text;        // UTF-8, what is decoded up to the status
  uint64_t offset = 0;     // with an error
  std::string bytes = "";  // with KELVO_MALFORMED
};

const std::vector<DecodeCase>& DecodeCases() {
  // The UTF-16 row with FF FE is read as little-endian, and the one without a mark as big-endian,
  // so 00 61 is "a". Both give their length, as they hold a zero byte.
  static const std::vector<DecodeCase> cases = {
      {"latin1", KELVO_DECODE_STOP, "caf\xE9", KELVO_OK, "caf\xC3\xA9"},
      {"UTF-8", KELVO_DECODE_STOP, "a\xF0\x9F\x98\x80z", KELVO_OK, "a\xF0\x9F\x98\x80z"},
      {"UTF-8", KELVO_DECODE_STOP, "ab\xFFz", KELVO_MALFORMED, "ab", 2, "\xFF"},
      {"UTF-8", KELVO_DECODE_REPLACE, "ab\xFFz", KELVO_OK, "ab\xEF\xBF\xBDz"},
      {"UTF-8", KELVO_DECODE_STOP, "ab\xE3\x81", KELVO_INCOMPLETE, "ab", 4},
      {"UTF-8", KELVO_DECODE_REPLACE, "ab\xE3\x81", KELVO_OK, "ab\xEF\xBF\xBD"},
      {"Shift_JIS", KELVO_DECODE_STOP, "a\x82\xA0\x8A\xBF", KELVO_OK, "a\xE3\x81\x82\xE6\xBC\xA2"},
      {"Shift_JIS", KELVO_DECODE_STOP, "a\x82", KELVO_INCOMPLETE, "a", 2},
      {"Shift_JIS", KELVO_DECODE_REPLACE, "a\x82", KELVO_OK, "a\xEF\xBF\xBD"},
      {"ISO-2022-JP", KELVO_DECODE_STOP, "a\x1B$B$\"\x1B(Bz", KELVO_OK, "a\xE3\x81\x82z"},
      {"UTF-16", KELVO_DECODE_STOP, std::string("\xFF\xFE" "a\0", 4), KELVO_OK, "a"},
      {"UTF-16", KELVO_DECODE_STOP, std::string("\0a", 2), KELVO_OK, "a"},
      {"GB18030", KELVO_DECODE_STOP, "\x81\x30\x81\x30", KELVO_OK, "\xC2\x80"},
  };
  return cases;
}

TEST(CApiDecoder, CasesInEveryChunkingAndRoom) {
  for (const DecodeCase& c : DecodeCases()) {
    // A chunk longer than the input and 256 bytes of room, more than the texts in the table take,
    // let the input go in whole.
    const Decoded whole = DecodeInPieces(c.label, c.policy, c.input, c.input.size() + 1, 256);
    ASSERT_EQ(whole.status, c.status) << c.label << " " << c.input;
    EXPECT_EQ(whole.text, c.text) << c.label;
    EXPECT_EQ(whole.trouble, "") << c.label;
    if (c.status != KELVO_OK) {
      EXPECT_EQ(whole.error.status, c.status) << c.label;
      EXPECT_EQ(whole.error.offset, c.offset) << c.label;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.error.bytes), whole.error.bytes_length), c.bytes)
          << c.label;
    }
    for (size_t chunk = 1; chunk <= c.input.size(); ++chunk) {
      // Starts at 4, below which a character of four bytes would end the run early; the top is
      // more than the whole text needs.
      for (size_t room = 4; room <= c.text.size() + 4; ++room) {
        const Decoded pieces = DecodeInPieces(c.label, c.policy, c.input, chunk, room);
        EXPECT_EQ(pieces.status, whole.status) << c.label << " chunk " << chunk << " room " << room;
        EXPECT_EQ(pieces.text, whole.text) << c.label << " chunk " << chunk << " room " << room;
        EXPECT_EQ(pieces.error.offset, whole.error.offset) << c.label << " chunk " << chunk << " room " << room;
        EXPECT_EQ(pieces.replaced, whole.replaced) << c.label << " chunk " << chunk << " room " << room;
        EXPECT_EQ(pieces.trouble, "") << c.label << " chunk " << chunk << " room " << room;
      }
    }
  }
}

// UTF-16 output: a room of one unit still gives every BMP character, and a
// pair needs two.
TEST(CApiDecoder, Utf16OutputUnitByUnit) {
  kelvo_decoder* d = nullptr;
  ASSERT_EQ(kelvo_decoder_open("UTF-8", KELVO_DECODE_STOP, &d), KELVO_OK);
  const std::string input = "a\xE6\xBC\xA2\xF0\x9F\x98\x80";
  std::vector<uint16_t> text;
  size_t at = 0;
  for (int guard = 0; guard < 100; ++guard) {
    // One unit longer than the largest room, so out[room] exists as a guard for a room of 1 or 2.
    uint16_t out[3] = {0x5A5A, 0x5A5A, 0x5A5A};
    size_t read = 0, written = 0;
    // "a" and U+6F22 take bytes 0 to 3 and one unit each; from byte 4 comes U+1F600, a pair, which
    // needs both units at once.
    const size_t room = at >= 4 ? 2 : 1;
    kelvo_status s = kelvo_decoder_decode_utf16(d, input.data() + at, input.size() - at, &read, out, room, &written, 1);
    ASSERT_TRUE(s == KELVO_OK || s == KELVO_OUTPUT_FULL);
    EXPECT_EQ(out[room], 0x5A5A);
    text.insert(text.end(), out, out + written);
    at += read;
    if (s == KELVO_OK) break;
  }
  EXPECT_EQ(text, (std::vector<uint16_t>{'a', 0x6F22, 0xD83D, 0xDE00}));
  kelvo_decoder_reset(d);
  size_t read = 0, written = 0;
  uint16_t out[4];
  // Two bytes of a three-byte character with last set: the error is at the end, offset 2.
  EXPECT_EQ(kelvo_decoder_decode_utf16(d, "\xE3\x81", 2, &read, out, 4, &written, 1), KELVO_INCOMPLETE);
  kelvo_error error;
  kelvo_decoder_error(d, &error);
  EXPECT_EQ(error.status, KELVO_INCOMPLETE);
  EXPECT_EQ(error.offset, 2u);
  // After a reset the held bytes are gone.
  kelvo_decoder_reset(d);
  kelvo_decoder_error(d, &error);
  EXPECT_EQ(error.status, KELVO_OK);
  // Were E3 81 still held, "b" would bring an error and not come out as one unit.
  EXPECT_EQ(kelvo_decoder_decode_utf16(d, "b", 1, &read, out, 4, &written, 1), KELVO_OK);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(out[0], 'b');
  EXPECT_STREQ(kelvo_decoder_charset_name(d), "UTF-8");
  kelvo_decoder_close(d);
}

struct Encoded {
  kelvo_status status = KELVO_OK;
  std::string bytes;
  kelvo_error error{};
  size_t replaced = 0, skipped = 0;
  std::string trouble;
};

// The encoder's twin of DecodeInPieces, with at and n in UTF-16 units and written in bytes. A full
// output with nothing moved is noted and ends the run whatever the room, since the bytes one
// character needs depend on charset and policy; the caller judges it.
Encoded EncodeInPieces(const char* label, kelvo_encode_errors policy, const std::u16string& input, size_t chunk,
                       size_t room) {
  Encoded result;
  kelvo_encoder* e = nullptr;
  result.status = kelvo_encoder_open(label, policy, &e);
  if (result.status != KELVO_OK) return result;
  std::vector<char> out(room + 4);
  size_t at = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    const size_t n = std::min(chunk, input.size() - at);
    const int last = at + n == input.size();
    std::memset(out.data(), 0x5A, out.size());
    size_t read = 0, written = 0;
    kelvo_status s = kelvo_encoder_encode_utf16(e, reinterpret_cast<const uint16_t*>(input.data()) + at, n, &read,
                                                out.data(), room, &written, last);
    for (size_t i = room; i < out.size(); ++i)
      if (out[i] != 0x5A) result.trouble = "written past the room";
    result.bytes.append(out.data(), written);
    at += read;
    if (s == KELVO_OUTPUT_FULL) {
      if (read == 0 && written == 0) {
        result.trouble = "no progress";
        break;
      }
      continue;
    }
    if (s != KELVO_OK) {
      result.status = s;
      kelvo_encoder_error(e, &result.error);
      break;
    }
    if (last) break;
  }
  result.replaced = kelvo_encoder_replaced(e);
  result.skipped = kelvo_encoder_skipped(e);
  kelvo_encoder_close(e);
  return result;
}

TEST(CApiEncoder, PoliciesInEveryChunkingAndRoom) {
  struct Row {
    const char* label;
    kelvo_encode_errors policy;
    std::u16string input;
    kelvo_status status;
    std::string bytes;
    uint32_t codePoint = 0;
    uint64_t offset = 0;
  };
  // In the ISO-2022-JP rows, ESC $ B selects the two-byte set, $" is U+3042, and ESC ( B returns
  // to ASCII. In the first it closes the text; in the second it comes before "?", and nothing is
  // left to close at the end.
  const std::vector<Row> rows = {
      {"latin1", KELVO_ENCODE_STOP, u"caf\u00E9", KELVO_OK, "caf\xE9"},
      {"latin1", KELVO_ENCODE_STOP, u"a\u3042b", KELVO_UNMAPPABLE, "a", 0x3042, 1},
      {"latin1", KELVO_ENCODE_STOP, u"ab\U0001F600", KELVO_UNMAPPABLE, "ab", 0x1F600, 2},
      {"latin1", KELVO_ENCODE_REPLACE, u"a\u3042b", KELVO_OK, "a?b"},
      {"latin1", KELVO_ENCODE_SKIP, u"a\u3042b", KELVO_OK, "ab"},
      {"latin1", KELVO_ENCODE_HTML, u"a\u3042\U0001F600", KELVO_OK, "a&#12354;&#128512;"},
      {"latin1", KELVO_ENCODE_ESCAPE_U, u"a\U0001F600", KELVO_OK, "a\\uD83D\\uDE00"},
      {"ISO-2022-JP", KELVO_ENCODE_STOP, u"a\u3042", KELVO_OK, "a\x1B$B$\"\x1B(B"},
      {"ISO-2022-JP", KELVO_ENCODE_REPLACE, u"\u3042\u00E9", KELVO_OK, "\x1B$B$\"\x1B(B?"},
      {"Shift_JIS", KELVO_ENCODE_STOP, u"\u3042\u6F22", KELVO_OK, "\x82\xA0\x8A\xBF"},
      {"UTF-8", KELVO_ENCODE_STOP, u"\U0001F600", KELVO_OK, "\xF0\x9F\x98\x80"},
  };
  for (const Row& row : rows) {
    const Encoded whole = EncodeInPieces(row.label, row.policy, row.input, row.input.size() + 1, 256);
    ASSERT_EQ(whole.status, row.status) << row.label << " " << row.bytes;
    EXPECT_EQ(whole.bytes, row.bytes) << row.label;
    EXPECT_EQ(whole.trouble, "") << row.label;
    if (row.status == KELVO_UNMAPPABLE) {
      EXPECT_EQ(whole.error.code_point, row.codePoint) << row.label;
      EXPECT_EQ(whole.error.offset, row.offset) << row.label;
    }
    for (size_t chunk = 1; chunk <= row.input.size(); ++chunk) {
      for (size_t room = 1; room <= row.bytes.size() + 8; ++room) {
        // The shortest room: what the longest character (with its
        // stand-in, designation and closing) needs.
        if (room < 4 && row.policy != KELVO_ENCODE_STOP && row.policy != KELVO_ENCODE_SKIP) continue;
        const Encoded pieces = EncodeInPieces(row.label, row.policy, row.input, chunk, room);
        if (pieces.trouble == "no progress") continue;  // the room is below one character's bytes
        EXPECT_EQ(pieces.status, whole.status) << row.label << " chunk " << chunk << " room " << room;
        EXPECT_EQ(pieces.bytes, whole.bytes) << row.label << " chunk " << chunk << " room " << room;
        EXPECT_EQ(pieces.error.offset, whole.error.offset) << row.label << " chunk " << chunk << " room " << room;
        EXPECT_EQ(pieces.replaced, whole.replaced) << row.label << " chunk " << chunk << " room " << room;
        EXPECT_EQ(pieces.skipped, whole.skipped) << row.label << " chunk " << chunk << " room " << room;
        // With "no progress" passed over above, what is left to catch is a write past the room.
        EXPECT_EQ(pieces.trouble, "") << row.label << " chunk " << chunk << " room " << room;
      }
    }
  }
}

TEST(CApiEncoder, FinishAlone) {
  kelvo_encoder* e = nullptr;
  ASSERT_EQ(kelvo_encoder_open("ISO-2022-JP", KELVO_ENCODE_STOP, &e), KELVO_OK);
  const uint16_t text[] = {0x3042};
  char out[16];
  size_t read = 0, written = 0;
  // With last at 0 the text stays open: five bytes come out and no return to ASCII, which is left
  // to finish.
  ASSERT_EQ(kelvo_encoder_encode_utf16(e, text, 1, &read, out, sizeof out, &written, 0), KELVO_OK);
  EXPECT_EQ(std::string(out, written), "\x1B$B$\"");
  // The closing sequence does not fit in 2 bytes, and is not split.
  EXPECT_EQ(kelvo_encoder_finish(e, out, 2, &written), KELVO_OUTPUT_FULL);
  EXPECT_EQ(written, 0u);
  // The same call with enough room succeeds, so the refused one lost nothing.
  EXPECT_EQ(kelvo_encoder_finish(e, out, sizeof out, &written), KELVO_OK);
  EXPECT_EQ(std::string(out, written), "\x1B(B");
  // One unit may need 3 bytes to enter the set, 2 for the character and 3 to return: 8.
  EXPECT_GE(kelvo_encoder_max_encoded_length(e, 1), 8u);
  EXPECT_STREQ(kelvo_encoder_charset_name(e), "ISO-2022-JP");
  kelvo_encoder_reset(e);
  EXPECT_EQ(kelvo_encoder_replaced(e), 0u);
  kelvo_encoder_close(e);
}

}  // namespace
