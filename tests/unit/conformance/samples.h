// The inputs the harness feeds a charset's converters, made from the charset
// itself so that no converter needs hand-written samples to be checked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/unit/conformance/conformance.h"

namespace kelvo::conformance {

struct TextSamples {
  std::vector<Text> inputs;
  // Characters the encoder can write, picked across its representable set
  // (a multilingual text when it offers no set). Never U+FEFF, which the
  // Unicode decoders drop.
  std::vector<Unichar> representable;
  // Whether the encoder offers a representable set (CharRepresentable).
  bool haveSet = false;
  // Characters outside the representable set (none when it has no set).
  std::vector<Unichar> unrepresentable;
  // The representable characters as one text.
  Text representableText;
  // What Reset tests convert afterwards: representable, unrepresentable and
  // supplementary characters.
  Text fresh;
};

struct ByteSamples {
  std::vector<Bytes> inputs;
  Bytes fresh;
};

// `encoder` is null when the charset has no encoder; its error behaviour is
// set by this function.
TextSamples MakeTextSamples(UnicodeEncoder* encoder, const Charset* line, uint64_t seed);
// `text` comes from MakeTextSamples when the charset has an encoder, and
// `makeEncoder` then writes the valid bytes; otherwise only adversarial and
// the line's own bytes are used.
ByteSamples MakeByteSamples(const EncoderFactory* makeEncoder, const TextSamples* text, const Charset* line,
                            uint64_t seed);

// A stable seed per charset, so each charset gets its own random inputs and
// every run gets the same ones.
uint64_t SeedFor(const std::string& charset);

// Bytes of `text` written by a fresh encoder in one call, Finish included.
Bytes EncodeAll(const EncoderFactory& make, const Text& text);

}  // namespace kelvo::conformance
