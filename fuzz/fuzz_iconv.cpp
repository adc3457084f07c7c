// Differential libFuzzer target over the iconv-compatible trio: the same
// bytes converted in one call with ample room, and the way iconv(3) callers
// loop (input in pieces, an output buffer of a few bytes that E2BIG empties,
// EINVAL answered by adding the next piece to what is left) give the same
// bytes, the same number of bytes consumed before an EILSEQ, and the same
// errno at the end (under //IGNORE the bytes alone). Nothing may be written
// past the output buffer, and every call must advance or give a reason.
//
//   [0]    source charset (index into kCharsets)
//   [1]    target charset (index into kCharsets, then //TRANSLIT, //IGNORE)
//   [2]    bytes per input piece, 1..256 (0: all)
//   [3]    bytes of output room per call, 1..256
//   [4..]  the bytes
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kelvo/kelvo.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::abort();
}

const char* const kCharsets[] = {"UTF-8",       "UTF-16LE", "UTF-16BE",     "UTF-16",      "UTF-32LE", "UTF-7",
                                 "ISO-8859-1",  "windows-1252", "KOI8-R",   "ISO-8859-7",  "Shift_JIS", "EUC-JP",
                                 "ISO-2022-JP", "GBK",      "gb18030",      "HZ-GB-2312",  "Big5",     "EUC-KR",
                                 "ISO-2022-KR", "ISO-2022-CN", "x-euc-tw",  "Big5-HKSCS",  "x-johab",  "US-ASCII"};
const char* const kSuffixes[] = {"", "//TRANSLIT", "//IGNORE"};

struct Outcome {
  std::string bytes;
  size_t consumed = 0;  // input bytes behind the point the run ended
  int error = 0;        // 0, EILSEQ or EINVAL at the end
  bool operator==(const Outcome&) const = default;
};

kelvo_iconv_t Open(const std::string& to, const char* from) {
  kelvo_iconv_t cd = kelvo_iconv_open(to.c_str(), from);
  if (cd == reinterpret_cast<kelvo_iconv_t>(-1)) Fail("cannot open " + to + " from " + from);
  return cd;
}

// Some of the charsets decode only.
bool CanOpen(const std::string& to, const char* from) {
  kelvo_iconv_t cd = kelvo_iconv_open(to.c_str(), from);
  if (cd == reinterpret_cast<kelvo_iconv_t>(-1)) {
    if (errno != EINVAL) Fail("kelvo_iconv_open failed with errno " + std::to_string(errno));
    return false;
  }
  kelvo_iconv_close(cd);
  return true;
}

// Converts all of `input` the way a careful iconv caller does, in pieces of
// `piece` bytes and with `room` bytes of output per call.
Outcome Convert(const std::string& to, const char* from, const std::string& input, size_t piece, size_t room) {
  kelvo_iconv_t cd = Open(to, from);
  Outcome out;
  std::string pending;  // bytes given and not yet consumed
  size_t given = 0;
  size_t calls = 0;
  for (;;) {
    const bool more = given < input.size();
    if (more) {
      const size_t take = piece == 0 ? input.size() - given : std::min(piece, input.size() - given);
      pending.append(input, given, take);
      given += take;
    }
    const bool last = given == input.size();
    size_t left = pending.size();
    char* in = pending.data();
    out.error = 0;
    for (;;) {
      std::vector<char> buffer(room + 8, 'Z');
      char* o = buffer.data();
      size_t oleft = room;
      const size_t before = left;
      errno = 0;
      const size_t r = kelvo_iconv(cd, &in, &left, &o, &oleft);
      const int e = r == static_cast<size_t>(-1) ? errno : 0;
      if (std::any_of(buffer.begin() + static_cast<ptrdiff_t>(room), buffer.end(), [](char c) { return c != 'Z'; }))
        Fail("kelvo_iconv wrote past the output buffer");
      if (left > before || oleft > room) Fail("kelvo_iconv counted backwards");
      const size_t wrote = room - oleft;
      out.bytes.append(buffer.data(), wrote);
      if (++calls > 64 + 64 * (input.size() + 1)) Fail("kelvo_iconv never finishes");
      if (e == E2BIG) {
        if (wrote == 0 && before == left && room >= 64) Fail("E2BIG with no progress and room " + std::to_string(room));
        if (wrote == 0 && before == left) {
          kelvo_iconv_close(cd);
          return Outcome{};  // room too small for one character: not comparable
        }
        continue;
      }
      if (e == EILSEQ && to.find("//IGNORE") == std::string::npos) {
        out.consumed += static_cast<size_t>(in - pending.data());
        out.error = EILSEQ;
        kelvo_iconv_close(cd);
        return out;
      }
      if (e != 0 && e != EINVAL && e != EILSEQ) Fail("kelvo_iconv set errno " + std::to_string(e));
      out.error = e;
      break;
    }
    out.consumed += static_cast<size_t>(in - pending.data());
    pending.erase(0, static_cast<size_t>(in - pending.data()));
    if (last) break;
  }
  // The return to the initial state, with the same room.
  for (;;) {
    std::vector<char> buffer(room + 8, 'Z');
    char* o = buffer.data();
    size_t oleft = room;
    errno = 0;
    const size_t r = kelvo_iconv(cd, nullptr, nullptr, &o, &oleft);
    out.bytes.append(buffer.data(), room - oleft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno != E2BIG || oleft == room) {
      kelvo_iconv_close(cd);
      return Outcome{};  // no room for the closing sequence: not comparable
    }
  }
  if (kelvo_iconv_close(cd) != 0) Fail("kelvo_iconv_close failed");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("KELVO_DATA_DIR", KELVO_FUZZ_DATA_DIR, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const char* from = kCharsets[data[0] % std::size(kCharsets)];
  const size_t target = data[1] % (std::size(kCharsets) * std::size(kSuffixes));
  const std::string to = std::string(kCharsets[target % std::size(kCharsets)]) + kSuffixes[target / std::size(kCharsets)];
  const size_t piece = data[2];
  const size_t room = 1 + data[3];
  const std::string input(reinterpret_cast<const char*>(data + 4), size - 4);

  if (!CanOpen(to, from)) return 0;
  const Outcome once = Convert(to, from, input, 0, input.size() * 16 + 64);
  const Outcome looped = Convert(to, from, input, piece, room);
  if (looped == Outcome{} && !(once == Outcome{})) return 0;  // the small room could not hold a character
  // An EINVAL on a piece boundary is answered with more input; at the very
  // end it stands, in both runs alike.
  if (once.bytes != looped.bytes)
    Fail(to + " from " + from + ": the loop wrote other bytes (" + std::to_string(looped.bytes.size()) + " against " +
         std::to_string(once.bytes.size()) + ")");
  // Under //IGNORE, which calls report the skipped input depends on where
  // E2BIG and the pieces fall (as with glibc): the bytes alone are compared.
  if (to.find("//IGNORE") != std::string::npos) return 0;
  // A shift sequence or byte-order mark is consumed with the character
  // after it, or alone when a piece ends behind it (as with glibc): where a
  // stateful source stopped may differ by such bytes, which write nothing.
  const std::string source = from;
  const bool stateful = source.rfind("ISO-2022", 0) == 0 || source == "HZ-GB-2312" || source == "UTF-7" ||
                        source == "UTF-16";
  if ((!stateful && once.consumed != looped.consumed) || once.error != looped.error)
    Fail(to + " from " + from + ": the loop ended elsewhere: consumed " + std::to_string(looped.consumed) + " errno " +
         std::to_string(looped.error) + " against " + std::to_string(once.consumed) + " errno " +
         std::to_string(once.error));
  return 0;
}
