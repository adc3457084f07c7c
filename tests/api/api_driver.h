// Drives the API's streaming Decoder and Encoder the way a streaming caller
// does: input in pieces of a given size, output into destinations of a given
// room followed by guard units that must stay untouched. A step that makes
// no progress for lack of room is allowed only below `leastRoom` (the room
// one character can need) and is retried with twice the room.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvo/kelvo.hpp"

namespace kelvo::apitest {

inline constexpr size_t kGuard = 8;

template <class Text>
struct Streamed {
  Text text;
  std::optional<Error> error;  // the first error; the run stops there
  size_t replaced = 0, skipped = 0;
};

inline bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Whether `piece`, written after `before`, leaves whole text: no surrogate
// pair cut between them (a decoder may give out lone surrogates, so each
// piece alone cannot tell), and no UTF-8 sequence cut at either end.
inline bool Whole(std::u16string_view before, std::u16string_view piece) {
  return before.empty() || piece.empty() || !IsHigh(before.back()) || !IsLow(piece.front());
}
inline bool Whole(std::string_view, std::string_view piece) {
  if (piece.empty()) return true;
  if ((static_cast<uint8_t>(piece.front()) & 0xC0) == 0x80) return false;
  size_t i = piece.size();
  size_t trail = 0;
  while (i > 0 && (static_cast<uint8_t>(piece[i - 1]) & 0xC0) == 0x80) --i, ++trail;
  if (i == 0) return false;
  const uint8_t lead = static_cast<uint8_t>(piece[i - 1]);
  const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return trail + 1 == length;
}

// Decodes `input` in pieces of `piece` bytes into rooms of `room` units.
template <class Text>
Streamed<Text> DecodeStreaming(Decoder& decoder, std::string_view input, size_t piece, size_t room) {
  using Unit = typename Text::value_type;
  const size_t leastRoom = sizeof(Unit) == 2 ? 2 : 4;
  Streamed<Text> run;
  size_t pos = 0, calls = 0;
  for (;;) {
    const size_t take = std::min(std::max<size_t>(piece, 1), input.size() - pos);
    const bool last = pos + take == input.size();
    std::string_view chunk = input.substr(pos, take);
    size_t callRoom = room;
    for (;;) {
      std::vector<Unit> out(callRoom + kGuard, Unit(0x5A));
      Step s;
      if constexpr (sizeof(Unit) == 2)
        s = decoder.decode_to_utf16(chunk, std::span<char16_t>(out.data(), callRoom), last);
      else
        s = decoder.decode_to_utf8(chunk, std::span<char>(out.data(), callRoom), last);
      EXPECT_TRUE(std::all_of(out.begin() + static_cast<ptrdiff_t>(callRoom), out.end(),
                              [](Unit u) { return u == Unit(0x5A); }))
          << "written past the destination";
      if (++calls > 64 + 64 * (input.size() + 1)) {
        ADD_FAILURE() << "the decoder never finishes";
        return run;
      }
      EXPECT_LE(s.read, chunk.size());
      EXPECT_LE(s.written, callRoom);
      const Text written(out.data(), s.written);
      EXPECT_TRUE(Whole(run.text, written)) << "a character's output was split";
      run.text += written;
      chunk.remove_prefix(std::min(s.read, chunk.size()));
      if (s.status == Status::kError) {
        run.error = s.error;
        run.replaced = decoder.replaced();
        return run;
      }
      if (s.status == Status::kInputEmpty) {
        EXPECT_TRUE(chunk.empty()) << "input left after kInputEmpty";
        break;
      }
      if (s.written == 0 && s.read == 0) {
        EXPECT_LT(callRoom, leastRoom) << "no progress with room " << callRoom;
        callRoom *= 2;
      } else {
        callRoom = room;
      }
    }
    pos += take;
    if (last) break;
  }
  run.replaced = decoder.replaced();
  return run;
}

// Encodes `input` in pieces of `piece` units into rooms of `room` bytes.
inline Streamed<std::string> EncodeStreaming(Encoder& encoder, std::u16string_view input, size_t piece, size_t room) {
  const size_t leastRoom = encoder.max_encoded_length(2);
  Streamed<std::string> run;
  size_t pos = 0, calls = 0;
  for (;;) {
    const size_t take = std::min(std::max<size_t>(piece, 1), input.size() - pos);
    const bool last = pos + take == input.size();
    std::u16string_view chunk = input.substr(pos, take);
    size_t callRoom = room;
    for (;;) {
      std::vector<char> out(callRoom + kGuard, 'Z');
      Step s = encoder.encode_from_utf16(chunk, std::span<char>(out.data(), callRoom), last);
      EXPECT_TRUE(std::all_of(out.begin() + static_cast<ptrdiff_t>(callRoom), out.end(),
                              [](char c) { return c == 'Z'; }))
          << "written past the destination";
      if (++calls > 64 + 64 * (input.size() + 1)) {
        ADD_FAILURE() << "the encoder never finishes";
        return run;
      }
      EXPECT_LE(s.read, chunk.size());
      EXPECT_LE(s.written, callRoom);
      run.text.append(out.data(), s.written);
      chunk.remove_prefix(std::min(s.read, chunk.size()));
      if (s.status == Status::kError) {
        run.error = s.error;
        break;
      }
      if (s.status == Status::kInputEmpty) {
        EXPECT_TRUE(chunk.empty()) << "input left after kInputEmpty";
        break;
      }
      if (s.written == 0 && s.read == 0) {
        EXPECT_LT(callRoom, leastRoom) << "no progress with room " << callRoom;
        callRoom *= 2;
      } else {
        callRoom = room;
      }
    }
    if (run.error) break;
    pos += take;
    if (last) break;
  }
  run.replaced = encoder.replaced();
  run.skipped = encoder.skipped();
  return run;
}

inline Charset CharsetOf(std::string_view label) {
  Expected<Charset> c = Charset::for_label(label);
  EXPECT_TRUE(c.has_value()) << label << ": " << (c ? "" : c.error().message());
  return *c;
}

inline std::string Utf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]))
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (IsHigh(text[i]) || IsLow(text[i]))
      c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace kelvo::apitest
