// A forward-only walk over a collection of objects.
#pragma once
#include "host/qv_supports.h"

inline constexpr QvID QV_ISIMPLEENUMERATOR_IID = QvMakeID("{3f9c2a71-6d4e-4b0a-b8e5-91c7d2f04a36}");

class qvISimpleEnumerator : public qvISupports {
 public:
  static constexpr QvID IID = QV_ISIMPLEENUMERATOR_IID;
  virtual Result HasMoreElements(bool* result) = 0;
  // The next object with a reference for the caller; STATUS_FAILURE (and
  // null) past the end.
  virtual Result GetNext(qvISupports** result) = 0;

 protected:
  ~qvISimpleEnumerator() = default;
};
