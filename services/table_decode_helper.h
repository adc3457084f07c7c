// The "Unicode Decode Helper" component: the published DecodeHelper interface
// over the engine's table decode loops.
#pragma once
#include "host/decode_helper.h"
#include "host/qv_supports.h"

namespace kelvo {

Result CreateTableDecodeHelper(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
