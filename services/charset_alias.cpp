/*
 * Turns charset names into their preferred spelling and tells whether two names mean the same
 * charset. ResolveAlias answers a few names from a fixed table while no alias file object exists;
 * any other name creates that object, which then serves the lookups that follow. IsSameCharset
 * resolves both names only when they differ as given.
 */
#include "services/charset_alias.h"

#include <new>
#include <string_view>

#include "support/component_constructor.h"
#include "services/case_folding.h"

namespace kelvo {
namespace {

// Names common enough to answer without reading the alias file. The file
// maps them the same way, so the answer does not change once it is open.
struct FastPath {
  std::u16string_view key;
  std::u16string_view preferred;
};
// Keys must be in lower case, because ResolveAlias compares them exactly with a lowered name.
constexpr FastPath kFastPaths[] = {
    {u"utf-8", u"UTF-8"},
    {u"iso-8859-1", u"ISO-8859-1"},
    {u"x-sjis", u"Shift_JIS"},
    {u"shift_jis", u"Shift_JIS"},
};

bool SameIgnoringCase(const qvString& a, const qvString& b) {
  return a.size() == b.size() && QV_CompareStrings(a, b, IgnoreCaseComparator()) == 0;
}

}  // namespace

CharsetAliasService::~CharsetAliasService() = default;

Result CharsetAliasService::NotImplementedA(const qvString&, qvString&, bool*) { return STATUS_NOT_IMPLEMENTED; }
Result CharsetAliasService::NotImplementedB(const qvString&, qvString&) { return STATUS_NOT_IMPLEMENTED; }
Result CharsetAliasService::NotImplementedC(const qvString&, const qvString&, qvString&) {
  return STATUS_NOT_IMPLEMENTED;
}
Result CharsetAliasService::NotImplementedD(const qvString&, const qvString&, qvString&) {
  return STATUS_NOT_IMPLEMENTED;
}

bool CharsetAliasService::HasAliasFile() {
  std::lock_guard lock(aliasFileMutex);
  return static_cast<bool>(aliasFile);
}

Result CharsetAliasService::ResolveAlias(const qvString& alias, qvString& preferred) {
  if (alias.empty()) return STATUS_NULL_POINTER;
  // Copied before `preferred` is cleared, so one string may serve as both arguments.
  qvString key = alias;
  LowerCaseInPlace(key);
  preferred.clear();

  PropertiesFile* file = nullptr;
  {
    std::lock_guard lock(aliasFileMutex);
    file = aliasFile.get();
  }
  if (!file) {
    for (const FastPath& fast : kFastPaths) {
      if (key == fast.key) {
        preferred.assign(fast.preferred);
        return STATUS_OK;
      }
    }
    // Another thread may have made the object since the first check; replacing it would destroy a
    // file that thread may still be reading.
    std::lock_guard lock(aliasFileMutex);
    if (!aliasFile) {
      aliasFile.reset(new (std::nothrow) PropertiesFile(kAliasFileURL));
      if (!aliasFile) return STATUS_OUT_OF_MEMORY;
    }
    file = aliasFile.get();
  }
  // The file lives as long as the service and is never replaced; its
  // lookups only read a bundle that does not change.
  return file->Lookup(key, preferred);
}

Result CharsetAliasService::IsSameCharset(const qvString& a, const qvString& b, bool* result) {
  if (!result) return STATUS_NULL_POINTER;
  if (SameIgnoringCase(a, b)) {
    *result = true;
    return STATUS_OK;
  }
  *result = false;
  // ResolveAlias refuses an empty name; here it simply differs from the other one.
  if (a.empty() || b.empty()) return STATUS_OK;
  // For example, "x-sjis" and "Shift_JIS" differ as given but both resolve to "Shift_JIS". If
  // either lookup fails, its error is returned and the answer stays false.
  qvString first, second;
  Result r = ResolveAlias(a, first);
  if (QV_FAILED(r)) return r;
  r = ResolveAlias(b, second);
  if (QV_FAILED(r)) return r;
  *result = SameIgnoringCase(first, second);
  return STATUS_OK;
}

Result CreateCharsetAliasService(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<CharsetAliasService>(outer, iid, result);
}

}  // namespace kelvo
