/*
 * Provides growable byte and UTF-16 buffers over one shared template that owns the memory and
 * tracks capacity and used length. NewBuffer constructs either kind and must run Init before
 * handing it out, since the storage starts with no memory at all. The byte buffer refills itself
 * from a stream while keeping an unread tail; the UTF-16 buffer leaves filling to its user, who
 * writes through GetBuffer and then calls SetLength.
 */
#include <cstring>

#include "corvo/object.h"
#include "host/qv_buffers.h"
#include "host/qv_memory.h"
#include "host/qv_ptr.h"

namespace corvo {
namespace {

constexpr uint32_t kMinimumSize = 16;

// Storage shared by both buffers: `size` elements of T, `length` in use.
template <class T>
class Storage {
 public:
  ~Storage() { qvMemory::Free(data_); }
  // Rounds small requests up, so 5 gives 16 elements while 100 stays 100. Capacity is thus never
  // zero after success, which Fill's doubling depends on.
  bool Init(uint32_t size) { return Grow(size < kMinimumSize ? kMinimumSize : size); }
  // Only ever enlarges; a smaller or equal size succeeds without doing anything. Growing may move
  // the block, so pointers obtained from GetBuffer earlier must be fetched again.
  bool Grow(uint32_t size) {
    if (size <= size_) return true;
    void* p = qvMemory::Realloc(data_, static_cast<size_t>(size) * sizeof(T));
    // data_ and size_ still describe the old block here, so a failed growth loses nothing.
    if (!p) return false;
    data_ = static_cast<T*>(p);
    size_ = size;
    return true;
  }
  T* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t length_ = 0;
};

class ByteBuffer final : public Object<qvIByteBuffer> {
 public:
  bool Init(uint32_t size) { return s_.Init(size); }
  uint32_t GetLength() override { return s_.length_; }
  uint32_t GetBufferSize() override { return s_.size_; }
  char* GetBuffer() override { return s_.data_; }
  Result Grow(uint32_t size) override { return s_.Grow(size) ? STATUS_OK : STATUS_OUT_OF_MEMORY; }

  // Returns the number of new bytes, or -1 with the reason in *status. Once the arguments are
  // accepted, a failure still leaves the kept bytes at the front and the length equal to keep.
  int32_t Fill(Result* status, qvIInputStream* stream, uint32_t keep) override {
    Result ignored;
    if (!status) status = &ignored;
    if (!stream) {
      *status = STATUS_NULL_POINTER;
      return -1;
    }
    if (keep > s_.length_) {
      *status = STATUS_INVALID_ARG;
      return -1;
    }
    // Moves the last keep bytes to the front: with length 10 and keep 4, bytes 6 to 9 become 0 to
    // 3. The two ranges can overlap, hence memmove.
    if (keep) std::memmove(s_.data_, s_.data_ + (s_.length_ - keep), keep);
    s_.length_ = keep;
    // Grows only when the kept bytes leave no room: 16 kept in a buffer of 16 doubles it to 32 and
    // leaves 16 to read into. Doubling a size above 0x7FFFFFFF would wrap, so it goes to the
    // 32-bit maximum instead, and a buffer already there can't grow.
    if (keep == s_.size_) {
      uint32_t bigger = s_.size_ > 0x7FFFFFFFu ? 0xFFFFFFFFu : s_.size_ * 2;
      if (bigger == s_.size_ || !s_.Grow(bigger)) {
        *status = STATUS_OUT_OF_MEMORY;
        return -1;
      }
    }
    uint32_t room = s_.size_ - keep;
    if (room > 0x7FFFFFFFu) room = 0x7FFFFFFFu;  // the count must fit the result
    uint32_t got = 0;
    *status = stream->Read(s_.data_ + keep, room, &got);
    if (QV_FAILED(*status)) return -1;
    if (got > room) got = room;  // never trust a stream past the room it was given
    s_.length_ = keep + got;
    return static_cast<int32_t>(got);
  }

 private:
  Storage<char> s_;
};

class UnicharBuffer final : public Object<qvIUnicharBuffer> {
 public:
  bool Init(uint32_t size) { return s_.Init(size); }
  uint32_t GetLength() override { return s_.length_; }
  // Changes only the recorded length, within the capacity; the elements themselves are neither
  // cleared nor terminated.
  Result SetLength(uint32_t length) override {
    if (length > s_.size_) return STATUS_INVALID_ARG;
    s_.length_ = length;
    return STATUS_OK;
  }
  uint32_t GetBufferSize() override { return s_.size_; }
  Unichar* GetBuffer() override { return s_.data_; }
  Result Grow(uint32_t size) override { return s_.Grow(size) ? STATUS_OK : STATUS_OUT_OF_MEMORY; }

 private:
  Storage<Unichar> s_;
};

template <class Buffer, class Iface>
Result NewBuffer(qvISupports* outer, uint32_t size, Iface** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  if (outer) return STATUS_NO_AGGREGATION;
  QvPtr<Iface> buffer;
  Result r = ConstructAndQuery<Buffer>(nullptr, Iface::IID, buffer.StartAssignmentVoid());
  if (QV_FAILED(r)) return r;
  // The cast holds because the object was just built as a Buffer. If Init fails, the smart pointer
  // still owns the object and releases it on return.
  if (!static_cast<Buffer*>(buffer.get())->Init(size)) return STATUS_OUT_OF_MEMORY;
  *result = buffer.Forget();
  return STATUS_OK;
}

}  // namespace
}  // namespace corvo

QV_EXPORT Result QV_NewByteBuffer(qvISupports* outer, uint32_t size, qvIByteBuffer** result) {
  return corvo::NewBuffer<corvo::ByteBuffer>(outer, size, result);
}

QV_EXPORT Result QV_NewUnicharBuffer(qvISupports* outer, uint32_t size, qvIUnicharBuffer** result) {
  return corvo::NewBuffer<corvo::UnicharBuffer>(outer, size, result);
}
