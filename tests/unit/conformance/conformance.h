// The conformance harness: every decoder and encoder of the library runs
// through the same contract checks.
//
//   - any cut of the input into pieces, any output room down to 1 unit, and
//     both together give exactly the output of one call with ample room
//     (units, the status at the end, failure position, unmappable characters);
//   - nothing is ever written outside the destination (guard units) or
//     past the reported length (poisoned destination), no count is reported
//     larger than given, no piece is read outside its bounds, also with
//     input and destination off their usual alignment;
//   - Reset, in the middle of a character, after pending output or a failure,
//     gives back a converter that converts a fresh text as a new one does;
//   - one call from the initial state stays within GetMaxLength;
//   - query interface answers the converter's own interfaces only, all on
//     one object and one count; a refused fallback keeps the settings;
//   - encoders: the same under ON_ERROR_SIGNAL, under ON_ERROR_REPLACE
//     with "?" and under a fallback encoder that needs six bytes; Finish
//     called with room from 1 up, held surrogates, pending bytes;
//     characters of the representable set encode.
// engine.h says exactly what is compared and why.
//
// WHO IS CHECKED
// Every converter in the module's component table is checked, with samples
// made from the charset itself: valid text is text its own encoder writes
// (characters picked across its representable set), adversarial input is
// random bytes, all 256 byte values, every byte that can begin a sequence
// alone and at the end of a text, escape and shift sequences, and every
// valid character cut short. Encoders get text from their representable
// set, characters outside it, lone and paired surrogates and random units.
// A converter that lands in the component table is therefore in the harness
// at once; the fuzzer (fuzz/) takes the same converters and checks.
//
// JOINING: ONE LINE PER CHARSET
// A charset joins explicitly with one line in the table of
// joined_charsets.cpp (in its family's section):
//
//   {"KOI8-R"},                                  // both directions, default checks
//   {"ISO-2022-KR", kDecoder},                   // the directions that must exist
//   {"Shift_JIS", kBoth, kNeedsRoom},            // a relaxation the contract allows
//   {"T.61-8bit", kBoth, 0, {"\xC2" "a"}},       // extra byte samples for the decoder
//   {"UTF-8", kBoth, kRoundTrip, {}, {u"\xD83D"}},  // extra text samples for the encoder
//
// A line is a promise: the directions it names must be registered (the
// harness fails otherwise), each quirk relaxes exactly the check it names
// and no other, and its samples are added to the generated ones. Leave the
// quirks empty unless the converter's contract really allows what they
// relax, and say why in a comment on the line.
#pragma once
#include <string>
#include <vector>

#include "tests/unit/conformance/engine.h"

namespace kelvo::conformance {

// Directions a line promises.
inline constexpr unsigned kDecoder = 1;
inline constexpr unsigned kEncoder = 2;
inline constexpr unsigned kBoth = kDecoder | kEncoder;

// Quirks: each one relaxes (or, for kRoundTrip, adds) one check.
enum Quirk : unsigned {
  // Encoding the characters of the representable set and decoding the bytes
  // gives the text back (only for charsets whose two directions are
  // inverse on that set).
  kRoundTrip = 1u << 0,
  // The decoder needs room for at least one unit in every call, so it is
  // not probed with calls that give it no room.
  kNeedsRoom = 1u << 1,
  // The decoder may fail or not depending on how the input is cut (a
  // rejected sequence with more than 16 bytes behind it fails in
  // BufferedDecoder, the same sequence at the end of a piece is held):
  // after a failure only the units written before it are compared.
  kFailuresMoveWithCuts = 1u << 2,
  // The representable set claims characters the encoder cannot write.
  kSetClaimsMore = 1u << 3,
  // The decoder reads the eight-byte KS X 1001 composition of a Hangul
  // syllable only when all of it is in one call; cut, its pairs decode as
  // the filler and jamo they are. Outputs are compared with every syllable
  // spelled as those four jamo, in which both readings agree.
  kCompositionsReadWhole = 1u << 4,
  // Reset returns to the initial shift state but keeps a designation made
  // before it (ISO-2022-JP's G2 set survives Reset), so a reset decoder is
  // compared with another that read the same text and was reset, not with
  // a new one.
  kResetKeepsDesignations = 1u << 5,
};

// Every Hangul syllable of `text` as the four characters of its eight-byte
// composition (filler, initial, vowel, final or filler).
Text SpellSyllablesAsJamo(const Text& text);

struct Charset {
  const char* name;
  unsigned directions = kBoth;
  unsigned quirks = 0;
  std::vector<Bytes> bytes = {};  // extra decoder samples
  std::vector<Text> text = {};    // extra encoder samples
};

// The joined lines (joined_charsets.cpp).
const std::vector<Charset>& JoinedCharsets();

// The line of `name`, or null when the charset has not joined explicitly.
const Charset* FindJoined(const std::string& name);

}  // namespace kelvo::conformance
