// libFuzzer target over every registered converter. The first bytes of an
// input pick the converter and the feeding plan, the rest is what it
// converts (bytes for a decoder, UTF-16LE units for an encoder):
//
//   [0..1] converter index (little endian, modulo the number of converters;
//          decoders first, then encoders, in component-table order)
//   [2..3] seed of the plan: piece lengths, output rooms, alignment
//   [4]    flags: bit 0 long pieces (up to 17 bytes, past the 16-byte
//          leftover buffer), bit 1 zero-room probes, bit 2 empty calls,
//          bit 3 ON_ERROR_REPLACE with "?" (else ON_ERROR_SIGNAL),
//          bits 4-5 Finish room (ample, 1, 2, 3), bit 6 ON_ERROR_FALLBACK
//          writing "[XXXX]" (over bit 3)
//   [5..]  payload
//
// Each input checks what the conformance harness checks: no crash, nothing
// written past the destination or outside the reported length, the counts
// each status promises, the same outcome as one call with ample room, and
// the same outcome again after Reset. Any finding aborts with its text.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/qv_module.h"
#include "services/module.h"
#include "tests/unit/conformance/conformance.h"
#include "tests/unit/conformance/engine.h"
#include "tests/unit/conformance/registered.h"

using namespace kelvo;
using namespace kelvo::conformance;

namespace {

struct Subject {
  std::string charset;
  bool decoder;
  unsigned quirks;
};

std::vector<Subject>& Subjects() {
  static std::vector<Subject> subjects;
  return subjects;
}

uint64_t Next(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

Plan MakePlan(uint64_t seed, uint8_t flags, size_t n, bool zeroRoomAllowed) {
  Plan p;
  uint64_t state = seed;
  int32_t maxPiece = (flags & 1) ? 17 : 4;
  for (size_t sum = 0; sum < n;) {
    int32_t len = 1 + static_cast<int32_t>(Next(state) % maxPiece);
    p.pieces.push_back(len);
    sum += len;
  }
  static constexpr int32_t kRooms[] = {1, 2, 3, 4, 7, 0};
  for (int i = 0; i < 5; ++i) p.rooms.push_back(kRooms[Next(state) % 6]);
  p.zeroRoomProbes = (flags & 2) && zeroRoomAllowed;
  p.emptyCalls = flags & 4;
  p.finishRoom = (flags >> 4) & 3;
  static constexpr uint16_t kPoisons[] = {0xA5A5, 0x0000, 0xFFFF};
  p.poison = kPoisons[seed % 3];
  p.shift = static_cast<int32_t>((seed >> 8) % 8);
  return p;
}

[[noreturn]] void Report(const Subject& s, const Findings& f) {
  std::fprintf(stderr, "%s \"%s\":\n%s", s.decoder ? "decoder" : "encoder", s.charset.c_str(),
               f.Summary(4).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QvPtr<qvIComponentManager> cm;
  QvPtr<qvIModule> module;
  Result r = QV_GetComponentManager(cm.StartAssignment());
  if (QV_SUCCEEDED(r)) r = QVGetModule(cm.get(), "kelvo_fuzz", module.StartAssignment());
  if (QV_SUCCEEDED(r)) r = cm->RegisterModule(module.get(), "kelvo_fuzz");
  if (QV_FAILED(r)) {
    std::fprintf(stderr, "cannot register the kelvo module (0x%08X)\n", static_cast<unsigned>(r));
    std::abort();
  }
  auto quirksOf = [](const std::string& name) {
    const Charset* line = FindJoined(name);
    return line ? line->quirks : 0u;
  };
  for (const std::string& name : RegisteredDecoders()) Subjects().push_back({name, true, quirksOf(name)});
  for (const std::string& name : RegisteredEncoders()) Subjects().push_back({name, false, quirksOf(name)});
  std::fprintf(stderr, "kelvo_fuzz_converters: %zu converters\n", Subjects().size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || Subjects().empty()) return 0;
  const Subject& s = Subjects()[(data[0] | data[1] << 8) % Subjects().size()];
  uint64_t seed = data[2] | data[3] << 8;
  uint8_t flags = data[4];
  data += 5;
  size -= 5;
  Findings f;

  if (s.decoder) {
    Bytes in(reinterpret_cast<const char*>(data), size);
    Plan plan = MakePlan(seed, flags, in.size(), !(s.quirks & kNeedsRoom));
    FailureModel model = (s.quirks & kFailuresMoveWithCuts) ? FailureModel::kPrefix : FailureModel::kExact;
    // Decoders whose failures are a property of the bytes go on past each
    // failure as callers do (Reset, one byte past the count).
    plan.recover = model == FailureModel::kExact;
    Plan oneCall;
    oneCall.recover = plan.recover;
    QvPtr<UnicodeDecoder> a = CreateDecoder(s.charset);
    QvPtr<UnicodeDecoder> b = CreateDecoder(s.charset);
    if (!a || !b) return 0;
    DecodeOutcome ref = Decode(*a, in, oneCall, f, "one call");
    DecodeOutcome got = Decode(*b, in, plan, f, "input");
    // A composition cut by the plan reads as its jamo (conformance.h).
    DecodeOutcome refSpelled = ref;
    if (s.quirks & kCompositionsReadWhole) {
      refSpelled.out = SpellSyllablesAsJamo(ref.out);
      got.out = SpellSyllablesAsJamo(got.out);
    }
    CompareDecodes(refSpelled, got, model, "input", f);
    // Reset wherever the plan left the decoder: as new again, or, for a
    // decoder whose Reset keeps its designations, as one that read the same
    // text in one call and was reset.
    if (s.quirks & kResetKeepsDesignations) {
      a->Reset();
      ref = Decode(*a, in, oneCall, f, "one call after Reset");
    }
    if (b->Reset() != STATUS_OK) f.Add("Reset failed");
    CompareDecodes(ref, Decode(*b, in, oneCall, f, "after Reset"), FailureModel::kExact, "after Reset", f);
  } else {
    Text in;
    for (size_t i = 0; i + 1 < size; i += 2) in += static_cast<Unichar>(data[i] | data[i + 1] << 8);
    Plan plan = MakePlan(seed, flags, in.size(), true);
    int32_t behavior = (flags & 64) ? ON_ERROR_FALLBACK : (flags & 8) ? ON_ERROR_REPLACE : ON_ERROR_SIGNAL;
    QvPtr<FallbackEncoder> fallback = behavior == ON_ERROR_FALLBACK ? MakeBracketFallback() : nullptr;
    QvPtr<UnicodeEncoder> a = CreateEncoder(s.charset);
    QvPtr<UnicodeEncoder> b = CreateEncoder(s.charset);
    if (!a || !b) return 0;
    a->SetErrorBehavior(behavior, fallback.get(), u'?');
    b->SetErrorBehavior(behavior, fallback.get(), u'?');
    EncodeOutcome ref = Encode(*a, in, Plan{}, f, "one call");
    EncodeOutcome got = Encode(*b, in, plan, f, "input");
    CompareEncodes(ref, got, "input", f);
    if (b->Reset() != STATUS_OK) f.Add("Reset failed");
    CompareEncodes(ref, Encode(*b, in, Plan{}, f, "after Reset"), "after Reset", f);
  }
  if (!f.empty()) Report(s, f);
  return 0;
}
