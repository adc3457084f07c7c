// The "Unicode Encode Helper" component: the published EncodeHelper interface
// over the engine's table encode loops.
#pragma once
#include "host/encode_helper.h"
#include "host/qv_supports.h"

namespace kelvo {

Result CreateTableEncodeHelper(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
