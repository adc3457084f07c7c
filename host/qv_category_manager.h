// Categories: named lists of (entry, value) text pairs that modules fill when
// they register and that their users enumerate. Enumeration yields entries in
// the order they were first added; replacing a value keeps the position.
// Entries live as long as the framework runs; `persist` is accepted for the
// callers' sake but nothing outlives QV_ShutdownFramework.
#pragma once
#include "host/qv_enumerator.h"
#include "host/qv_module.h"
#include "host/qv_supports.h"

inline constexpr QvID QV_ICATEGORYMANAGER_IID = QvMakeID("{4b7e2d19-0c8a-4f36-95e1-a72f3b6d0c48}");
inline constexpr QvID QV_CATEGORYMANAGER_CID = QvMakeID("{9f2d6a83-5e17-4c0b-8d4a-16b3e7f05c92}");
#define QV_CATEGORYMANAGER_CONTRACTID QV_CONTRACT_PREFIX "/categorymanager;1"

class qvICategoryManager : public qvISupports {
 public:
  static constexpr QvID IID = QV_ICATEGORYMANAGER_IID;
  // The value of an entry as a new text from the host allocator;
  // STATUS_NOT_AVAILABLE when the category or entry does not exist.
  virtual Result GetCategoryEntry(const char* category, const char* entry, char** value) = 0;
  // Adds the entry, or with `replace` sets a new value for an existing one.
  // An existing entry without `replace` fails with STATUS_INVALID_ARG and
  // keeps its value. `previous` (may be null) receives the replaced value as
  // a new text, or null when the entry is new.
  virtual Result AddCategoryEntry(const char* category, const char* entry, const char* value, bool persist,
                                  bool replace, char** previous) = 0;
  // Removing an entry that does not exist succeeds.
  virtual Result DeleteCategoryEntry(const char* category, const char* entry, bool persist) = 0;
  virtual Result DeleteCategory(const char* category) = 0;
  // A snapshot of the category's entry names as qvISupportsCString objects,
  // in insertion order; an unknown category gives an empty enumerator.
  virtual Result EnumerateCategory(const char* category, qvISimpleEnumerator** result) = 0;
  // The names of all categories that have entries, as above, sorted.
  virtual Result EnumerateCategories(qvISimpleEnumerator** result) = 0;

 protected:
  ~qvICategoryManager() = default;
};
