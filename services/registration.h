// The charset-category work of the register and unregister procedures, over
// a given category manager (the procedures get the framework's).
#pragma once
#include "host/qv_category_manager.h"

namespace kelvo {

// Adds every category row of the built converters, named by its charset with
// an empty value, replacing an entry of that name. A failing add does not
// stop the others; the result is the first failure, or STATUS_OK.
Result AddCharsetCategoryEntries(qvICategoryManager* categories);
// Deletes those entries again, with the same failure rule.
Result DeleteCharsetCategoryEntries(qvICategoryManager* categories);

}  // namespace kelvo
