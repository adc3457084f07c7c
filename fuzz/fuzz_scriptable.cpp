// libFuzzer target over the scriptable converter: a charset (any the module
// has, or a name of the input's own bytes), then a run of EncodeString,
// FinishString, DecodeString and SetCharset calls on pieces of the input,
// so that characters and stateful encodings run across calls.
//
// Checked beyond no crash: results come with success or not at all; no text
// is lost silently: every character handed to EncodeString gives at least
// one byte (its own or "?") by the time FinishString has run; and UTF-8
// text survives EncodeString then DecodeString unchanged.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_module.h"
#include "host/qv_memory.h"
#include "host/scriptable_converter.h"

using namespace kelvo;
using namespace kelvo::fuzz;

namespace {

// Characters of a text: a surrogate pair is one, a lone surrogate one.
size_t Characters(const qvString& text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i, ++n)
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      ++i;
  return n;
}

// Text that UTF-8 carries unchanged both ways: paired surrogates only, and no
// U+FEFF, which the UTF-8 decoder drops wherever it stands.
bool WellFormed(const qvString& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    if (u == 0xFEFF || (u >= 0xDC00 && u <= 0xDFFF)) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

// Whether `charset`'s encoder writes a zero byte for a nonzero character of `text`
// (Big5 writes U+0080 as 0x00 0x80): the C texts handed back end at such a
// byte, so their lengths say nothing of what was lost.
bool WritesZeroByte(const std::string& charset, const qvString& text) {
  QvPtr<ConverterManager> manager;
  QvPtr<UnicodeEncoder> encoder;
  qvString name;
  QV_CopyUTF8toUTF16(charset, name);
  if (QV_FAILED(GetConverterManager(manager)) || QV_FAILED(manager->GetEncoderByName(name, encoder.StartAssignment())))
    return false;
  for (size_t i = 0; i < text.size();) {
    const int32_t units = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF ? 2 : 1;
    // The character alone, then Finish: a held high surrogate is written there.
    char bytes[64];
    int32_t srcLength = units, destLength = 32, finished = 32;
    encoder->Reset();
    if (QV_FAILED(encoder->Convert(text.data() + i, &srcLength, bytes, &destLength))) destLength = 0;
    if (QV_FAILED(encoder->Finish(bytes + destLength, &finished))) finished = 0;
    if (text[i] != 0 && std::memchr(bytes, 0, static_cast<size_t>(destLength + finished)) != nullptr) return true;
    i += static_cast<size_t>(units);
  }
  return false;
}

QvPtr<ScriptableConverter> NewConverter() {
  QvPtr<ScriptableConverter> c = QvCreateInstance<ScriptableConverter>(SCRIPTABLE_CONVERTER_CID);
  if (!c) Fail("no scriptable converter");
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartModule();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Charsets& charsets = StartModule();
  Input in(data, size);
  QvPtr<ScriptableConverter> converter = NewConverter();
  std::string charset = in.Name(charsets.all);
  qvString name;
  QV_CopyUTF8toUTF16(charset, name);
  bool encoderSet = QV_SUCCEEDED(converter->SetCharset(name.c_str()));

  // Characters handed to EncodeString and bytes given back since the last
  // FinishString: at each FinishString the bytes are at least the characters.
  size_t characters = 0, bytes = 0;
  qvString handed;  // the text of those characters
  for (int step = 0; step < 8; ++step) {
    const uint8_t op = in.Byte();
    const size_t length = in.Byte() % 48;
    std::string piece;
    for (size_t i = 0; i < length; ++i) piece += static_cast<char>(in.Byte());
    switch (op % 4) {
      case 0: {  // EncodeString of the piece as UTF-16LE units
        qvString text;
        for (size_t i = 0; i + 1 < piece.size(); i += 2)
          text += static_cast<char16_t>(static_cast<uint8_t>(piece[i]) | static_cast<uint8_t>(piece[i + 1]) << 8);
        text = text.substr(0, text.find(u'\0'));
        char* out = nullptr;
        Result r = converter->EncodeString(text.c_str(), &out);
        if (QV_SUCCEEDED(r) != (out != nullptr)) Fail("EncodeString: result and status disagree");
        if (out) {
          characters += Characters(text);
          handed += text;
          bytes += std::strlen(out);
        }
        qvMemory::Free(out);
        break;
      }
      case 1: {
        char* out = nullptr;
        Result r = converter->FinishString(&out);
        if (QV_SUCCEEDED(r) != (out != nullptr)) Fail("FinishString: result and status disagree");
        if (out) {
          bytes += std::strlen(out);
          // Zero bytes end the C texts handed back, so an encoder that
          // wrote one for a nonzero character is not held to the count
          // (UTF-16 and UTF-32 among them).
          if (encoderSet && bytes < characters && !WritesZeroByte(charset, handed))
            Fail("characters were lost without a \"?\" in " + charset);
        }
        // A failed FinishString reported the text as it was (a high
        // surrogate left without its low half, say), so the count starts over.
        characters = bytes = 0;
        handed.clear();
        qvMemory::Free(out);
        break;
      }
      case 2: {
        piece = piece.substr(0, piece.find('\0'));
        Unichar* out = nullptr;
        Result r = converter->DecodeString(piece.c_str(), &out);
        if (QV_SUCCEEDED(r) != (out != nullptr)) Fail("DecodeString: result and status disagree");
        qvMemory::Free(out);
        break;
      }
      case 3: {
        charset = in.Name(charsets.all);
        QV_CopyUTF8toUTF16(charset, name);
        encoderSet = QV_SUCCEEDED(converter->SetCharset(name.c_str()));
        characters = bytes = 0;
        handed.clear();
        Unichar* got = nullptr;
        if (QV_SUCCEEDED(converter->GetCharset(&got)) && got && qvString(got) != name.substr(0, name.find(u'\0')))
          Fail("GetCharset does not give the name set");
        qvMemory::Free(got);
        break;
      }
    }
  }

  // UTF-8 round trip of the whole input's units on a fresh converter.
  QvPtr<ScriptableConverter> utf8 = NewConverter();
  if (QV_FAILED(utf8->SetCharset(u"UTF-8"))) Fail("SetCharset(UTF-8) failed");
  qvString text;
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  text = text.substr(0, text.find(u'\0'));
  if (WellFormed(text)) {
    char* encoded = nullptr;
    if (QV_FAILED(utf8->EncodeString(text.c_str(), &encoded)) || !encoded) Fail("EncodeString(UTF-8) failed");
    Unichar* decoded = nullptr;
    if (QV_FAILED(utf8->DecodeString(encoded, &decoded)) || !decoded || qvString(decoded) != text)
      Fail("UTF-8 text did not survive EncodeString then DecodeString: " +
           Difference(text, decoded ? qvString(decoded) : qvString()));
    qvMemory::Free(decoded);
    qvMemory::Free(encoded);
  }
  return 0;
}
