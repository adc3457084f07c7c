/*
 * Loads properties files named by resource URLs and answers string lookups from them by name. The
 * service reads and parses the files while it creates a bundle; the bundle then works from memory,
 * so later changes to a file go unseen. A bundle for one URL fails when its file fails, while a
 * bundle for a category keeps whatever files do load. The maps are const once loaded and the list
 * is fixed, so lookups take no lock.
 */
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "corvo/builtin_services.h"
#include "corvo/object.h"
#include "corvo/properties_parser.h"
#include "host/qv_category_manager.h"
#include "host/qv_resource.h"
#include "host/qv_string_bundle.h"
#include "host/qv_supports_string.h"

namespace corvo {
namespace {

// Larger files are not properties files anyone meant to load.
constexpr std::streamoff kMaxFileSize = 16 << 20;

// Sets out only on success; on failure the caller's pointer keeps its value.
Result LoadFile(const char* url, std::shared_ptr<const PropertyMap>& out) {
  qvCString path;
  Result r = QV_ResolveResourceURL(url, path);
  if (QV_FAILED(r)) return r;
  // Binary mode keeps the size found by seeking equal to the number of bytes read.
  std::ifstream in(path, std::ios::binary);
  if (!in) return STATUS_FAILURE;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // tellg gives -1 when the seek failed, which the lower bound catches.
  if (size < 0 || size > kMaxFileSize) return STATUS_FAILURE;
  in.seekg(0);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size && !in.read(bytes.data(), size)) return STATUS_FAILURE;
  auto map = std::make_shared<PropertyMap>();
  ParseProperties(bytes, *map);
  out = std::move(map);
  return STATUS_OK;
}

class StringBundle final : public Object<qvIStringBundle> {
 public:
  explicit StringBundle(std::vector<std::shared_ptr<const PropertyMap>> files) : files_(std::move(files)) {}

  Result GetStringFromName(const Unichar* name, Unichar** result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = nullptr;
    if (!name) return STATUS_NULL_POINTER;
    std::u16string key(name);
    // Files are searched in list order and the first one with the key wins; a value for the same
    // key in a later file is never seen.
    for (const auto& file : files_) {
      auto it = file->find(key);
      if (it == file->end()) continue;
      *result = QV_ToNewUnicode(std::u16string_view(it->second));
      return *result ? STATUS_OK : STATUS_OUT_OF_MEMORY;
    }
    return STATUS_NOT_AVAILABLE;
  }

 private:
  const std::vector<std::shared_ptr<const PropertyMap>> files_;
};

class StringBundleService final : public Object<qvIStringBundleService> {
 public:
  Result CreateBundle(const char* url, qvIStringBundle** result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = nullptr;
    if (!url) return STATUS_NULL_POINTER;
    // Allocation failures leave as a status code rather than as an exception through the
    // interface.
    try {
      std::shared_ptr<const PropertyMap> file;
      Result r = LoadFile(url, file);
      if (QV_FAILED(r)) return r;
      return ConstructAndQuery<StringBundle>(nullptr, qvIStringBundle::IID, reinterpret_cast<void**>(result),
                                             std::vector<std::shared_ptr<const PropertyMap>>{file});
    } catch (const std::bad_alloc&) {
      return STATUS_OUT_OF_MEMORY;
    }
  }

  Result CreateExtensibleBundle(const char* category, qvIStringBundle** result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = nullptr;
    if (!category) return STATUS_NULL_POINTER;
    QvPtr<qvICategoryManager> categories;
    Result r = Categories(categories);
    if (QV_FAILED(r)) return r;
    QvPtr<qvISimpleEnumerator> entries;
    r = categories->EnumerateCategory(category, entries.StartAssignment());
    if (QV_FAILED(r)) return r;
    try {
      std::vector<std::shared_ptr<const PropertyMap>> files;
      bool more = false;
      // The enumerator's order becomes the search order of the bundle. An entry that is not a
      // string is skipped, but a failing GetNext ends the loop, since retrying it might never end.
      while (QV_SUCCEEDED(entries->HasMoreElements(&more)) && more) {
        QvPtr<qvISupports> item;
        if (QV_FAILED(entries->GetNext(item.StartAssignment()))) break;
        QvPtr<qvISupportsCString> url = QvQuery<qvISupportsCString>(item.get());
        qvCString text;
        if (!url || QV_FAILED(url->GetData(text))) continue;
        std::shared_ptr<const PropertyMap> file;
        if (QV_SUCCEEDED(LoadFile(text.c_str(), file))) files.push_back(std::move(file));
      }
      // A bundle without files could answer no lookup, so creation fails instead.
      if (files.empty()) return STATUS_NOT_AVAILABLE;
      return ConstructAndQuery<StringBundle>(nullptr, qvIStringBundle::IID, reinterpret_cast<void**>(result),
                                             std::move(files));
    } catch (const std::bad_alloc&) {
      return STATUS_OUT_OF_MEMORY;
    }
  }

 private:
  static Result Categories(QvPtr<qvICategoryManager>& out) {
    QvPtr<qvIComponentManager> cm;
    Result r = QV_GetComponentManager(cm.StartAssignment());
    if (QV_FAILED(r)) return r;
    return cm->GetServiceByContractID(QV_CATEGORYMANAGER_CONTRACTID, qvICategoryManager::IID,
                                      out.StartAssignmentVoid());
  }
};

}  // namespace

Result CreateStringBundleService(qvISupports* outer, const QvID& iid, void** result) {
  return ConstructAndQuery<StringBundleService>(outer, iid, result);
}

}  // namespace corvo
