// The "Unicode Encoder / Decoder for Script" component: a converter for one
// charset that works on whole zero-terminated strings, for callers (script)
// that cannot drive converters themselves.
//
// It holds one encoder and one decoder of the charset last set. Neither is
// ever reset: a character cut between two calls is completed by the next
// one, and a stateful encoding stays open until FinishString. Every result
// is a new text from the host allocator (qvMemory::Free it).
//
// Slot order after the three qvISupports slots: EncodeString, FinishString,
// DecodeString, GetCharset, SetCharset; the implementation's deleting
// destructor follows.
#pragma once
#include <cstdint>

#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "host/qv_strings.h"
#include "host/qv_supports.h"
#include "host/unicode_converters.h"

namespace kelvo {

// The class ID and the interface ID are the same value.
inline constexpr QvID SCRIPTABLE_CONVERTER_IID = QvMakeID("{0A698C44-3BFF-11D4-9649-00C0CA135B4E}");
inline constexpr QvID SCRIPTABLE_CONVERTER_CID = QvMakeID("{0a698c44-3bff-11d4-9649-00c0ca135b4e}");
// The one contract ID without a ";1" version suffix.
#define SCRIPTABLE_CONVERTER_CONTRACTID QV_CONTRACT_PREFIX "/intl/scriptableunicodeconverter"

class ScriptableConverter : public qvISupports {
 public:
  static constexpr QvID IID = SCRIPTABLE_CONVERTER_IID;
  // `source` in the charset; characters it lacks become "?".
  virtual Result EncodeString(const Unichar* source, char** result) = 0;
  // The bytes that return the encoder to its initial state.
  virtual Result FinishString(char** result) = 0;
  // `source` decoded; malformed input fails the call.
  virtual Result DecodeString(const char* source, Unichar** result) = 0;
  virtual Result GetCharset(Unichar** result) = 0;
  // Stores the name (null: empty) and gets fresh converters for it; a
  // failure leaves the steps done before it as they are.
  virtual Result SetCharset(const Unichar* name) = 0;

 protected:
  ~ScriptableConverter() = default;
};

}  // namespace kelvo
