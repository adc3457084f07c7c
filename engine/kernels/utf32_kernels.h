// The UTF-32 kernels: 4-byte values to UTF-16 and UTF-16 to 4-byte values,
// either byte order, for the bulk loops of the UTF-32 decoders and
// encoders. Each has a scalar form, always compiled, which is their
// reference, and SSSE3 and AVX2 forms on x86 (see cpu_level.h), which run
// only where the CPU has the instructions. Every form gives exactly the
// result of the scalar one, for any input and any room: the vector forms
// take whole blocks while both are plentiful and finish with the scalar
// form. Tests hold them to it at every level.
//
// Neither direction has a fault to stop at: every value has its UTF-16
// form (one unit up to U+FFFF, lone surrogate values included; a pair from
// U+10000 to U+10FFFF; U+FFFD above), and every unit its value (a pair one
// value, any other unit its own). So a block of values or units needs no
// branch on what it holds, only a shuffle picked by where its pairs are.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/kernels/cpu_level.h"
#include "host/qv_unichar.h"

namespace kelvo::kernels {

// DecodeUtf32(s, end, d, dend, bigEndian): decodes the 4-byte groups from s
// while a whole group is left and its units fit, advancing s past them and
// d past their units. Stops before fewer than 4 bytes, or before a group
// whose units do not fit; writes nothing past the final d.
//
// EncodeUtf32(s, end, d, dend, bigEndian): encodes the units from s, a
// high surrogate followed by a low one as the value of their pair and any
// other unit as its own value, while 4 bytes of room are left, advancing s
// and d. Stops before a high surrogate that ends the input (its low half
// may come later) or without room; writes nothing past the final d.

namespace scalar {
void DecodeUtf32(const uint8_t*& s, const uint8_t* end, Unichar*& d, Unichar* dend, bool bigEndian);
void EncodeUtf32(const Unichar*& s, const Unichar* end, uint8_t*& d, uint8_t* dend, bool bigEndian);
}  // namespace scalar

#if KELVO_X86_LEVELS
namespace ssse3 {
void DecodeUtf32(const uint8_t*& s, const uint8_t* end, Unichar*& d, Unichar* dend, bool bigEndian);
void EncodeUtf32(const Unichar*& s, const Unichar* end, uint8_t*& d, uint8_t* dend, bool bigEndian);
}  // namespace ssse3
namespace avx2 {
void DecodeUtf32(const uint8_t*& s, const uint8_t* end, Unichar*& d, Unichar* dend, bool bigEndian);
void EncodeUtf32(const Unichar*& s, const Unichar* end, uint8_t*& d, uint8_t* dend, bool bigEndian);
}  // namespace avx2
#endif

// The form of `level` (the converters pass ActiveCpuLevel()); the scalar one
// below SSSE3.
void DecodeUtf32AtLevel(CpuLevel level, const uint8_t*& s, const uint8_t* end, Unichar*& d, Unichar* dend,
                        bool bigEndian);
void EncodeUtf32AtLevel(CpuLevel level, const Unichar*& s, const Unichar* end, uint8_t*& d, uint8_t* dend,
                        bool bigEndian);

}  // namespace kelvo::kernels
