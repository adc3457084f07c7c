// A Decoder or Encoder over a converter made elsewhere: for callers inside the project
// that drive the streaming rules over converters of their own (the tests'
// scripted ones, which misbehave in ways the module's do not).
#pragma once
#include <string>

#include "host/qv_ptr.h"
#include "host/unicode_converters.h"
#include "kelvo/kelvo.hpp"

namespace kelvo::api {

// `name` is the charset the Decoder reports; `decoder` must not be null.
Decoder AdoptDecoder(QvPtr<UnicodeDecoder> decoder, std::string name, DecodeErrors errors);

// The same for an Encoder; `probe`, a second converter like `encoder`, is
// asked which characters of the replacements and escapes can be written.
Encoder AdoptEncoder(QvPtr<UnicodeEncoder> encoder, QvPtr<UnicodeEncoder> probe, std::string name,
                     EncodeErrors errors);

}  // namespace kelvo::api
