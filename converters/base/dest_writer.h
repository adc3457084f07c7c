// DestWriter: the destination of one Convert or Finish step as a cursor that
// writes only what it was given room for.
//
//   ByteWriter out(dest, *destLength);
//   if (!out.Reserve(2)) return STATUS_ENC_MORE_OUTPUT;  // escape and byte together
//   out.Put(escapeChar);
//   out.Put('-');
//   *destLength = out.Written();
//
// Room is checked once for everything that belongs together (an escape
// sequence and the character after it, the base64 characters of one unit),
// and the Puts that follow spend it. A refused Reserve changes nothing, so a
// converter that stops there leaves the destination, the count written and
// its own state as the previous character left them.
//
// A Put beyond what the last Reserve granted is a fault of the converter,
// never of its input. Debug and AddressSanitizer builds (the tests, the
// sanitizer run and the fuzzer) stop the process at it; release builds
// write without a second check, the loops being as fast as hand-counted ones.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/qv_unichar.h"

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#define KELVO_DEST_WRITER_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVO_DEST_WRITER_CHECKED 1
#endif
#endif

namespace kelvo {

// Unit: char for encoders, Unichar for decoders.
template <class Unit>
class DestWriter {
 public:
  // `length` units at `dest`; a negative length is no room at all.
  DestWriter(Unit* dest, int32_t length)
      : start(dest), pos(dest), end(dest + (length > 0 ? length : 0)), granted(dest) {}
  DestWriter(const DestWriter&) = delete;
  DestWriter& operator=(const DestWriter&) = delete;

  // Whether `n` more units fit; if so the next `n` Puts are covered (a grant
  // replaces the one before). False changes nothing.
  [[nodiscard]] bool Reserve(int32_t n) {
    // Unsigned: pos never passes end, and a negative n is refused. It also
    // lets Reserve(1) compile to the one comparison pos == end.
    if (static_cast<size_t>(end - pos) < static_cast<size_t>(n)) return false;
    granted = pos + n;
    return true;
  }

  // Units that still fit.
  int32_t Room() const { return static_cast<int32_t>(end - pos); }

  // For a loop that writes a block with its own stores: grants `n` units
  // as Reserve does and gives the place to write them (null when they do not
  // fit; nothing changes). Advance then counts the units written there,
  // which may be fewer than granted.
  [[nodiscard]] Unit* Span(int32_t n) { return Reserve(n) ? pos : nullptr; }
  void Advance(int32_t n) {
#ifdef KELVO_DEST_WRITER_CHECKED
    if (n < 0 || n > granted - pos) [[unlikely]] std::abort();
#endif
    pos += n;
  }

  void Put(Unit unit) {
#ifdef KELVO_DEST_WRITER_CHECKED
    if (pos >= granted) [[unlikely]] std::abort();
#endif
    *pos++ = unit;
  }

  // For a kernel that writes units itself anywhere in the room: grants all
  // of it and gives the cursor; Advance(n) then takes the n units the
  // kernel wrote (n <= Room()).
  Unit* Cursor() {
    granted = end;
    return pos;
  }

  // Units written so far: the step's destination count.
  int32_t Written() const { return static_cast<int32_t>(pos - start); }

 private:
  Unit* const start;
  Unit* pos;
  Unit* const end;
  // The end of the room the last Reserve granted.
  Unit* granted;
};

using ByteWriter = DestWriter<char>;
using UnicharWriter = DestWriter<Unichar>;

// A decoder call that has input but no room: nothing is written and nothing
// consumed, even for bytes that would produce no unit, so a caller's retry
// with room sees the same text. True when the call is to be answered
// STATUS_MORE_OUTPUT with both counts set to 0.
inline bool RefuseWithoutRoom(bool hasInput, int32_t* srcLength, int32_t* destLength) {
  if (!hasInput || *destLength > 0) return false;
  *srcLength = 0;
  *destLength = 0;
  return true;
}

}  // namespace kelvo
