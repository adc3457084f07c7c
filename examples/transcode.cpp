// transcode FROM TO: standard input in charset FROM to standard output in
// charset TO, malformed input as U+FFFD and characters TO lacks as "?".
#include <cstdio>
#include <vector>

#include <kelvo/kelvo.hpp>

// Pushes each input block through two nested loops: the decoder refills one text buffer until it
// no longer reports a full output, and the encoder drains each filling to stdout before the next
// decode overwrites it.
int main(int argc, char** argv) {
  if (argc != 3) return std::fprintf(stderr, "usage: transcode FROM TO\n"), 2;
  auto decoder = kelvo::Decoder::for_label(argv[1]);
  auto encoder = kelvo::Encoder::for_label(argv[2]);
  if (!decoder || !encoder)
    return std::fprintf(stderr, "%s\n", (!decoder ? decoder.error() : encoder.error()).message().c_str()), 1;
  std::vector<char> in(65536), out(65536);
  std::vector<char16_t> text(65536);
  for (bool last = false; !last;) {
    size_t n = std::fread(in.data(), 1, in.size(), stdin);
    // A short read marks the end; input of exactly 65536 bytes takes a second, empty read, whose
    // pass still calls both converters once with last set.
    last = n < in.size();
    std::string_view bytes(in.data(), n);
    for (kelvo::Status d = kelvo::Status::kOutputFull; d == kelvo::Status::kOutputFull;) {
      kelvo::Step step = decoder->decode_to_utf16(bytes, text, last);
      bytes.remove_prefix(step.read);
      d = step.status;
      std::u16string_view units(text.data(), step.written);
      for (kelvo::Status e = kelvo::Status::kOutputFull; e == kelvo::Status::kOutputFull;) {
        // While the decoder reports kOutputFull more text may follow, so the encoder is told last
        // only with the final filling.
        kelvo::Step put = encoder->encode_from_utf16(units, out, last && d != kelvo::Status::kOutputFull);
        units.remove_prefix(put.read);
        e = put.status;
        if (std::fwrite(out.data(), 1, put.written, stdout) != put.written) return 1;
      }
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
