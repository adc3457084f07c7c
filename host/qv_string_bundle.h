// String bundles: the key/value texts of .properties files, read through the
// string bundle service. A bundle comes from one resource URL (see
// host/qv_resource.h), or from every URL listed as an entry name of a
// category ("extensible" bundle: a key is looked up in each file in the
// category's order and the first file that has it answers).
//
// Files are read and parsed when the bundle is created, so a missing,
// unreadable or refused file fails the creation; a bundle never changes
// afterwards and may be used from any thread.
#pragma once
#include "host/qv_module.h"
#include "host/qv_supports.h"
#include "host/qv_unichar.h"

inline constexpr QvID QV_ISTRINGBUNDLE_IID = QvMakeID("{b83e4c12-7f09-4a65-9d31-e5a2c078f46b}");
inline constexpr QvID QV_ISTRINGBUNDLESERVICE_IID = QvMakeID("{61d2f7a4-c8e3-4b59-a0f6-3e97b14d2c08}");
inline constexpr QvID QV_STRINGBUNDLESERVICE_CID = QvMakeID("{d85a17c1-aa7c-11d2-9b8c-00805f8a16d9}");
#define QV_STRINGBUNDLESERVICE_CONTRACTID QV_CONTRACT_PREFIX "/intl/stringbundle;1"

class qvIStringBundle : public qvISupports {
 public:
  static constexpr QvID IID = QV_ISTRINGBUNDLE_IID;
  // The value of the zero-terminated key `name` as a new zero-terminated
  // text from the host allocator. A missing key gives STATUS_NOT_AVAILABLE
  // and a null result.
  virtual Result GetStringFromName(const Unichar* name, Unichar** result) = 0;

 protected:
  ~qvIStringBundle() = default;
};

class qvIStringBundleService : public qvISupports {
 public:
  static constexpr QvID IID = QV_ISTRINGBUNDLESERVICE_IID;
  // The bundle of one file. Fails with the resolution's result
  // (STATUS_INVALID_ARG, STATUS_ACCESS_DENIED, STATUS_NOT_AVAILABLE) or
  // STATUS_FAILURE when the file cannot be read.
  virtual Result CreateBundle(const char* url, qvIStringBundle** result) = 0;
  // The bundle of the files named by the entries of `category`. Entries
  // whose file cannot be loaded are left out; a category without any
  // loadable file fails with STATUS_NOT_AVAILABLE, so that a caller retries
  // later rather than keeping an empty bundle.
  virtual Result CreateExtensibleBundle(const char* category, qvIStringBundle** result) = 0;

 protected:
  ~qvIStringBundleService() = default;
};
