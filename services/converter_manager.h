// The "Charset Conversion Manager" component: the front door to the
// converters, found through the host by contract ID, and to the charset
// lists, names, titles and data.
#pragma once
#include <mutex>

#include "host/charset_converter_manager.h"
#include "host/qv_ptr.h"
#include "host/qv_string_bundle.h"
#include "services/properties_file.h"
#include "support/ref_counted.h"

namespace kelvo {

// Two faces of one object: ConverterManager (also the qvISupports answer)
// and CharsetCatalog. The manager may be shared between threads: its count
// is atomic and the bundle fields are filled under `bundleMutex`.
class CharsetConversionManager final
    : public RefCounted<RefCount::kAtomic, ConverterManager, CharsetCatalog> {
 public:
  CharsetConversionManager() = default;

  // ConverterManager
  Result GetEncoderByName(const qvString& charset, UnicodeEncoder** result) override;
  Result GetDecoderByName(const qvString& charset, UnicodeDecoder** result) override;
  Result GetLanguageGroupByName(const qvString& charset, qvIAtom** result) override;

  ~CharsetConversionManager() override;

  // CharsetCatalog
  Result GetDecoderForAtom(qvIAtom* charset, UnicodeDecoder** result) override;
  Result GetEncoderForAtom(qvIAtom* charset, UnicodeEncoder** result) override;
  Result ListDecoders(qvIArray** result) override;
  Result ListEncoders(qvIArray** result) override;
  Result ListDetectors(qvIArray** result) override;
  Result ResolveCharset(const Unichar* name, qvIAtom** result) override;
  Result ResolveCharsetAscii(const char* name, qvIAtom** result) override;
  Result GetTitleCopy(qvIAtom* charset, Unichar** result) override;
  Result GetTitle(qvIAtom* charset, qvString* result) override;
  Result GetDataCopy(qvIAtom* charset, const Unichar* property, Unichar** result) override;
  Result GetData(qvIAtom* charset, const Unichar* property, qvString* result) override;
  Result GetLanguageGroup(qvIAtom* charset, qvIAtom** result) override;

 private:
  Result BuildCharsetList(const char* category, const char* prefix, qvIArray** result);
  // The bundle of `category`, loaded on first need; a failed load is
  // returned and tried again by the next call.
  Result LoadCharsetBundle(const char* category, QvPtr<qvIStringBundle>& field, QvPtr<qvIStringBundle>& out);

  std::mutex bundleMutex;
  QvPtr<qvIStringBundle> dataBundle;
  QvPtr<qvIStringBundle> titlesBundle;
};

Result CreateCharsetConversionManager(qvISupports* outer, const QvID& iid, void** result);

// Register procedure of the manager's entry: records the locations of its
// two bundles in their categories. There is no unregister procedure; the
// entries stay.
Result RegisterConverterManagerData(qvIComponentManager* compMgr, const char* location, const char* loaderStr,
                                    const char* componentType, const qvModuleComponentInfo* info);

}  // namespace kelvo
