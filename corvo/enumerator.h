// An enumerator over a snapshot of object references.
#pragma once
#include <vector>

#include "host/qv_enumerator.h"
#include "host/qv_ptr.h"

namespace corvo {

Result NewSnapshotEnumerator(std::vector<QvPtr<qvISupports>> items, qvISimpleEnumerator** result);

}  // namespace corvo
