// Differential libFuzzer target over the converter input stream: the same
// bytes read through a small block, short source reads and small Read
// counts, and through one large block in one source read and one Read,
// give the same text, the same end status and the same failure offset.
//
//   [0..1] decoder (index into the manager's list)
//   [2]    bit 0: replace malformed input by U+FFFD; bits 1-7: block size
//          (0: the default block, else 1..127 bytes)
//   [3]    bytes per source read (0: all there is)
//   [4]    units per Read (1..256)
//   [5..]  the source bytes
//
// Each Read writes at an offset into a destination with guard units around
// its count; a write outside is a finding too. Decoders that read the
// eight-byte Hangul composition only whole (the conformance table's
// kCompositionsReadWhole) read a cut one as its four jamo: for them the two
// texts are compared with every syllable spelled as those jamo, as the
// conformance harness does.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_module.h"
#include "host/converter_input_stream.h"
#include "host/qv_input_stream.h"
#include "tests/unit/conformance/conformance.h"

using namespace kelvo;
using namespace kelvo::fuzz;

namespace {

constexpr Unichar kGuard = 0xBEEF;

struct Plan {
  int32_t block = 0;
  uint32_t maxRead = 0;
  uint32_t count = 1;
};

struct Run {
  std::u16string text;
  Result end = STATUS_OK;
  uint64_t failureOffset = 0;
  bool operator==(const Run&) const = default;
};

Run ReadAll(std::string_view bytes, const qvString& charset, bool replace, const Plan& plan) {
  Run run;
  QvPtr<qvIInputStream> source;
  if (QV_FAILED(QV_NewByteInputStream(bytes.data(), static_cast<uint32_t>(bytes.size()), source.StartAssignment(),
                                      plan.maxRead)))
    Fail("no byte stream");
  QvPtr<ConverterInputStream> stream = QvCreateInstance<ConverterInputStream>(CONVERTER_INPUT_STREAM_CID);
  if (!stream) Fail("no converter input stream");
  if (QV_FAILED(stream->Init(source.get(), charset.c_str(), plan.block, replace))) Fail("Init failed");
  constexpr uint32_t kOffset = 3;
  std::vector<Unichar> dest(kOffset + plan.count + 4);
  for (size_t calls = 0; calls < 8 * bytes.size() + 64; ++calls) {
    std::fill(dest.begin(), dest.end(), kGuard);
    uint32_t n = 0xDEAD;
    Result r = stream->Read(dest.data(), kOffset, plan.count, &n);
    for (uint32_t i = 0; i < kOffset; ++i)
      if (dest[i] != kGuard) Fail("Read wrote before its offset");
    for (size_t i = kOffset + plan.count; i < dest.size(); ++i)
      if (dest[i] != kGuard) Fail("Read wrote past its count");
    if (n > plan.count) Fail("Read reported more units than asked for");
    if (n == 0) {
      run.end = r;
      QvPtr<ConverterInputStreamFailure> failure;
      if (QV_SUCCEEDED(stream->QueryInterface(ConverterInputStreamFailure::IID, failure.StartAssignmentVoid())) &&
          failure)
        failure->GetFailureOffset(&run.failureOffset);
      // Only a failure has an offset to compare.
      if (QV_SUCCEEDED(run.end)) run.failureOffset = 0;
      return run;
    }
    if (r != STATUS_OK) Fail("Read gave units with a status other than success");
    run.text.append(dest.data() + kOffset, dest.data() + kOffset + n);
  }
  Fail("the stream never ended");
}

std::string Describe(const std::string& charset, bool replace, const Plan& p, const Run& ref, const Run& got) {
  auto show = [](const Run& r) {
    std::string s = std::to_string(r.text.size()) + " units, end " + std::to_string(static_cast<uint32_t>(r.end)) +
                    ", failure offset " + std::to_string(r.failureOffset) + ":";
    for (char16_t u : r.text.substr(0, 24)) s += " " + std::to_string(u);
    return s;
  };
  return charset + (replace ? " (replacing)" : "") + ", block " + std::to_string(p.block) + ", source reads of " +
         std::to_string(p.maxRead) + ", Read count " + std::to_string(p.count) + "\n  one block: " + show(ref) +
         "\n  cut:       " + show(got);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartModule();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const Charsets& charsets = StartModule();
  const std::string& charset = charsets.decoders[(data[0] | data[1] << 8) % charsets.decoders.size()];
  const bool replace = data[2] & 1;
  Plan plan;
  plan.block = data[2] >> 1;
  plan.maxRead = data[3] % 19;
  plan.count = 1 + data[4] % 256;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 5, size - 5);
  qvString name;
  QV_CopyUTF8toUTF16(charset, name);

  Plan whole;
  whole.block = static_cast<int32_t>(std::max<size_t>(bytes.size() + 16, 64));
  whole.count = static_cast<uint32_t>(bytes.size() * 2 + 16);
  Run ref = ReadAll(bytes, name, replace, whole);
  Run got = ReadAll(bytes, name, replace, plan);
  const conformance::Charset* line = conformance::FindJoined(charset);
  if (line && (line->quirks & conformance::kCompositionsReadWhole)) {
    ref.text = conformance::SpellSyllablesAsJamo(ref.text);
    got.text = conformance::SpellSyllablesAsJamo(got.text);
  }
  if (!(ref == got)) Fail("the cuts changed what was read: " + Describe(charset, replace, plan, ref, got));
  return 0;
}
