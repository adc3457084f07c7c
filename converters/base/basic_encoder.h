// BasicEncoder: the reference count and query-interface answer every
// encoder shares, with its second face, CharRepresentable.
//
// The two faces are two bases of one object: calls through either face reach
// the same QueryInterface/AddRef/Release, so the faces share one count and a
// query through the second face for UnicodeEncoder hands back the main face.
#pragma once
#include <cstdint>

#include "host/unicode_converters.h"
#include "support/ref_counted.h"

namespace kelvo {

// Either face: UnicodeEncoder and qvISupports give the main face,
// CharRepresentable the second one. Plain count, changed by one thread at a
// time.
class BasicEncoder : public RefCounted<RefCount::kPlain, UnicodeEncoder, CharRepresentable> {
 public:
  BasicEncoder() = default;
};

}  // namespace kelvo
