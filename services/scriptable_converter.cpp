#include "services/scriptable_converter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "support/component_constructor.h"
#include "host/charset_converter_manager.h"
#include "host/qv_atom.h"
#include "host/qv_memory.h"

namespace kelvo {

namespace {

// Room for the bytes that close a stateful encoding.
constexpr int32_t kFinishRoom = 32;
constexpr Unichar kQuestionMark = u'?';

// A growing output block from the host allocator, freed unless handed on.
// GetMaxLength does not count what a converter already holds (the rest of a
// character begun in an earlier call), so a call may need more room than
// it said; the block then grows instead of the text being cut.
template <class Unit>
class GrowingBlock {
 public:
  ~GrowingBlock() { qvMemory::Free(data_); }

  bool Allocate(int32_t room) {
    room_ = room < 0 ? 0 : room;
    // The largest room any call may need: a converter that asks for more
    // is not making progress.
    limit_ = static_cast<int64_t>(room_) * 4 + 256;
    data_ = static_cast<Unit*>(qvMemory::Alloc((static_cast<size_t>(room_) + 1) * sizeof(Unit)));
    return data_ != nullptr;
  }
  bool Grow() {
    int64_t room = static_cast<int64_t>(room_) * 2 + 16;
    if (room > limit_ || room > INT32_MAX - 1) return false;
    void* grown = qvMemory::Realloc(data_, (static_cast<size_t>(room) + 1) * sizeof(Unit));
    if (!grown) return false;
    data_ = static_cast<Unit*>(grown);
    room_ = static_cast<int32_t>(room);
    return true;
  }
  // Terminates the `used` units and hands the block to the caller.
  Unit* Release(int32_t used) {
    data_[used] = 0;
    return std::exchange(data_, nullptr);
  }

  Unit* data() const { return data_; }
  int32_t room() const { return room_; }

 private:
  Unit* data_ = nullptr;
  int32_t room_ = 0;
  int64_t limit_ = 0;
};

// Runs the converter's Convert over all of src[0 .. n-1], growing `out` when
// the room runs short. `written` counts the units in `out`. Stops at the
// first status that is not more-output: a failure, a character the charset
// lacks (STATUS_ENC_NO_MAPPING, `*consumed` then counting it) or the end.
// `*noRoom` tells a block that could not grow apart from the converter's
// own failures.
template <class Converter, class In, class Out>
Result ConvertAll(Converter* converter, const In* src, int32_t n, GrowingBlock<Out>& out, int32_t& written,
                  int32_t* consumed, bool* noRoom) {
  *noRoom = false;
  int32_t pos = 0;
  for (;;) {
    int32_t srcLength = n - pos;
    int32_t destLength = out.room() - written;
    const int32_t offeredSrc = srcLength;
    const int32_t offeredDest = destLength;
    Result r = converter->Convert(src + pos, &srcLength, out.data() + written, &destLength);
    if (QV_FAILED(r)) {
      *consumed = pos;
      return r;
    }
    srcLength = std::clamp(srcLength, 0, offeredSrc);
    written += std::clamp(destLength, 0, offeredDest);
    pos += srcLength;
    if (r == STATUS_MORE_OUTPUT || r == STATUS_ENC_MORE_OUTPUT) {
      if (!out.Grow()) {
        *consumed = pos;
        *noRoom = true;
        return STATUS_OUT_OF_MEMORY;
      }
      continue;
    }
    *consumed = pos;
    return r;
  }
}

}  // namespace

Result ScriptableConverterService::SetCharset(const Unichar* name) {
  charset = name ? qvString(name) : qvString();
  return PrepareConverters();
}

Result ScriptableConverterService::PrepareConverters() {
  encoder = nullptr;
  QvPtr<CharsetCatalog> catalog;
  Result r = GetConverterManager(catalog);
  if (QV_FAILED(r)) return r;

  QvPtr<qvIAtom> atom;
  r = catalog->ResolveCharset(charset.c_str(), atom.StartAssignment());
  if (QV_FAILED(r)) return r;
  r = catalog->GetEncoderForAtom(atom.get(), encoder.StartAssignment());
  if (QV_FAILED(r)) return r;
  r = encoder->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, kQuestionMark);
  writable.Probe(encoder.get(), r);
  // An encoder that cannot replace drops by design: its units are screened.
  if (r == STATUS_NOT_IMPLEMENTED) r = STATUS_OK;
  if (QV_FAILED(r)) return r;
  decoder = nullptr;
  return catalog->GetDecoderForAtom(atom.get(), decoder.StartAssignment());
}

Result ScriptableConverterService::GetCharset(Unichar** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = QV_ToNewUnicode(std::u16string_view(charset));
  return *result ? STATUS_OK : STATUS_OUT_OF_MEMORY;
}

Result ScriptableConverterService::EncodeString(const Unichar* source, char** result) {
  if (!result) return STATUS_NULL_POINTER;
  if (!encoder) return STATUS_FAILURE;
  *result = nullptr;
  if (!source) return STATUS_NULL_POINTER;

  const size_t units = QV_StringLength(source);
  if (units > INT32_MAX) return STATUS_OUT_OF_MEMORY;
  const int32_t n = static_cast<int32_t>(units);
  int32_t max = 0;
  if (QV_FAILED(encoder->GetMaxLength(source, n, &max))) return STATUS_FAILURE;
  GrowingBlock<char> out;
  if (!out.Allocate(max)) return STATUS_OUT_OF_MEMORY;

  int32_t written = 0;
  auto question = [&]() {
    int32_t one = 0;
    bool noRoom = false;
    Result r = ConvertAll(encoder.get(), &kQuestionMark, 1, out, written, &one, &noRoom);
    return QV_FAILED(r) ? (noRoom ? STATUS_OUT_OF_MEMORY : STATUS_FAILURE) : STATUS_OK;
  };
  // Encodes source[from .. to-1].
  auto encodeRun = [&](int32_t pos, int32_t to) {
    int32_t heldAt = -1;
    while (pos < to) {
      int32_t consumed = 0;
      bool noRoom = false;
      Result r = ConvertAll(encoder.get(), source + pos, to - pos, out, written, &consumed, &noRoom);
      if (QV_FAILED(r)) return noRoom ? STATUS_OUT_OF_MEMORY : STATUS_FAILURE;
      pos += consumed;
      if (r != STATUS_ENC_NO_MAPPING) break;
      // Encoders that ignore the replacement setting (the GB family) still
      // report the character they lack; it becomes "?" like everywhere else
      // instead of ending the text. Reported with nothing taken, it is one
      // the encoder held from the call before (a high surrogate whose low
      // half did not come), and the text goes on where it was; an encoder
      // that says so twice at one place has the character there taken as
      // the one it lacks, so that the text always moves on.
      if (consumed == 0) {
        if (heldAt == pos) ++pos;
        heldAt = pos;
      }
      if (Result q = question(); QV_FAILED(q)) return q;
    }
    return STATUS_OK;
  };
  // An encoder that drops by design gets only the units it writes; each
  // other character (a pair is one) becomes "?".
  int32_t pos = 0;
  while (pos < n) {
    int32_t run = pos;
    while (run < n && writable.Writable(source[run])) ++run;
    if (Result r = encodeRun(pos, run); QV_FAILED(r)) return r;
    if (run == n) break;
    pos = run + 1;
    if (source[run] >= 0xD800 && source[run] <= 0xDBFF && pos < n && source[pos] >= 0xDC00 && source[pos] <= 0xDFFF)
      ++pos;
    if (Result q = question(); QV_FAILED(q)) return q;
  }
  *result = out.Release(written);
  return STATUS_OK;
}

Result ScriptableConverterService::FinishString(char** result) {
  if (!result) return STATUS_NULL_POINTER;
  if (!encoder) return STATUS_FAILURE;
  *result = nullptr;
  auto* buffer = static_cast<char*>(qvMemory::Alloc(kFinishRoom + 1));
  if (!buffer) return STATUS_OUT_OF_MEMORY;
  int32_t written = kFinishRoom;
  Result r = encoder->Finish(buffer, &written);
  if (QV_FAILED(r)) {
    qvMemory::Free(buffer);
    return r;
  }
  if (written < 0 || written > kFinishRoom) written = 0;
  buffer[written] = 0;
  *result = buffer;
  return r;
}

Result ScriptableConverterService::DecodeString(const char* source, Unichar** result) {
  if (!result) return STATUS_NULL_POINTER;
  if (!decoder) return STATUS_FAILURE;
  *result = nullptr;
  if (!source) return STATUS_NULL_POINTER;

  const size_t bytes = std::strlen(source);
  if (bytes > INT32_MAX) return STATUS_OUT_OF_MEMORY;
  const int32_t n = static_cast<int32_t>(bytes);
  int32_t max = 0;
  if (QV_FAILED(decoder->GetMaxLength(source, n, &max))) return STATUS_FAILURE;
  GrowingBlock<Unichar> out;
  if (!out.Allocate(max)) return STATUS_OUT_OF_MEMORY;
  int32_t written = 0;
  int32_t consumed = 0;
  bool noRoom = false;
  Result r = ConvertAll(decoder.get(), source, n, out, written, &consumed, &noRoom);
  if (QV_FAILED(r)) return noRoom ? STATUS_OUT_OF_MEMORY : STATUS_FAILURE;
  *result = out.Release(written);
  return STATUS_OK;
}

Result CreateScriptableConverter(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<ScriptableConverterService>(outer, iid, result);
}

}  // namespace kelvo
