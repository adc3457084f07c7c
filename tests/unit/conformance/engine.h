// The checking engine of the conformance harness: drives any decoder or
// encoder through a feeding plan (how the input is cut into pieces, how much
// output room each call gets) and compares the outcome with the outcome of
// one call with ample room. It does not depend on GoogleTest, so the fuzzer
// (fuzz/) uses the very same drivers and comparisons.
//
// What a run checks on every single call, whatever the plan:
//   - nothing is written outside the room given (guard units follow it, and
//     precede it in plans that shift it off its alignment);
//   - nothing is written between the reported destLength and the room
//     (the room is poisoned before each call);
//   - destLength is never reported larger than the room, srcLength never
//     larger than the input given;
//   - each status comes with the counts the contract attaches to it:
//     STATUS_OK / STATUS_MORE_INPUT consume all input, STATUS_ENC_MORE_INPUT
//     only after a high surrogate, STATUS_ENC_NO_MAPPING consumes the
//     unrepresentable character, and a converter that makes no progress at
//     all even with 256 units of room is reported as stuck;
//   - the converter never reads outside the piece it was given (each piece
//     is copied into an allocation of exactly its size, so AddressSanitizer
//     sees any stray read).
//
// What two runs of the same input compare (`CompareDecodes`, `CompareEncodes`):
//   - the units (bytes) written, in total;
//   - for decoders, whether the text ended inside a character (the status of
//     the last call: STATUS_OK or STATUS_MORE_INPUT);
//   - for encoders, the positions of every character reported with
//     STATUS_ENC_NO_MAPPING, and the bytes written by Finish;
//   - failures (negative results). A decoder that fails is, by contract, not
//     necessarily resumable without Reset. Under `FailureModel::kExact` (the
//     default) a failure must happen in every plan when it happens in one
//     call, with the same code, at the same absolute position (bytes
//     consumed before the call plus the srcLength reported with the
//     failure), after the same units. The run then goes on as a caller that
//     skips malformed input does (Reset, one byte past the reported count),
//     so every later failure is compared the same way. This is well defined
//     for decoders whose failure point is a property of the bytes. Decoders
//     built on BufferedDecoder may fail or not depending on how much input
//     is behind a rejected sequence (the 16-byte tail); for them
//     `FailureModel::kPrefix` ends each run at its first failure and
//     compares only the units written, up to the shorter of the two outputs.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/qv_ptr.h"
#include "host/unicode_converters.h"

namespace kelvo::conformance {

using Bytes = std::string;
using Text = std::u16string;

// Problems found by checks, worded for a failing test's message.
class Findings {
 public:
  void Add(std::string what);
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  const std::vector<std::string>& all() const { return items_; }
  // The first `max` findings, one per line, and how many more there are.
  std::string Summary(size_t max = 6) const;

 private:
  std::vector<std::string> items_;
};

// How a run feeds a converter.
struct Plan {
  // Lengths of the successive input pieces; what is left after them is one
  // last piece. Empty: the whole input in one piece.
  std::vector<int32_t> pieces;
  // Output room of successive Convert calls, used round-robin; 0 stands for
  // ample room. Empty: always ample.
  std::vector<int32_t> rooms;
  // Room of each Finish call (encoders); 0 stands for ample.
  int32_t finishRoom = 0;
  // After every piece, one more Convert with no input.
  bool emptyCalls = false;
  // Before every Convert, one Convert with no output room at all.
  bool zeroRoomProbes = false;
  // What every unit of the room holds before a call.
  uint16_t poison = 0xA5A5;
  // Decoders: after a failure, Reset and go on one byte past the reported
  // count, as callers that skip malformed input do; otherwise the run ends
  // at the first failure.
  bool recover = false;
  // Units placed before every input piece and every destination, to move
  // them off their usual alignment (the units before a destination are
  // guarded too).
  int32_t shift = 0;

  std::string Describe() const;
};

enum class FailureModel { kExact, kPrefix };

struct DecodeFailure {
  int64_t at;          // absolute consumed count reported with the failure
  Result code;
  size_t unitsBefore;  // units written before it, in the whole run
  friend bool operator==(const DecodeFailure&, const DecodeFailure&) = default;
};

struct DecodeOutcome {
  Text out;
  Result end = STATUS_OK;  // status of the last call, or the failure
  bool failed = false;
  int64_t failAt = 0;      // where the first failure was reported
  std::vector<DecodeFailure> failures;
  bool broken = false;     // the run stopped at a contract violation (already reported)
};

struct EncodeOutcome {
  Bytes out;                       // everything written, Finish included
  std::vector<int64_t> unmappable; // positions reported with STATUS_ENC_NO_MAPPING
  Result end = STATUS_OK;          // status of the last Convert (before Finish), or the failure
  bool failed = false;
  bool failedInFinish = false;
  int64_t failAt = 0;
  size_t finishBytes = 0;          // how many of `out` Finish wrote
  bool broken = false;
};

// Drives `dec` over `in` as `plan` says. `what` names the run in findings.
DecodeOutcome Decode(UnicodeDecoder& dec, const Bytes& in, const Plan& plan, Findings& findings,
                     const std::string& what);
// Drives `enc` over `in` as `plan` says, then calls Finish until it is done.
EncodeOutcome Encode(UnicodeEncoder& enc, const Text& in, const Plan& plan, Findings& findings,
                     const std::string& what);

void CompareDecodes(const DecodeOutcome& reference, const DecodeOutcome& got, FailureModel model,
                    const std::string& what, Findings& findings);
void CompareEncodes(const EncodeOutcome& reference, const EncodeOutcome& got, const std::string& what,
                    Findings& findings);

// The plans every input is run under: every cut of short inputs, random cuts
// of long ones, output room from 1 up, their combinations, empty calls and
// zero-room probes. Deterministic for a given seed.
std::vector<Plan> PlansFor(size_t inputLength, uint64_t seed, bool zeroRoomProbes);

using DecoderFactory = std::function<QvPtr<UnicodeDecoder>()>;
// A fresh encoder with its error behaviour already set.
using EncoderFactory = std::function<QvPtr<UnicodeEncoder>()>;

struct DecoderTraits {
  FailureModel failures = FailureModel::kExact;
  // Probe every call with a zero-room call first (off for decoders that need
  // room for at least one unit).
  bool zeroRoom = true;
  // When set, outputs are compared in this form: for decoders whose cut
  // input may read as other characters of the same text (the eight-byte
  // Hangul composition, read whole only within one call, reads as its jamo
  // when cut), a form in which both readings agree and nothing else does.
  Text (*canonical)(const Text&) = nullptr;
};

// Every input under every plan gives the one-call outcome.
void CheckDecoderPlans(const DecoderFactory& make, const std::vector<Bytes>& inputs,
                       const DecoderTraits& traits, uint64_t seed, Findings& findings);
// Reset in the middle of a character (and after a failure) gives back a
// decoder that decodes `fresh` exactly as a new one does.
void CheckDecoderReset(const DecoderFactory& make, const std::vector<Bytes>& inputs, const Bytes& fresh,
                       Findings& findings);
// One call from the initial state writes no more than GetMaxLength promised.
void CheckDecoderMaxLength(const DecoderFactory& make, const std::vector<Bytes>& inputs, Findings& findings);

void CheckEncoderPlans(const EncoderFactory& make, const std::vector<Text>& inputs, uint64_t seed,
                       Findings& findings);
// Reset with a held surrogate, with pending bytes and in a shifted state
// gives back an encoder that encodes `fresh` exactly as a new one does (and
// keeps its error behaviour).
void CheckEncoderReset(const EncoderFactory& make, const std::vector<Text>& inputs, const Text& fresh,
                       Findings& findings);
void CheckEncoderMaxLength(const EncoderFactory& make, const std::vector<Text>& inputs, Findings& findings);

// A fallback encoder that writes "[XXXX]" (the unit in hex) for each
// character it is given, or asks for more room when fewer than 6 bytes are
// left: six bytes per character make the fallback path need room that
// small destinations do not have.
QvPtr<FallbackEncoder> MakeBracketFallback();

// Printable forms for findings.
std::string Hex(const Bytes& bytes, size_t max = 48);
std::string Hex(const Text& text, size_t max = 32);
std::string StatusName(Result r);

}  // namespace kelvo::conformance
