// BasicDecoder: the reference count and interface answer shared by decoders.
//
// Decoders that keep partly read characters in their own state derive from
// it directly and implement Convert, GetMaxLength and Reset themselves.
#pragma once
#include <cstdint>

#include "host/unicode_converters.h"
#include "support/ref_counted.h"

namespace kelvo {

// Answers UnicodeDecoder and qvISupports with this object.
//
// Atomic: a decoder is used by one thread at a time, but the manager hands
// one shared decoder per ISO-8859 charset to every caller, and two threads
// releasing that one must not both see the count reach zero.
class BasicDecoder : public RefCounted<RefCount::kAtomic, UnicodeDecoder> {
 public:
  BasicDecoder() = default;

  // Convert, GetMaxLength and Reset stay abstract.

  // For decoders that never produce more units than bytes:
  // destLength = srcLength, STATUS_OK.
  static Result MaxLengthOnePerByte(int32_t srcLength, int32_t* destLength) {
    *destLength = srcLength;
    return STATUS_OK;
  }
};

}  // namespace kelvo
