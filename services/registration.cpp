// Registration of the charset categories: every built converter's charset
// becomes an entry of "Charset Decoders" or "Charset Encoders", which the
// converter manager lists. The entries carry no value; their names are the
// charsets.
#include "services/registration.h"

#include "host/qv_module.h"
#include "services/component_list.h"

namespace kelvo {
namespace {

const char* CategoryOf(const CategoryRow& row) { return row.isEncoder ? kEncodersCategory : kDecodersCategory; }

QvPtr<qvICategoryManager> FrameworkCategories(Result& status) {
  QvPtr<qvICategoryManager> categories =
      QvGetService<qvICategoryManager>(QV_CATEGORYMANAGER_CONTRACTID, &status);
  if (QV_SUCCEEDED(status) && !categories) status = STATUS_FAILURE;
  return categories;
}

// Every row is tried; a failure is remembered rather than overwritten by the
// successes after it, so that a partly done registration is not reported as
// done.
template <class Step>
Result ForEachRow(Step step) {
  Result first = STATUS_OK;
  for (const CategoryRow& row : kCategoryRows) {
    Result r = step(row);
    if (QV_FAILED(r) && QV_SUCCEEDED(first)) first = r;
  }
  return first;
}

}  // namespace

Result AddCharsetCategoryEntries(qvICategoryManager* categories) {
  if (!categories) return STATUS_NULL_POINTER;
  return ForEachRow([&](const CategoryRow& row) {
    return categories->AddCategoryEntry(CategoryOf(row), row.charset, "", true, true, nullptr);
  });
}

Result DeleteCharsetCategoryEntries(qvICategoryManager* categories) {
  if (!categories) return STATUS_NULL_POINTER;
  return ForEachRow([&](const CategoryRow& row) {
    return categories->DeleteCategoryEntry(CategoryOf(row), row.charset, true);
  });
}

Result RegisterCharsetCategories(qvIComponentManager*, const char*, const char*, const char*,
                                 const qvModuleComponentInfo*) {
  Result status;
  QvPtr<qvICategoryManager> categories = FrameworkCategories(status);
  if (QV_FAILED(status)) return status;
  return AddCharsetCategoryEntries(categories.get());
}

Result UnregisterCharsetCategories(qvIComponentManager*, const char*, const qvModuleComponentInfo*) {
  Result status;
  QvPtr<qvICategoryManager> categories = FrameworkCategories(status);
  if (QV_FAILED(status)) return status;
  return DeleteCharsetCategoryEntries(categories.get());
}

}  // namespace kelvo
