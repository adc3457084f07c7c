// The object base of the library's one-interface components that belong to
// one caller at a time (the table helpers, text-to-sub-URI, the scriptable
// converter, the converter input stream).
#pragma once
#include "support/ref_counted.h"

namespace kelvo {

template <class... Faces>
using PlainCounted = RefCounted<RefCount::kPlain, Faces...>;

}  // namespace kelvo
