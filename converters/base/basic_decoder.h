// BasicDecoder: the reference count and interface answer shared by decoders.
//
// Decoders that keep partly read characters in their own state derive from
// it directly and implement Convert, GetMaxLength and Reset themselves.
#pragma once
#include <atomic>
#include <cstdint>

#include "host/unicode_converters.h"

namespace kelvo {

class BasicDecoder : public UnicodeDecoder {
 public:
  BasicDecoder() = default;
  BasicDecoder(const BasicDecoder&) = delete;
  BasicDecoder& operator=(const BasicDecoder&) = delete;

  // Answers UnicodeDecoder and qvISupports with this object.
  Result QueryInterface(const QvID& iid, void** result) override;
  uint32_t AddRef() override;
  // At zero the count is set to 1 before destruction, so that releases made
  // while the object is being destroyed cannot destroy it a second time.
  uint32_t Release() override;

  // Convert, GetMaxLength and Reset stay abstract.

  virtual ~BasicDecoder() = default;

  // For decoders that never produce more units than bytes:
  // destLength = srcLength, STATUS_OK.
  static Result MaxLengthOnePerByte(int32_t srcLength, int32_t* destLength) {
    *destLength = srcLength;
    return STATUS_OK;
  }

 protected:
  // Atomic: a decoder is used by one thread at a time, but the manager
  // hands one shared decoder per ISO-8859 charset to every caller, and two
  // threads releasing that one must not both see the count reach zero.
  std::atomic<int32_t> refCount{0};
};

}  // namespace kelvo
