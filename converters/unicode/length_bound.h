// GetMaxLength answers in a signed 32-bit count. A bound computed from a
// large input length may not fit; it is then answered with the largest count
// there is, which is still a bound, instead of a wrapped number that would
// have a caller allocate too little.
#pragma once
#include <cstdint>
#include <limits>

namespace kelvo {

// perUnit * length + extra, or INT32_MAX when that does not fit.
inline int32_t LengthBound(int64_t perUnit, int32_t length, int64_t extra = 0) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  const int64_t n = perUnit * length + extra;
  return static_cast<int32_t>(n > kMax ? kMax : n);
}

}  // namespace kelvo
