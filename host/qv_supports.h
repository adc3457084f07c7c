// The base interface of every framework object.
#pragma once
#include <cstdint>

#include "host/qv_id.h"
#include "host/qv_result.h"

inline constexpr QvID QV_ISUPPORTS_IID = QvMakeID("{00000000-0000-0000-c000-000000000046}");

class qvISupports {
 public:
  static constexpr QvID IID = QV_ISUPPORTS_IID;

  // Slot 0: on success *result holds the object with one reference added.
  // Unknown ID: *result = null, STATUS_NO_INTERFACE. Null result: STATUS_NULL_POINTER.
  virtual Result QueryInterface(const QvID& iid, void** result) = 0;
  // Slot 1 and 2: return the new count.
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~qvISupports() = default;
};
