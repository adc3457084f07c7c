// The streaming core of kelvo-conv: bytes in, through the API's streaming
// Decoder to UTF-16 and through its Encoder back to bytes, in blocks of
// fixed size, so memory stays constant whatever the input size. Their
// policies decide the faults: malformed input (U+FFFD, or a stop with the
// offset, a character the end of the text cuts included) and characters
// the target cannot represent ("?", an escape, or a stop).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/qv_unichar.h"
#include "kelvo/kelvo.hpp"

namespace kelvo::cli {

struct StreamOptions {
  // Room, in units for the decoder and bytes for the encoder, that each
  // step gets.
  int32_t outBlock = 65536;
  // The encoder gets instead as much room as its longest output of a
  // whole block of outBlock units may take (up to 16 bytes a unit):
  // encoders take their fast paths only with room to spare, and every
  // block is then one step and one write.
  bool roomForWholeBlock = false;
};

class StreamConverter {
 public:
  // `write` receives every output byte in order; it returns false when the
  // output cannot be written, which stops the conversion.
  using Writer = std::function<bool(const char* bytes, size_t count)>;

  // The decoder may be empty for FeedText alone.
  StreamConverter(std::optional<Decoder> decoder, Encoder encoder, StreamOptions options, Writer write);

  // Converts the next piece of the input. False when the conversion stopped;
  // error() then says why, and everything before the fault has been written.
  bool Feed(const char* bytes, size_t count);
  // Converts the next piece of text decoded elsewhere (the decoder may
  // then be empty).
  // False on a stop, as for Feed.
  bool FeedText(const Unichar* units, size_t count);
  // Ends the input: reports a character left incomplete and closes the
  // encoder's state. False on a stop, as for Feed.
  bool Finish();
  // Stops the conversion for a fault found outside (malformed input a
  // decoding stream reported): the encoder's state is closed and error()
  // becomes `message`. Always false.
  bool StopWith(std::string message);

  const std::string& error() const { return error_; }
  // Characters the target lacks whose replacement it lacks too: each is
  // left out and counted, so that the caller can say how many.
  uint64_t skipped() const { return encoder_.skipped(); }

 private:
  // Decodes bytes[0, count) (with `last`, the end of the text) and encodes
  // what comes out, block by block.
  bool Decode(const char* bytes, size_t count, bool last);
  bool DecodeFailed(const Error& error);
  // Every unit of the text goes through here: a high surrogate at the end
  // of a piece waits for the next piece, so a pair is never cut between
  // steps and the encoder's offsets stay within the piece it was given.
  bool EncodeUnits(const Unichar* units, int32_t count);
  bool Encode(const Unichar* units, size_t count, bool last);
  bool EncodeFailed(const Error& error, const Unichar* units, size_t count);
  bool CloseEncoder();
  bool Write(const char* bytes, size_t count);
  bool Stop(std::string message);
  // Room for the next step: the configured block, or more after a step
  // that could not make any progress in it (a character that needs more
  // room than the block gives). False when even the largest room did not
  // help.
  static bool Grow(int32_t& room, int32_t capacity);

  std::optional<Decoder> decoder_;
  Encoder encoder_;
  StreamOptions options_;
  Writer write_;

  std::vector<Unichar> units_;
  std::vector<char> bytes_;
  int32_t decodeRoom_;
  int32_t encodeRoom_;
  int32_t blockRoom_;  // the room each encoder step starts with

  uint64_t unitsEncoded_ = 0;       // units handed to the encoder so far
  uint64_t charactersEncoded_ = 0;  // and the code points they make
  Unichar heldHigh_ = 0;            // a high surrogate that ended the last piece, not yet encoded
  std::vector<Unichar> joined_;     // heldHigh_ and the next piece
  bool stopped_ = false;
  bool encoderClosed_ = false;
  std::string error_;
};

}  // namespace kelvo::cli
