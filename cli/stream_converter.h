// The streaming core of kelvo-conv: bytes in, through the API's streaming
// Decoder to UTF-16 and through an encoder back to bytes, in blocks of fixed
// size, so memory stays constant whatever the input size. The Decoder's
// policy decides malformed input (U+FFFD, or a stop with the offset), a
// character the end of the text cuts included.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/qv_ptr.h"
#include "host/unicode_converters.h"
#include "kelvo/kelvo.hpp"
#include "support/writable_units.h"

namespace kelvo::cli {

// What becomes of a character the target charset cannot represent.
enum class Unmappable : uint8_t {
  kStop,      // the conversion stops and the message names it
  kReplace,   // "?"
  kDecimal,   // "&#8364;", the decimal character reference of HTML and XML
  kEscape,    // "\u20AC"; a supplementary character as the escapes of its two halves
};

struct StreamOptions {
  // Malformed input becomes U+FFFD and unrepresentable characters the
  // encoder's replacement, instead of stopping the conversion.
  bool replaceErrors = false;
  // Each kind of fault on its own; unset, replaceErrors decides.
  std::optional<Unmappable> unmappable;
  std::optional<bool> replaceMalformed;
  // Room, in units for the decoder and bytes for the encoder, that each
  // Convert or Finish call gets.
  int32_t outBlock = 65536;
  // The encoder gets instead as much room as its longest output of a
  // whole block of outBlock units may take (its GetMaxLength, up to 16
  // bytes a unit): encoders take their fast paths only with room to spare,
  // and every block is then one call and one write.
  bool roomForWholeBlock = false;
  // Used in messages only.
  std::string targetName;
};

class StreamConverter {
 public:
  // `write` receives every output byte in order; it returns false when the
  // output cannot be written, which stops the conversion.
  using Writer = std::function<bool(const char* bytes, size_t count)>;

  // The decoder's policy should be kReplace exactly when malformed input is
  // to be replaced (StreamOptions); it may be empty for FeedText alone.
  StreamConverter(std::optional<Decoder> decoder, QvPtr<UnicodeEncoder> encoder, StreamOptions options,
                  Writer write);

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
  uint64_t skipped() const { return skipped_; }

 private:
  // Decodes bytes[0, count) (with `last`, the end of the text) and encodes
  // what comes out, block by block.
  bool Decode(const char* bytes, size_t count, bool last);
  bool DecodeFailed(const Error& error);
  // Every unit of the text goes through here: a high surrogate at the end
  // of a piece waits for the next piece, so a pair is never cut between
  // calls, and an encoder that drops units by design gets only the units it
  // writes (Screen).
  bool EncodeUnits(const Unichar* units, int32_t count);
  bool Screen(const Unichar* units, int32_t count);
  bool Encode(const Unichar* units, int32_t count);
  // Writes what replaces `character` (when the replacement cannot be
  // written either, the character is skipped and counted), or stops.
  bool Unrepresentable(uint32_t character, uint64_t offset);
  bool EncodeReplacement(uint32_t character);
  bool CloseEncoder();
  bool Write(const char* bytes, int32_t count);
  bool Stop(std::string message);
  // Room for the next call: the configured block, or more after a call that
  // could not make any progress in it (a character that needs more room
  // than the block gives). False when even the largest room did not help.
  static bool Grow(int32_t& room, int32_t capacity);

  std::optional<Decoder> decoder_;
  QvPtr<UnicodeEncoder> encoder_;
  StreamOptions options_;
  Writer write_;

  std::vector<Unichar> units_;
  std::vector<char> bytes_;
  int32_t decodeRoom_;
  int32_t encodeRoom_;
  int32_t blockRoom_;  // the room each encoder call starts with

  uint64_t charactersEncoded_ = 0;  // code points handed to the encoder so far
  Unichar pendingHigh_ = 0;         // the last unit handed over, when a high surrogate
  bool dropLowSurrogate_ = false;   // a reported high surrogate ended the last block
  Unichar heldHigh_ = 0;            // a high surrogate that ended the last piece, not yet encoded
  std::vector<Unichar> joined_;     // heldHigh_ and the next piece
  WritableUnits writable_;          // what an encoder that drops by design writes
  Unmappable unmappable_;
  uint64_t skipped_ = 0;
  bool stopped_ = false;
  bool encoderClosed_ = false;
  std::string error_;
};

}  // namespace kelvo::cli
