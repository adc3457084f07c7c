/*
 * Stores named categories, each a list of name and value pairs, and lets callers add, look up,
 * delete and enumerate them. One mutex guards the whole map. Lookups return copies of the strings,
 * and enumerations first copy the names under the lock, then wrap them as string objects after
 * releasing it, so results don't depend on later changes. Categories come out sorted by name,
 * entries in the order they were first added.
 */
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "corvo/builtin_services.h"
#include "corvo/enumerator.h"
#include "corvo/object.h"
#include "host/qv_category_manager.h"
#include "host/qv_supports_string.h"

namespace corvo {
namespace {

class CategoryManager final : public Object<qvICategoryManager> {
 public:
  Result GetCategoryEntry(const char* category, const char* entry, char** value) override {
    if (!value) return STATUS_NULL_POINTER;
    *value = nullptr;
    if (!category || !entry) return STATUS_NULL_POINTER;
    std::lock_guard lock(mutex_);
    // Points into the map, so the value must be copied before the lock is released.
    const Entry* e = Find(category, entry);
    if (!e) return STATUS_NOT_AVAILABLE;
    *value = QV_ToNewCString(e->value);
    return *value ? STATUS_OK : STATUS_OUT_OF_MEMORY;
  }

  // An existing entry is changed only if replace is set; otherwise the call fails with
  // STATUS_INVALID_ARG and the old value stays. *previous receives a copy of the value replaced,
  // and is null when the entry is new.
  Result AddCategoryEntry(const char* category, const char* entry, const char* value, bool /*persist*/,
                          bool replace, char** previous) override {
    if (previous) *previous = nullptr;
    if (!category || !entry || !value) return STATUS_NULL_POINTER;
    try {
      std::lock_guard lock(mutex_);
      // Creates the category on its first use.
      std::vector<Entry>& list = categories_[category];
      for (Entry& e : list) {
        if (e.name != entry) continue;
        if (!replace) return STATUS_INVALID_ARG;
        // The old value is copied out before it is overwritten, so running out of memory here
        // leaves the entry as it was.
        if (previous) {
          *previous = QV_ToNewCString(e.value);
          if (!*previous) return STATUS_OUT_OF_MEMORY;
        }
        e.value = value;
        return STATUS_OK;
      }
      list.push_back({entry, value});
    } catch (const std::bad_alloc&) {
      return STATUS_OUT_OF_MEMORY;
    }
    return STATUS_OK;
  }

  // Deleting something that isn't there counts as success, for the category as well as for the
  // entry.
  Result DeleteCategoryEntry(const char* category, const char* entry, bool /*persist*/) override {
    if (!category || !entry) return STATUS_NULL_POINTER;
    std::lock_guard lock(mutex_);
    auto c = categories_.find(category);
    if (c == categories_.end()) return STATUS_OK;
    std::vector<Entry>& list = c->second;
    for (auto e = list.begin(); e != list.end(); ++e) {
      if (e->name == entry) {
        list.erase(e);
        break;
      }
    }
    // Drops a category along with its last entry, so that EnumerateCategories no longer lists it.
    if (list.empty()) categories_.erase(c);
    return STATUS_OK;
  }

  Result DeleteCategory(const char* category) override {
    if (!category) return STATUS_NULL_POINTER;
    std::lock_guard lock(mutex_);
    categories_.erase(category);
    return STATUS_OK;
  }

  // Yields the entries' names, not their values; a value has to be fetched with GetCategoryEntry.
  // An unknown category gives an empty enumerator rather than an error.
  Result EnumerateCategory(const char* category, qvISimpleEnumerator** result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = nullptr;
    if (!category) return STATUS_NULL_POINTER;
    std::vector<std::string> names;
    {
      std::lock_guard lock(mutex_);
      auto c = categories_.find(category);
      if (c != categories_.end())
        for (const Entry& e : c->second) names.push_back(e.name);
    }
    return EnumerateNames(names, result);
  }

  Result EnumerateCategories(qvISimpleEnumerator** result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = nullptr;
    std::vector<std::string> names;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [name, list] : categories_) names.push_back(name);
    }
    return EnumerateNames(names, result);
  }

 private:
  struct Entry {
    std::string name;
    std::string value;
  };

  // The caller must hold mutex_ and keep it for as long as it uses the result.
  const Entry* Find(const char* category, const char* entry) const {
    auto c = categories_.find(category);
    if (c == categories_.end()) return nullptr;
    for (const Entry& e : c->second)
      if (e.name == entry) return &e;
    return nullptr;
  }

  // Needs no lock, since it works on the caller's own copy of the names. If one string object
  // can't be made, the call fails as a whole and those already built are released.
  static Result EnumerateNames(const std::vector<std::string>& names, qvISimpleEnumerator** result) {
    std::vector<QvPtr<qvISupports>> items;
    items.reserve(names.size());
    for (const std::string& n : names) {
      QvPtr<qvISupportsCString> s;
      Result r = QV_NewSupportsCString(n.data(), n.size(), s.StartAssignment());
      if (QV_FAILED(r)) return r;
      items.push_back(std::move(s));
    }
    return NewSnapshotEnumerator(std::move(items), result);
  }

  std::mutex mutex_;
  // The vector keeps insertion order, and a name occurs once per category because AddCategoryEntry
  // searches before it appends.
  std::map<std::string, std::vector<Entry>> categories_;
};

}  // namespace

Result CreateCategoryManager(qvISupports* outer, const QvID& iid, void** result) {
  return ConstructAndQuery<CategoryManager>(outer, iid, result);
}

}  // namespace corvo
