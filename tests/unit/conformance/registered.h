// The converters the module offers, read from its component table: every
// contract ID that starts with the decoder or encoder prefix. Both the
// harness and the fuzzer take their subjects from here, so a converter that
// enters the table is checked without new code.
#pragma once
#include <string>
#include <vector>

#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "host/unicode_converters.h"

namespace kelvo::conformance {

inline constexpr char kDecoderContractPrefix[] = UNICODE_DECODER_CONTRACTID_BASE;
inline constexpr char kEncoderContractPrefix[] = UNICODE_ENCODER_CONTRACTID_BASE;

// Charset names with a decoder (or an encoder) in the module's table, in
// table order.
std::vector<std::string> RegisteredDecoders();
std::vector<std::string> RegisteredEncoders();

// A new converter through the component manager, by contract ID; null when
// none is registered under that name.
QvPtr<UnicodeDecoder> CreateDecoder(const std::string& charset);
QvPtr<UnicodeEncoder> CreateEncoder(const std::string& charset);

}  // namespace kelvo::conformance
