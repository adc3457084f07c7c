// Differential libFuzzer target over the C++ API: a charset found by label
// (the byte-order-mark labels and ks_c_5601-1987 among them) decodes the
// input in one shot and streaming, in pieces and into small rooms with guard
// units after them, under either error policy; the decoded text is then
// encoded the same two ways under one of the five encoding policies. The two
// ways must give the same text, the same counts and the same first error
// (kind and offset); nothing may be written past a room, no piece may split
// a character's output, and a room that holds one character must always
// make progress.
//
//   [0]    label (index into the module's decoders, then the special labels)
//   [1]    bit 0: replace malformed input; bits 1-7: bytes per piece (0: all)
//   [2]    units of room per decode call, 2..257
//   [3]    bits 0-2: encoding policy; bits 3-7: units per encoded piece (0: all)
//   [4]    bytes of room per encode call, 1..256 (grown while nothing fits)
//   [5..]  the bytes
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/runtime.h"
#include "kelvo/kelvo.hpp"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::abort();
}

const char* const kSpecialLabels[] = {"utf-16", "unicode", "ucs-2", "csunicode", "UTF-32", "ks_c_5601-1987"};

const std::vector<std::string>& Labels() {
  static const std::vector<std::string> labels = [] {
    std::vector<std::string> all = kelvo::api::DecoderNames();
    for (const char* label : kSpecialLabels) all.emplace_back(label);
    return all;
  }();
  return labels;
}

struct Run {
  std::u16string text;
  std::string bytes;
  std::optional<kelvo::Error> error;
  size_t replaced = 0, skipped = 0;
};

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

constexpr size_t kGuard = 8;

Run DecodeStreaming(kelvo::Decoder& decoder, std::string_view input, size_t piece, size_t room) {
  Run run;
  size_t pos = 0, calls = 0;
  for (;;) {
    const size_t take = piece == 0 ? input.size() - pos : std::min(piece, input.size() - pos);
    const bool last = pos + take == input.size();
    std::string_view chunk = input.substr(pos, take);
    for (;;) {
      std::vector<char16_t> out(room + kGuard, u'\x5A5A');
      const kelvo::Step s = decoder.decode_to_utf16(chunk, std::span<char16_t>(out.data(), room), last);
      if (!std::all_of(out.begin() + static_cast<ptrdiff_t>(room), out.end(), [](char16_t u) { return u == 0x5A5A; }))
        Fail("decoder wrote past its room");
      if (s.read > chunk.size() || s.written > room) Fail("decoder reported more than it had");
      if (++calls > 64 + 64 * (input.size() + 1)) Fail("decoder never finishes");
      if (s.written > 0 && !run.text.empty() && IsHigh(run.text.back()) && IsLow(out[0]))
        Fail("decoder split a surrogate pair between steps");
      run.text.append(out.data(), s.written);
      chunk.remove_prefix(s.read);
      if (s.status == kelvo::Status::kError) {
        if (!s.error) Fail("decoder error without an Error");
        run.error = s.error;
        return run;
      }
      if (s.status == kelvo::Status::kInputEmpty) {
        if (!chunk.empty()) Fail("decoder left input after kInputEmpty");
        break;
      }
      if (s.read == 0 && s.written == 0) Fail("decoder made no progress with room " + std::to_string(room));
    }
    pos += take;
    if (last) break;
  }
  run.replaced = decoder.replaced();
  return run;
}

Run EncodeStreaming(kelvo::Encoder& encoder, std::u16string_view input, size_t piece, size_t room) {
  Run run;
  size_t pos = 0, calls = 0;
  for (;;) {
    const size_t take = piece == 0 ? input.size() - pos : std::min(piece, input.size() - pos);
    const bool last = pos + take == input.size();
    std::u16string_view chunk = input.substr(pos, take);
    size_t callRoom = room;
    for (;;) {
      std::vector<char> out(callRoom + kGuard, 'Z');
      const kelvo::Step s = encoder.encode_from_utf16(chunk, std::span<char>(out.data(), callRoom), last);
      if (!std::all_of(out.begin() + static_cast<ptrdiff_t>(callRoom), out.end(), [](char c) { return c == 'Z'; }))
        Fail("encoder wrote past its room");
      if (s.read > chunk.size() || s.written > callRoom) Fail("encoder reported more than it had");
      if (++calls > 64 + 64 * (input.size() + 1)) Fail("encoder never finishes");
      run.bytes.append(out.data(), s.written);
      chunk.remove_prefix(s.read);
      if (s.status == kelvo::Status::kError) {
        if (!s.error) Fail("encoder error without an Error");
        run.error = s.error;
        return run;
      }
      if (s.status == kelvo::Status::kInputEmpty) {
        if (!chunk.empty()) Fail("encoder left input after kInputEmpty");
        break;
      }
      if (s.read == 0 && s.written == 0) {
        // A character (with its escape or a shift sequence) may need more
        // room than this; the worst case for two units always holds it.
        if (callRoom >= encoder.max_encoded_length(2)) Fail("encoder made no progress with room " + std::to_string(callRoom));
        callRoom *= 2;
      } else {
        callRoom = room;
      }
    }
    pos += take;
    if (last) break;
  }
  run.replaced = encoder.replaced();
  run.skipped = encoder.skipped();
  return run;
}

void SameError(const std::optional<kelvo::Error>& a, const std::optional<kelvo::Error>& b, const char* what) {
  if (a.has_value() != b.has_value()) Fail(std::string(what) + ": an error in one way only");
  if (a && (a->kind != b->kind || a->offset != b->offset || a->code_point != b->code_point))
    Fail(std::string(what) + ": different errors: " + a->message() + " / " + b->message());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("KELVO_DATA_DIR", KELVO_FUZZ_DATA_DIR, 1);
  if (Labels().size() <= std::size(kSpecialLabels)) Fail("the API lists no decoders");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const std::string& label = Labels()[data[0] % Labels().size()];
  const auto decodeErrors = (data[1] & 1) ? kelvo::DecodeErrors::kReplace : kelvo::DecodeErrors::kStop;
  const size_t piece = data[1] >> 1;
  const size_t room = 2 + data[2];
  const auto encodeErrors = static_cast<kelvo::EncodeErrors>((data[3] & 7) % 5);
  const size_t encodePiece = data[3] >> 3;
  const size_t encodeRoom = 1 + data[4];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 5), size - 5);

  auto charset = kelvo::Charset::for_label(label);
  if (!charset) Fail("no charset for the listed label " + label);
  if (!charset->can_decode()) return 0;

  // Decoding: one shot against streaming.
  auto once = kelvo::decode_to_utf16(*charset, bytes, decodeErrors);
  auto decoder = charset->new_decoder(decodeErrors);
  if (!decoder) Fail("no decoder for " + label);
  Run streamed = DecodeStreaming(*decoder, bytes, piece, room);
  Run oneShot;
  if (once) {
    oneShot.text = once->text;
    oneShot.replaced = once->replaced;
  } else {
    oneShot.error = once.error();
  }
  SameError(oneShot.error, streamed.error, (label + " decoding").c_str());
  if (!oneShot.error) {
    if (oneShot.text != streamed.text) Fail(label + ": streaming decodes another text");
    if (oneShot.replaced != streamed.replaced) Fail(label + ": streaming counts other replacements");
    if (once->text.size() > charset->max_utf16_length(bytes.size())) Fail(label + ": more text than the bound");
  }
  if (oneShot.error || !charset->can_encode()) return 0;

  // Encoding the text back: one shot against streaming.
  auto encoder = charset->new_encoder(encodeErrors);
  if (!encoder) Fail("no encoder for " + label);
  auto encodedOnce = kelvo::encode(*charset, oneShot.text, encodeErrors);
  Run encodedStreaming = EncodeStreaming(*encoder, oneShot.text, encodePiece, encodeRoom);
  Run encoded;
  if (encodedOnce) {
    encoded.bytes = encodedOnce->text;
    encoded.replaced = encodedOnce->replaced;
    encoded.skipped = encodedOnce->skipped;
  } else {
    encoded.error = encodedOnce.error();
  }
  SameError(encoded.error, encodedStreaming.error, (label + " encoding").c_str());
  if (!encoded.error) {
    if (encoded.bytes != encodedStreaming.bytes) Fail(label + ": streaming encodes other bytes");
    if (encoded.replaced != encodedStreaming.replaced || encoded.skipped != encodedStreaming.skipped)
      Fail(label + ": streaming counts other replacements or skips");
    if (encoded.bytes.size() > charset->max_encoded_length(oneShot.text.size(), encodeErrors))
      Fail(label + ": more bytes than the bound");
  }
  return 0;
}
