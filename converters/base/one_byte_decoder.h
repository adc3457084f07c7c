// OneByteDecoder: a single-byte charset decoded through a 256-entry table of
// the decoding of every byte value, built once by the decode helper on the
// first conversion; afterwards each byte costs one table read.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "converters/base/basic_decoder.h"
#include "engine/mapping_table.h"
#include "engine/shift_table.h"
#include "host/qv_ptr.h"
#include "host/decode_helper.h"

namespace kelvo {

class OneByteDecoder : public BasicDecoder {
 public:
  static constexpr int32_t kFastTableSize = 256;

  // shiftTable is of class ONE_BYTE; mappingTable maps byte values to Unichar.
  OneByteDecoder(const ShiftTable* shiftTable, const MappingTable* mappingTable);

  // Every byte is a whole character: nothing is held between calls. Without
  // a helper or a built table nothing is converted (both counts come back
  // 0) and the next call tries again.
  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;
  // Exactly one unit per byte.
  Result GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) override;
  Result Reset() override;

 private:
  QvPtr<DecodeHelper> decodeHelper;
  const ShiftTable* shiftTable;
  const MappingTable* mappingTable;
  // The manager shares one ISO-8859 decoder between threads, so two first
  // calls may race to build the table: the build runs under the mutex, and
  // the flag publishes the finished table (and the helper) to later calls.
  std::mutex fastTableMutex;
  std::atomic<bool> fastTableBuilt{false};
  Unichar fastTable[kFastTableSize];
};

}  // namespace kelvo
