// Registration of the charset categories: every built converter's charset
// becomes an entry of "Charset Decoders" or "Charset Encoders", which the
// converter manager lists. The entries carry no value; their names are the
// charsets.
#include "host/qv_category_manager.h"
#include "host/qv_module.h"
#include "services/component_list.h"

namespace kelvo {
namespace {

const char* CategoryOf(const CategoryRow& row) { return row.isEncoder ? kEncodersCategory : kDecodersCategory; }

}  // namespace

// A failing entry does not stop the others; the last call's result is the
// procedure's result.
Result RegisterCharsetCategories(qvIComponentManager*, const char*, const char*, const char*,
                                 const qvModuleComponentInfo*) {
  Result status;
  QvPtr<qvICategoryManager> categories = QvGetService<qvICategoryManager>(QV_CATEGORYMANAGER_CONTRACTID, &status);
  if (QV_FAILED(status)) return status;
  if (!categories) return STATUS_FAILURE;
  Result r = STATUS_OK;
  for (const CategoryRow& row : kCategoryRows)
    r = categories->AddCategoryEntry(CategoryOf(row), row.charset, "", true, true, nullptr);
  return r;
}

Result UnregisterCharsetCategories(qvIComponentManager*, const char*, const qvModuleComponentInfo*) {
  Result status;
  QvPtr<qvICategoryManager> categories = QvGetService<qvICategoryManager>(QV_CATEGORYMANAGER_CONTRACTID, &status);
  if (QV_FAILED(status)) return status;
  if (!categories) return STATUS_FAILURE;
  Result r = STATUS_OK;
  for (const CategoryRow& row : kCategoryRows) r = categories->DeleteCategoryEntry(CategoryOf(row), row.charset, true);
  return r;
}

}  // namespace kelvo
