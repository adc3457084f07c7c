// An ordered, growable array of object references. Created through the
// component manager by QV_ARRAY_CID or QV_ARRAY_CONTRACTID.
#pragma once
#include <cstdint>

#include "host/qv_enumerator.h"
#include "host/qv_module.h"
#include "host/qv_supports.h"

inline constexpr QvID QV_IARRAY_IID = QvMakeID("{6a0f3c58-9e21-4b7d-a64c-d8153e9f20b7}");
inline constexpr QvID QV_IMUTABLEARRAY_IID = QvMakeID("{0d5e8b93-74a6-4c1f-bb02-e69a47c3d815}");
inline constexpr QvID QV_ARRAY_CID = QvMakeID("{e1b47d26-c390-4a5e-8f7b-3a2d906c51e8}");
#define QV_ARRAY_CONTRACTID QV_CONTRACT_PREFIX "/array;1"

class qvIArray : public qvISupports {
 public:
  static constexpr QvID IID = QV_IARRAY_IID;
  virtual Result GetLength(uint32_t* length) = 0;
  // Element `index` queried for `iid`; STATUS_INVALID_ARG out of range.
  virtual Result QueryElementAt(uint32_t index, const QvID& iid, void** result) = 0;
  // Position of `element` at or after `start`; STATUS_FAILURE when absent.
  virtual Result IndexOf(uint32_t start, qvISupports* element, uint32_t* index) = 0;
  // A snapshot walk over the elements in order.
  virtual Result Enumerate(qvISimpleEnumerator** result) = 0;

 protected:
  ~qvIArray() = default;
};

class qvIMutableArray : public qvIArray {
 public:
  static constexpr QvID IID = QV_IMUTABLEARRAY_IID;
  // Null elements are allowed. Weak references are not offered: `weak`
  // true is refused with STATUS_NOT_IMPLEMENTED.
  virtual Result AppendElement(qvISupports* element, bool weak) = 0;
  virtual Result RemoveElementAt(uint32_t index) = 0;
  virtual Result InsertElementAt(qvISupports* element, uint32_t index, bool weak) = 0;
  virtual Result ReplaceElementAt(qvISupports* element, uint32_t index, bool weak) = 0;
  virtual Result Clear() = 0;

 protected:
  ~qvIMutableArray() = default;
};
