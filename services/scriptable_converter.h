// The module's implementation of ScriptableConverter (host/scriptable_converter.h).
#pragma once
#include <cstdint>

#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "host/qv_strings.h"
#include "host/qv_supports.h"
#include "host/unicode_converters.h"
#include "support/plain_counted.h"
#include "support/writable_units.h"
#include "host/scriptable_converter.h"

namespace kelvo {

class ScriptableConverterService final : public PlainCounted<ScriptableConverter> {
 public:
  ScriptableConverterService() = default;
  ScriptableConverterService(const ScriptableConverterService&) = delete;
  ScriptableConverterService& operator=(const ScriptableConverterService&) = delete;

  Result EncodeString(const Unichar* source, char** result) override;
  Result FinishString(char** result) override;
  Result DecodeString(const char* source, Unichar** result) override;
  Result GetCharset(Unichar** result) override;
  Result SetCharset(const Unichar* name) override;

  virtual ~ScriptableConverterService() = default;

 private:
  Result PrepareConverters();

  qvString charset;
  QvPtr<UnicodeEncoder> encoder;
  QvPtr<UnicodeDecoder> decoder;
  // For an encoder that drops units by design: the units it writes; the
  // others become "?" here, as for any other encoder.
  WritableUnits writable;
};

Result CreateScriptableConverter(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
