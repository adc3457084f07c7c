// The decode and encode helper components for tests: made directly by their
// constructors, or controlled while a test runs:
// take a helper's factory away (the converters must then report the helper
// as unavailable and try again later), or put a counting stand-in in its
// place that forwards to the real helper and can fail BuildFastTable.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "services/table_decode_helper.h"
#include "services/table_encode_helper.h"

namespace kelvo::test {

inline QvPtr<DecodeHelper> NewDecodeHelper() {
  QvPtr<DecodeHelper> h;
  EXPECT_EQ(CreateTableDecodeHelper(nullptr, DecodeHelper::IID, h.StartAssignmentVoid()), STATUS_OK);
  return h;
}

inline QvPtr<EncodeHelper> NewEncodeHelper() {
  QvPtr<EncodeHelper> h;
  EXPECT_EQ(CreateTableEncodeHelper(nullptr, EncodeHelper::IID, h.StartAssignmentVoid()), STATUS_OK);
  return h;
}


// A factory over a component constructor; static storage, so its count is
// only for show.
class ProcFactory : public qvIFactory {
 public:
  explicit ProcFactory(qvConstructorProc proc) : proc(proc) {}
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == QV_IFACTORY_IID || iid == QV_ISUPPORTS_IID) {
      *result = static_cast<qvIFactory*>(this);
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  Result CreateInstance(qvISupports* outer, const QvID& iid, void** result) override {
    ++created;
    return proc(outer, iid, result);
  }
  qvConstructorProc proc;
  int created = 0;
};

inline QvPtr<qvIComponentManager> Manager() {
  QvPtr<qvIComponentManager> cm;
  EXPECT_EQ(QV_GetComponentManager(cm.StartAssignment()), STATUS_OK);
  return cm;
}

// Registers `factory` for `cid` in place of whatever was registered, for the
// lifetime of the object; null leaves the class unregistered. Afterwards the
// real helper's constructor is registered again.
class ScopedHelperFactory {
 public:
  ScopedHelperFactory(const QvID& cid, qvIFactory* factory) : cid(cid) {
    QvPtr<qvIComponentManager> cm = Manager();
    cm->UnregisterFactory(cid);
    if (factory) {
      EXPECT_EQ(cm->RegisterFactory(cid, "test helper", nullptr, factory), STATUS_OK);
    }
  }
  ~ScopedHelperFactory() {
    QvPtr<qvIComponentManager> cm = Manager();
    cm->UnregisterFactory(cid);
    bool decode = cid == TABLE_DECODE_HELPER_CID;
    static ProcFactory realDecode(CreateTableDecodeHelper);
    static ProcFactory realEncode(CreateTableEncodeHelper);
    EXPECT_EQ(cm->RegisterFactory(cid, decode ? kDecodeHelperDescription : kEncodeHelperDescription,
                                  decode ? KELVO_DECODE_HELPER_CONTRACTID : KELVO_ENCODE_HELPER_CONTRACTID,
                                  decode ? &realDecode : &realEncode),
              STATUS_OK);
  }
  ScopedHelperFactory(const ScopedHelperFactory&) = delete;
  ScopedHelperFactory& operator=(const ScopedHelperFactory&) = delete;

 private:
  QvID cid;
};

// Makes sure both helpers can be created (the test main normally registered
// them with the module); a test fixture calls it in SetUp.
inline void EnsureHelpersRegistered() {
  static ProcFactory decode(CreateTableDecodeHelper);
  static ProcFactory encode(CreateTableEncodeHelper);
  QvPtr<qvIComponentManager> cm = Manager();
  if (!QvCreateInstance<DecodeHelper>(TABLE_DECODE_HELPER_CID))
    cm->RegisterFactory(TABLE_DECODE_HELPER_CID, kDecodeHelperDescription, KELVO_DECODE_HELPER_CONTRACTID, &decode);
  if (!QvCreateInstance<EncodeHelper>(TABLE_ENCODE_HELPER_CID))
    cm->RegisterFactory(TABLE_ENCODE_HELPER_CID, kEncodeHelperDescription, KELVO_ENCODE_HELPER_CONTRACTID, &encode);
}

// A decode helper that forwards to a real one, counts the calls that matter
// and fails the next `failBuilds` BuildFastTable calls with
// STATUS_OUT_OF_MEMORY.
class CountingDecodeHelper : public DecodeHelper {
 public:
  static inline int instances = 0;
  static inline int buildCalls = 0;
  static inline int fastDecodeCalls = 0;
  static inline int failBuilds = 0;
  static void ResetCounts() { instances = buildCalls = fastDecodeCalls = failBuilds = 0; }

  static Result Create(qvISupports* outer, const QvID& iid, void** result) {
    if (outer) return STATUS_NO_AGGREGATION;
    auto* h = new CountingDecodeHelper;
    if (QV_FAILED(CreateTableDecodeHelper(nullptr, DecodeHelper::IID, h->real.StartAssignmentVoid()))) {
      delete h;
      return STATUS_FAILURE;
    }
    ++instances;
    h->AddRef();
    Result r = h->QueryInterface(iid, result);
    h->Release();
    return r;
  }

  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == DecodeHelper::IID || iid == QV_ISUPPORTS_IID) {
      AddRef();
      *result = static_cast<DecodeHelper*>(this);
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++refCount); }
  uint32_t Release() override {
    if (--refCount != 0) return static_cast<uint32_t>(refCount);
    delete this;
    return 0;
  }

  Result DecodeWithTable(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                         const ShiftTable* shiftTable, const MappingTable* mappingTable) override {
    return real->DecodeWithTable(src, srcLength, dest, destLength, shiftTable, mappingTable);
  }
  Result DecodeWithTables(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength, int32_t count,
                          const ByteRange* byteRanges, const ShiftTable* const* shiftTables,
                          const MappingTable* const* mappingTables) override {
    return real->DecodeWithTables(src, srcLength, dest, destLength, count, byteRanges, shiftTables, mappingTables);
  }
  Result DecodeWithFastTable(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                             const Unichar* fastTable, int32_t tableSize) override {
    ++fastDecodeCalls;
    return real->DecodeWithFastTable(src, srcLength, dest, destLength, fastTable, tableSize);
  }
  Result ReservedA(void* a, void* b) override { return real->ReservedA(a, b); }
  Result ReservedB(void* a) override { return real->ReservedB(a); }
  Result BuildFastTable(const ShiftTable* shiftTable, const MappingTable* mappingTable, Unichar* fastTable,
                        int32_t tableSize) override {
    ++buildCalls;
    if (failBuilds > 0) {
      --failBuilds;
      return STATUS_OUT_OF_MEMORY;
    }
    return real->BuildFastTable(shiftTable, mappingTable, fastTable, tableSize);
  }

 private:
  virtual ~CountingDecodeHelper() = default;
  int32_t refCount = 0;
  QvPtr<DecodeHelper> real;
};

// Counts the encode helpers created through it.
inline ProcFactory& CountingEncodeHelperFactory() {
  static ProcFactory f(CreateTableEncodeHelper);
  return f;
}

}  // namespace kelvo::test
