/*
 * Checks the memory and file input streams, then the byte and UTF-16 buffers that sit on top of
 * such data. Sample supplies a fixed byte pattern and ReadAll drains a stream, so that contents
 * can be compared whole whatever the piece size. The byte buffer tests feed Fill from a real
 * stream and from FailingStream, which misbehaves on purpose. Output variables often start with a
 * junk value, so that a call that forgets to set them is noticed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "corvo/object.h"
#include "host/qv_buffers.h"
#include "host/qv_input_stream.h"
#include "host/qv_ptr.h"

namespace {

// Drains the stream in pieces of at most chunk bytes. A short read is normal and the loop goes on;
// only a successful read of 0 bytes means the end.
std::string ReadAll(qvIInputStream* s, uint32_t chunk) {
  std::string out;
  std::string buf(chunk, '\0');
  for (;;) {
    uint32_t n = 12345;
    EXPECT_EQ(s->Read(buf.data(), chunk, &n), STATUS_OK);
    EXPECT_LE(n, chunk);
    if (n == 0) break;
    out.append(buf.data(), n);
  }
  return out;
}

// Since 7 and 256 share no factor, the pattern runs through all 256 byte values, zero included,
// before it repeats. Text handling that stops at a zero byte would therefore show up.
std::string Sample() {
  std::string s;
  for (int i = 0; i < 1000; ++i) s += static_cast<char>(i * 7);
  return s;
}

TEST(QvByteInputStream, ReadsEverythingInAnyPieceSize) {
  const std::string data = Sample();
  for (uint32_t chunk : {1u, 2u, 7u, 999u, 1000u, 4096u}) {
    // The contents must come out the same for all 18 pairs of chunk and maxRead.
    for (uint32_t maxRead : {0u, 1u, 3u}) {
      QvPtr<qvIInputStream> s;
      ASSERT_EQ(QV_NewByteInputStream(data.data(), static_cast<uint32_t>(data.size()), s.StartAssignment(), maxRead),
                STATUS_OK);
      uint64_t avail = 0;
      ASSERT_EQ(s->Available(&avail), STATUS_OK);
      EXPECT_EQ(avail, data.size());
      EXPECT_EQ(ReadAll(s.get(), chunk), data) << chunk << " " << maxRead;
      ASSERT_EQ(s->Available(&avail), STATUS_OK);
      EXPECT_EQ(avail, 0u);
    }
  }
}

TEST(QvByteInputStream, CopiesItsDataAndClosesForGood) {
  char data[] = "abc";
  QvPtr<qvIInputStream> s;
  ASSERT_EQ(QV_NewByteInputStream(data, 3, s.StartAssignment()), STATUS_OK);
  // The caller's array changes after the stream is made; reading "ab" below shows that the stream
  // has its own copy.
  data[0] = 'X';
  char buf[8];
  uint32_t n = 0;
  ASSERT_EQ(s->Read(buf, 2, &n), STATUS_OK);
  EXPECT_EQ(std::string(buf, n), "ab");
  EXPECT_EQ(s->Close(), STATUS_OK);
  EXPECT_EQ(s->Close(), STATUS_OK);
  // A read on a closed stream must also reset the count, so it starts at a value that is not 0.
  n = 99;
  EXPECT_EQ(s->Read(buf, 8, &n), STATUS_STREAM_CLOSED);
  EXPECT_EQ(n, 0u);
  uint64_t avail = 99;
  EXPECT_EQ(s->Available(&avail), STATUS_STREAM_CLOSED);
  // An empty stream ends at once.
  ASSERT_EQ(QV_NewByteInputStream(nullptr, 0, s.StartAssignment()), STATUS_OK);
  EXPECT_EQ(ReadAll(s.get(), 4), "");
  // Null data is accepted above with length 0, but refused as soon as a length is claimed.
  EXPECT_EQ(QV_NewByteInputStream(nullptr, 1, s.StartAssignment()), STATUS_NULL_POINTER);
}

TEST(QvFileInputStream, ReadsAFileAndReportsWhatIsLeft) {
  // mkstemp writes the chosen name over the X characters, so the path has to be a writable array.
  char path[] = "/tmp/corvo-stream-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string data = Sample();
  // The temporary ofstream is destroyed at the end of this statement, which flushes and closes the
  // file before the input stream opens it.
  std::ofstream(path, std::ios::binary) << data;
  QvPtr<qvIInputStream> s;
  ASSERT_EQ(QV_NewFileInputStream(path, s.StartAssignment()), STATUS_OK);
  char buf[100];
  uint32_t n = 0;
  ASSERT_EQ(s->Read(buf, 100, &n), STATUS_OK);
  EXPECT_EQ(n, 100u);
  uint64_t avail = 0;
  ASSERT_EQ(s->Available(&avail), STATUS_OK);
  EXPECT_EQ(avail, data.size() - 100);
  EXPECT_EQ(std::string(buf, 100) + ReadAll(s.get(), 333), data);
  ASSERT_EQ(s->Close(), STATUS_OK);
  EXPECT_EQ(s->Read(buf, 1, &n), STATUS_STREAM_CLOSED);
  EXPECT_EQ(n, 0u);
  std::remove(path);

  EXPECT_EQ(QV_NewFileInputStream("/nonexistent/file", s.StartAssignment()), STATUS_NOT_AVAILABLE);
  EXPECT_FALSE(s);
  // A directory is refused when the stream is created, not at the first read.
  EXPECT_EQ(QV_NewFileInputStream("/tmp", s.StartAssignment()), STATUS_NOT_AVAILABLE);
}

// A stream that fails after handing out its bytes, and one that claims to
// have read more than it was given room for.
class FailingStream final : public corvo::Object<qvIInputStream> {
 public:
  // A claim of 0 makes Read fail; any other value is reported as the number of bytes read,
  // whatever count was.
  explicit FailingStream(uint32_t claim) : claim_(claim) {}
  Result Read(char* buffer, uint32_t count, uint32_t* read) override {
    if (claim_) {
      // Only count bytes are written, so the buffer itself is not overrun and the reported number
      // is the only thing wrong.
      std::memset(buffer, 'z', count);
      *read = claim_;
      return STATUS_OK;
    }
    *read = 0;
    return STATUS_FAILURE;
  }
  Result Available(uint64_t* r) override {
    *r = 0;
    return STATUS_OK;
  }
  Result Close() override { return STATUS_OK; }

 private:
  uint32_t claim_;
};

TEST(QvByteBuffer, FillKeepsTheTailAndReadsAfterIt) {
  QvPtr<qvIByteBuffer> buf;
  ASSERT_EQ(QV_NewByteBuffer(nullptr, 32, buf.StartAssignment()), STATUS_OK);
  EXPECT_EQ(buf->GetBufferSize(), 32u);
  EXPECT_EQ(buf->GetLength(), 0u);
  const std::string data = Sample().substr(0, 80);
  QvPtr<qvIInputStream> s;
  ASSERT_EQ(QV_NewByteInputStream(data.data(), 80, s.StartAssignment()), STATUS_OK);

  Result status = 1;
  // Fill returns the number of new bytes, while GetLength also counts the kept ones. The last
  // argument says how many bytes at the end of the current content to keep.
  EXPECT_EQ(buf->Fill(&status, s.get(), 0), 32);
  EXPECT_EQ(status, STATUS_OK);
  EXPECT_EQ(std::string(buf->GetBuffer(), buf->GetLength()), data.substr(0, 32));
  // Keep 5 bytes: they move to the front, 27 new ones follow.
  EXPECT_EQ(buf->Fill(&status, s.get(), 5), 27);
  EXPECT_EQ(std::string(buf->GetBuffer(), buf->GetLength()), data.substr(27, 32));
  // Keeping all 32 grows the room instead of reading nothing.
  EXPECT_EQ(buf->Fill(&status, s.get(), 32), 21);
  EXPECT_GE(buf->GetBufferSize(), 64u);
  // The first two fills took 32 + 27 = 59 of the 80 bytes, so 21 are left. With the 32 kept bytes
  // that makes 53, starting at offset 27.
  EXPECT_EQ(std::string(buf->GetBuffer(), buf->GetLength()), data.substr(27, 53));
  // The end of the stream.
  EXPECT_EQ(buf->Fill(&status, s.get(), 3), 0);
  // The end of the stream gives 0 with STATUS_OK, which sets it apart from a failure, where Fill
  // returns -1.
  EXPECT_EQ(status, STATUS_OK);
  EXPECT_EQ(std::string(buf->GetBuffer(), buf->GetLength()), data.substr(77, 3));
  // Keeping more than there is.
  EXPECT_EQ(buf->Fill(&status, s.get(), 4), -1);
  EXPECT_EQ(status, STATUS_INVALID_ARG);
}

TEST(QvByteBuffer, FillReportsStreamFailuresAndDistrustsOverlongReads) {
  QvPtr<qvIByteBuffer> buf;
  ASSERT_EQ(QV_NewByteBuffer(nullptr, 16, buf.StartAssignment()), STATUS_OK);
  QvPtr<qvIInputStream> liar;
  corvo::ConstructAndQuery<FailingStream>(nullptr, qvIInputStream::IID, liar.StartAssignmentVoid(), 1000u);
  Result status = 1;
  // The stream claims 1000 bytes but there was room for 16, so both the result and the length must
  // be cut to 16.
  EXPECT_EQ(buf->Fill(&status, liar.get(), 0), 16);
  EXPECT_EQ(buf->GetLength(), 16u);
  QvPtr<qvIInputStream> failing;
  corvo::ConstructAndQuery<FailingStream>(nullptr, qvIInputStream::IID, failing.StartAssignmentVoid(), 0u);
  EXPECT_EQ(buf->Fill(&status, failing.get(), 2), -1);
  EXPECT_EQ(status, STATUS_FAILURE);
  // The 2 kept bytes stay in the buffer although the read after them failed.
  EXPECT_EQ(buf->GetLength(), 2u);
  EXPECT_EQ(buf->Fill(&status, nullptr, 0), -1);
  EXPECT_EQ(status, STATUS_NULL_POINTER);
}

TEST(QvUnicharBuffer, RoomLengthAndGrowth) {
  QvPtr<qvIUnicharBuffer> buf;
  ASSERT_EQ(QV_NewUnicharBuffer(nullptr, 8192, buf.StartAssignment()), STATUS_OK);
  EXPECT_EQ(buf->GetBufferSize(), 8192u);
  Unichar* p = buf->GetBuffer();
  // Each of the 8192 units gets its own index as its value, which lets the last one be checked
  // after the buffer has grown.
  for (int i = 0; i < 8192; ++i) p[i] = static_cast<Unichar>(i);  // all of it is writable
  ASSERT_EQ(buf->SetLength(8192), STATUS_OK);
  // The length may equal the room but not go beyond it.
  EXPECT_EQ(buf->SetLength(8193), STATUS_INVALID_ARG);
  ASSERT_EQ(buf->Grow(10000), STATUS_OK);
  EXPECT_EQ(buf->GetBufferSize(), 10000u);
  EXPECT_EQ(buf->GetBuffer()[8191], 8191) << "growth keeps the text";
  ASSERT_EQ(buf->Grow(5), STATUS_OK);
  EXPECT_EQ(buf->GetBufferSize(), 10000u) << "never shrinks";

  ASSERT_EQ(QV_NewUnicharBuffer(nullptr, 0, buf.StartAssignment()), STATUS_OK);
  // Asking for no room still gives a buffer that can hold something.
  EXPECT_GE(buf->GetBufferSize(), 16u);
  QvPtr<qvIByteBuffer> b;
  // The first argument is an outer object for aggregation, which the buffers do not support, so it
  // has to be null.
  EXPECT_EQ(QV_NewByteBuffer(buf.get(), 16, b.StartAssignment()), STATUS_NO_AGGREGATION);
  EXPECT_EQ(QV_NewByteBuffer(nullptr, 16, nullptr), STATUS_NULL_POINTER);
}

}  // namespace
