// The charset converter manager: converters by charset name or atom, the
// lists of charsets with decoders, encoders or detectors, name resolution
// to preferred-name atoms, and per-charset titles, data and language groups.
//
// One object offers both faces; a reference obtained as either is the same
// object. Objects handed out through result locations carry a reference for
// the caller; texts (GetTitleCopy, GetDataCopy) are new zero-terminated
// arrays from the host allocator that the caller frees.
#pragma once
#include <cstdint>

#include "host/qv_array.h"
#include "host/qv_atom.h"
#include "host/qv_module.h"
#include "host/qv_strings.h"
#include "host/qv_supports.h"
#include "host/unicode_converters.h"

namespace kelvo {

inline constexpr QvID CONVERTER_MANAGER_IID = QvMakeID("{3C1C0161-9BD0-11D3-9D09-0050040007B2}");
inline constexpr QvID CHARSET_CATALOG_IID = QvMakeID("{8BAFE891-E4CC-11D3-9D0D-0050040007B2}");
inline constexpr QvID CHARSET_CONVERTER_MANAGER_CID = QvMakeID("{3c1c0163-9bd0-11d3-9d09-0050040007b2}");
#define CHARSET_CONVERTER_MANAGER_CONTRACTID QV_CONTRACT_PREFIX "/charset-converter-manager;1"

// The categories of charset facts. Registration writes every charset with a
// decoder or an encoder into the first two, and the locations of the title
// and data bundles into the next two; the manager reads all of them, and
// other modules list their charset detectors in the last.
inline constexpr char kDecodersCategory[] = "Charset Decoders";
inline constexpr char kEncodersCategory[] = "Charset Encoders";
inline constexpr char kTitlesCategory[] = "kelvo-charset-titles";
inline constexpr char kDataCategory[] = "kelvo-charset-data";
inline constexpr char kDetectorsCategory[] = "charset-detectors";

class ConverterManager : public qvISupports {
 public:
  static constexpr QvID IID = CONVERTER_MANAGER_IID;
  // Always a new encoder. STATUS_NO_CONVERTER (result null) when the
  // charset has none.
  virtual Result GetEncoderByName(const qvString& charset, UnicodeEncoder** result) = 0;
  // A new decoder, except for charsets whose name begins with "ISO-8859":
  // their decoder is one object shared by every caller in the process.
  virtual Result GetDecoderByName(const qvString& charset, UnicodeDecoder** result) = 0;
  // The language group of the charset's preferred name.
  virtual Result GetLanguageGroupByName(const qvString& charset, qvIAtom** result) = 0;

 protected:
  ~ConverterManager() = default;
};

class CharsetCatalog : public qvISupports {
 public:
  static constexpr QvID IID = CHARSET_CATALOG_IID;
  virtual Result GetDecoderForAtom(qvIAtom* charset, UnicodeDecoder** result) = 0;
  virtual Result GetEncoderForAtom(qvIAtom* charset, UnicodeEncoder** result) = 0;
  // New arrays of charset atoms, in the order the categories yield them.
  virtual Result ListDecoders(qvIArray** result) = 0;
  virtual Result ListEncoders(qvIArray** result) = 0;
  virtual Result ListDetectors(qvIArray** result) = 0;
  // The atom of the preferred name, or of the name as given when no
  // preferred name is known.
  virtual Result ResolveCharset(const Unichar* name, qvIAtom** result) = 0;
  virtual Result ResolveCharsetAscii(const char* name, qvIAtom** result) = 0;
  virtual Result GetTitleCopy(qvIAtom* charset, Unichar** result) = 0;
  virtual Result GetTitle(qvIAtom* charset, qvString* result) = 0;
  // `property` null or empty: the bare lower-cased charset name is the key.
  virtual Result GetDataCopy(qvIAtom* charset, const Unichar* property, Unichar** result) = 0;
  virtual Result GetData(qvIAtom* charset, const Unichar* property, qvString* result) = 0;
  virtual Result GetLanguageGroup(qvIAtom* charset, qvIAtom** result) = 0;

 protected:
  ~CharsetCatalog() = default;
};

// The host's converter manager under either of its faces (ConverterManager
// or CharsetCatalog): the one way every user obtains it, so that it is
// missing in one way everywhere. Without a component manager, or when the
// host cannot give the service, the host's failure; a host that reports
// success without an object gives STATUS_FAILURE. `manager` is null on
// every failure.
template <class Face>
Result GetConverterManager(QvPtr<Face>& manager) {
  manager = nullptr;
  QvPtr<qvIComponentManager> cm;
  Result r = QV_GetComponentManager(cm.StartAssignment());
  if (QV_FAILED(r)) return r;
  r = cm->GetServiceByContractID(CHARSET_CONVERTER_MANAGER_CONTRACTID, Face::IID, manager.StartAssignmentVoid());
  if (QV_FAILED(r)) {
    manager = nullptr;
    return r;
  }
  return manager ? r : STATUS_FAILURE;
}

}  // namespace kelvo
