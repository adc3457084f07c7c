// The names an array of atoms holds, as UTF-8 strings, in its order: how the
// charset catalogue lists its decoders and encoders. Elements that are not
// atoms, or whose name cannot be read, are left out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/qv_array.h"
#include "host/qv_atom.h"
#include "host/qv_ptr.h"
#include "host/qv_strings.h"

namespace kelvo {

inline std::vector<std::string> AtomNames(qvIArray* array) {
  std::vector<std::string> names;
  uint32_t length = 0;
  if (!array || QV_FAILED(array->GetLength(&length))) return names;
  for (uint32_t i = 0; i < length; ++i) {
    QvPtr<qvIAtom> atom;
    qvCString name;
    if (QV_SUCCEEDED(array->QueryElementAt(i, qvIAtom::IID, atom.StartAssignmentVoid())) && atom &&
        QV_SUCCEEDED(atom->ToUTF8String(name)))
      names.push_back(name);
  }
  return names;
}

}  // namespace kelvo
