// Single-byte decoding by vector table lookups, for tables whose bytes from
// 0x80 up decode in no order the byte gives (KOI8, the IBM and Macintosh
// code pages), where neither widening nor adding a distance applies and
// the plain loop reads the table once per byte.
//
// The 128 high entries are split into their low and high bytes, each half
// held as 8 tables of 16 that pshufb indexes by the byte's low nibble. The
// 8 are kept as differences, table k XOR table k-1, and byte b - 0x80 less
// 16 k (signed, saturated) is the index into difference k: it is negative,
// so that pshufb gives 0, for every k above (b - 0x80) / 16 and for every
// byte below 0x80, and the XOR of the rest is the entry of the byte's own
// table. Bytes below 0x80 decode as themselves, but for DEL, which takes
// its entry.
#pragma once
#include <cstdint>

#include "engine/kernels/cpu_level.h"
#include "host/qv_unichar.h"

namespace kelvo::kernels {

// LookUpHighHalf(in, n, out, fastTable): fastTable has 256 entries, and
// entries 0x00-0x7E decode each byte as itself. Writes out[i] =
// fastTable[in[i]] for the whole blocks of 16 (SSSE3) or 32 (AVX2) bytes of
// in[0, n), nothing past them, and returns the bytes done.
#if KELVO_X86_LEVELS
namespace ssse3 {
int32_t LookUpHighHalf(const uint8_t* in, int32_t n, Unichar* out, const Unichar* fastTable);
}  // namespace ssse3
namespace avx2 {
int32_t LookUpHighHalf(const uint8_t* in, int32_t n, Unichar* out, const Unichar* fastTable);
}  // namespace avx2
#endif

}  // namespace kelvo::kernels
