// The UTF-8 block kernels: decoding well-formed UTF-8 to UTF-16 and encoding
// UTF-16 to UTF-8 many characters at a time, for the bulk loops of the UTF-8
// decoder and encoder. Each has a scalar form, always compiled, which is
// their reference, and SSSE3 and AVX2 forms on x86 (see cpu_level.h), which
// run only where the CPU has the instructions. Tests hold the vector forms
// to the scalar one at every level.
//
// The decoder's kernels check the bytes before they decode them, in blocks
// of 32 bytes (two of 16 with SSSE3), with the nibble-table method of Keiser
// and Lemire; they stop at the first block that holds anything else than
// "plain" characters, and the caller's byte-at-a-time rules take over there.
// Plain characters are ASCII and the shortest 2-, 3- and 4-byte forms of
// scalar values other than the surrogates and U+FEFF (which the decoder
// drops): exactly the characters whose decoding no rule of the decoder
// changes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/kernels/cpu_level.h"
#include "host/qv_unichar.h"

namespace kelvo::kernels {

// DecodeUtf8Plain(s, end, d, dend): s is between characters. Decodes plain
// characters from s while there is input and room, advancing s past them
// and d past their units, and writes nothing else: every unit from the
// final d up to dend is left as it was. The scalar form goes up to the
// first character that is not plain, cut by `end`, or without room for its
// units; the vector forms stop at a block boundary before that, or earlier
// where too little input or room is left for their stores (a block of 32
// wants 56 bytes of input and 104 units of room).
//
// EncodeUtf8Plain(s, end, d, dend): encodes units from s, none of them a
// surrogate but for high-low pairs wholly inside [s, end), advancing s and
// d, and writes nothing past the final d. The scalar form goes up to the
// first lone surrogate, a high one ending the input, or a character
// without room; the vector forms work on 8 or 16 units at a time and stop
// before a block with a lone surrogate, before the last few units, or where
// less than 64 bytes of room are left.

namespace scalar {
void DecodeUtf8Plain(const uint8_t*& s, const uint8_t* end, Unichar*& d, Unichar* dend);
void EncodeUtf8Plain(const Unichar*& s, const Unichar* end, uint8_t*& d, uint8_t* dend);
}  // namespace scalar

#if KELVO_X86_LEVELS
namespace ssse3 {
void DecodeUtf8Plain(const uint8_t*& s, const uint8_t* end, Unichar*& d, Unichar* dend);
void EncodeUtf8Plain(const Unichar*& s, const Unichar* end, uint8_t*& d, uint8_t* dend);
}  // namespace ssse3
namespace avx2 {
void DecodeUtf8Plain(const uint8_t*& s, const uint8_t* end, Unichar*& d, Unichar* dend);
void EncodeUtf8Plain(const Unichar*& s, const Unichar* end, uint8_t*& d, uint8_t* dend);
}  // namespace avx2
#endif

}  // namespace kelvo::kernels
