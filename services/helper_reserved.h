// The two unused slots both helper interfaces carry. One implementation
// each, shared by the decode and the encode helper: they do nothing.
#pragma once
#include "host/qv_result.h"

namespace kelvo {

inline Result HelperReservedA(void* /*a*/, void* /*b*/) { return STATUS_OK; }
inline Result HelperReservedB(void* /*a*/) { return STATUS_OK; }

}  // namespace kelvo
