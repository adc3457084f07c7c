// BasicEncoder: the reference count and query-interface answer every
// encoder shares, with its second face, CharRepresentable.
//
// The two faces are two bases of one object: calls through either face reach
// the same QueryInterface/AddRef/Release, so the faces share one count and a
// query through the second face for UnicodeEncoder hands back the main face.
#pragma once
#include <cstdint>

#include "host/unicode_converters.h"

namespace kelvo {

class BasicEncoder : public UnicodeEncoder, public CharRepresentable {
 public:
  BasicEncoder() = default;
  BasicEncoder(const BasicEncoder&) = delete;
  BasicEncoder& operator=(const BasicEncoder&) = delete;

  // Either face: UnicodeEncoder and qvISupports give the main face,
  // CharRepresentable the second one.
  Result QueryInterface(const QvID& iid, void** result) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  // Placed after SetErrorBehavior in the main face's slot table.
  virtual ~BasicEncoder() = default;

 protected:
  // Plain count, changed by one thread at a time; kept here alone so that a
  // later switch to an atomic count touches one place.
  int32_t refCount = 0;
};

}  // namespace kelvo
