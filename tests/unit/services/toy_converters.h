// Converters the services tests register under charset names of their own,
// to reach what no real charset shows on demand: a decoder that reports
// malformed input even when its destination is full and writes two units
// for one byte, and an encoder that reports every character it lacks
// whatever its error behaviour (as the GB-family encoders do).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "host/unicode_converters.h"

namespace kelvo::servicestest {

inline constexpr char kToyDecoderCharset[] = "x-kelvo-toy-wide";
inline constexpr char kToyEncoderCharset[] = "x-kelvo-toy-signal";
inline constexpr QvID kToyDecoderCid = QvMakeID("{5b1e0f3a-7c42-4d19-9e6b-2f8a4c7d1e01}");
inline constexpr QvID kToyEncoderCid = QvMakeID("{5b1e0f3a-7c42-4d19-9e6b-2f8a4c7d1e02}");

template <class Face>
class ToyBase : public Face {
 public:
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == Face::IID || iid == QV_ISUPPORTS_IID) {
      *result = static_cast<Face*>(this);
      AddRef();
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++refCount); }
  uint32_t Release() override {
    if (--refCount != 0) return static_cast<uint32_t>(refCount);
    delete this;
    return 0;
  }
  virtual ~ToyBase() = default;

 private:
  int32_t refCount = 0;
};

// Byte 0xFE decodes to "XY", 0xFF is malformed (reported at its offset,
// before any test for room), every other byte to itself.
class ToyWideDecoder final : public ToyBase<UnicodeDecoder> {
 public:
  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override {
    int32_t in = 0, out = 0;
    const int32_t n = *srcLength, room = *destLength;
    Result r = STATUS_OK;
    for (; in < n; ++in) {
      auto b = static_cast<uint8_t>(src[in]);
      if (b == 0xFF) {
        r = STATUS_ILLEGAL_INPUT;
        break;
      }
      int32_t need = b == 0xFE ? 2 : 1;
      if (room - out < need) {
        r = STATUS_MORE_OUTPUT;
        break;
      }
      if (b == 0xFE) {
        dest[out++] = u'X';
        dest[out++] = u'Y';
      } else {
        dest[out++] = b;
      }
    }
    *srcLength = in;
    *destLength = out;
    return r;
  }
  Result GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) override {
    *destLength = 2 * srcLength;
    return STATUS_OK;
  }
  Result Reset() override { return STATUS_OK; }
};

// ASCII only; anything else ends the call with STATUS_ENC_NO_MAPPING, the
// character counted as consumed, whatever the error behaviour says.
class ToySignalEncoder final : public ToyBase<UnicodeEncoder> {
 public:
  Result Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override {
    int32_t in = 0, out = 0;
    const int32_t n = *srcLength, room = *destLength;
    Result r = STATUS_OK;
    for (; in < n; ++in) {
      if (src[in] >= 0x80) {
        ++in;
        r = STATUS_ENC_NO_MAPPING;
        break;
      }
      if (out == room) {
        r = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      dest[out++] = static_cast<char>(src[in]);
    }
    *srcLength = in;
    *destLength = out;
    return r;
  }
  Result Finish(char*, int32_t* destLength) override {
    *destLength = 0;
    return STATUS_OK;
  }
  Result GetMaxLength(const Unichar*, int32_t srcLength, int32_t* destLength) override {
    *destLength = srcLength;
    return STATUS_OK;
  }
  Result Reset() override { return STATUS_OK; }
  Result SetErrorBehavior(int32_t, FallbackEncoder*, Unichar) override { return STATUS_OK; }
};

template <class T, class Face>
class ToyFactory final : public qvIFactory {
 public:
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == QV_IFACTORY_IID || iid == QV_ISUPPORTS_IID) {
      *result = static_cast<qvIFactory*>(this);
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  Result CreateInstance(qvISupports* outer, const QvID& iid, void** result) override {
    if (result) *result = nullptr;
    if (outer) return STATUS_NO_AGGREGATION;
    auto* object = new T;
    object->AddRef();
    Result r = object->QueryInterface(iid, result);
    object->Release();
    return r;
  }
};

// Both toys are registered under their charset names while an object of
// this class lives.
class ScopedToyConverters {
 public:
  ScopedToyConverters() {
    QvPtr<qvIComponentManager> cm;
    EXPECT_EQ(QV_GetComponentManager(cm.StartAssignment()), STATUS_OK);
    EXPECT_EQ(cm->RegisterFactory(kToyDecoderCid, "toy decoder",
                                  UNICODE_DECODER_CONTRACTID_BASE "x-kelvo-toy-wide", &decoders),
              STATUS_OK);
    EXPECT_EQ(cm->RegisterFactory(kToyEncoderCid, "toy encoder",
                                  UNICODE_ENCODER_CONTRACTID_BASE "x-kelvo-toy-signal", &encoders),
              STATUS_OK);
  }
  ~ScopedToyConverters() {
    QvPtr<qvIComponentManager> cm;
    if (QV_FAILED(QV_GetComponentManager(cm.StartAssignment()))) return;
    cm->UnregisterFactory(kToyDecoderCid);
    cm->UnregisterFactory(kToyEncoderCid);
  }
  ScopedToyConverters(const ScopedToyConverters&) = delete;
  ScopedToyConverters& operator=(const ScopedToyConverters&) = delete;

 private:
  ToyFactory<ToyWideDecoder, UnicodeDecoder> decoders;
  ToyFactory<ToySignalEncoder, UnicodeEncoder> encoders;
};

}  // namespace kelvo::servicestest
