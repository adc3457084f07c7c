/*
 * Asks iconv or ICU what a byte sequence decodes to, reducing every outcome other than exactly one
 * UTF-16 unit to kPeerUndefined. PeerDecodeEachByte opens one converter for all 256 bytes and
 * resets it before each, so no byte affects the next.
 */
#include "peer_decoders.h"

#include <iconv.h>

#include <memory>
#include <vector>

#ifdef KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

namespace kelvo::testing {

namespace {

uint32_t IconvDecode(iconv_t cd, const std::string& bytes) {
  // Null buffers put the descriptor back in its initial state, clearing what an earlier failed or
  // incomplete input left.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in = bytes;
  char out[16];
  char* ip = in.data();
  char* op = out;
  size_t inLeft = in.size(), outLeft = sizeof out;
  if (iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return kPeerUndefined;
  // Composing charsets (TCVN, CP1258) hold the last character until flushed.
  if (iconv(cd, nullptr, nullptr, &op, &outLeft) == static_cast<size_t>(-1)) return kPeerUndefined;
  size_t n = sizeof out - outLeft;
  // Two bytes are one UTF-16 unit. No output, a surrogate pair or several characters all count as
  // undefined.
  if (n != 2) return kPeerUndefined;
  return static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8;
}

}  // namespace

uint32_t IconvDecodeOne(const std::string& charset, const std::string& bytes) {
  // Naming the byte order keeps iconv from writing a byte order mark, which would add two bytes to
  // the output.
  iconv_t cd = iconv_open("UTF-16LE", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return kPeerUndefined;
  uint32_t r = IconvDecode(cd, bytes);
  iconv_close(cd);
  return r;
}

std::optional<std::array<uint32_t, 256>> PeerDecodeEachByte(const std::string& peer) {
  std::array<uint32_t, 256> out;
  const size_t space = peer.find(' ');
  const std::string kind = peer.substr(0, space), name = peer.substr(space + 1);
  if (kind == "iconv") {
    iconv_t cd = iconv_open("UTF-16LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    for (int b = 0; b < 256; ++b) out[b] = IconvDecode(cd, std::string(1, static_cast<char>(b)));
    iconv_close(cd);
    return out;
  }
#ifdef KELVO_HAVE_ICU
  if (kind == "icu") {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status)) return std::nullopt;
    // ICU's default callback substitutes U+FFFD for bad input and reports success; stopping
    // instead makes an unmapped byte show up as a failed status.
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (int b = 0; b < 256; ++b) {
      ucnv_reset(cnv);
      // ICU calls do nothing when handed a failed status, so one undefined byte would otherwise
      // make the rest undefined.
      status = U_ZERO_ERROR;
      char in = static_cast<char>(b);
      UChar buf[4];
      int32_t n = ucnv_toUChars(cnv, buf, 4, &in, 1, &status);
      out[b] = U_SUCCESS(status) && n == 1 ? buf[0] : kPeerUndefined;
    }
    ucnv_close(cnv);
    return out;
  }
#endif
  return std::nullopt;
}

}  // namespace kelvo::testing
