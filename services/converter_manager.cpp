/*
 * Hands out charset converters by name and answers questions about charsets: which are registered,
 * and their titles, data and language groups. Converters come from the host's component manager
 * under a contract ID built from the name as given, with no alias lookup. Listed names, and names
 * given to GetLanguageGroupByName, pass through the alias service in ResolveCharset and become
 * atoms. Titles and data come from two string bundles, each loaded at first need and kept in a
 * field under a shared mutex. GetTitle and GetData wrap the copy operations and free the text
 * those return.
 */
#include "services/converter_manager.h"

#include <new>
#include <string>

#include "support/component_constructor.h"
#include "host/charset_alias.h"
#include "host/qv_category_manager.h"
#include "host/qv_enumerator.h"
#include "host/qv_memory.h"
#include "host/qv_supports_string.h"
#include "services/case_folding.h"

namespace kelvo {
namespace {

// Decoders of these charsets are stateless after their first use, and
// common enough that the process keeps one of each.
constexpr std::string_view kSharedDecoderPrefix = "ISO-8859";

Result HostComponentManager(QvPtr<qvIComponentManager>& cm) { return QV_GetComponentManager(cm.StartAssignment()); }

// An atom without text becomes an empty string, so callers can build a name or key without a null
// test.
qvString AtomText(qvIAtom* atom) {
  const Unichar* text = atom->GetUTF16String();
  return text ? qvString(text, atom->GetLength()) : qvString();
}

}  // namespace

CharsetConversionManager::~CharsetConversionManager() = default;

Result CharsetConversionManager::GetEncoderByName(const qvString& charset, UnicodeEncoder** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  // The contract ID is the base followed by the name in the caller's spelling. An alias such as
  // "latin1" finds a converter only if one is registered under that very name, so callers holding
  // an alias must resolve it first.
  qvCString contract = UNICODE_ENCODER_CONTRACTID_BASE, name;
  QV_LossyCopyUTF16toASCII(charset, name);
  contract += name;
  QvPtr<qvIComponentManager> cm;
  QvPtr<UnicodeEncoder> encoder;
  Result r = HostComponentManager(cm);
  if (QV_SUCCEEDED(r))
    r = cm->CreateInstanceByContractID(contract.c_str(), nullptr, UnicodeEncoder::IID, encoder.StartAssignmentVoid());
  // Whatever the host's reason, the caller learns only that there is no
  // converter.
  if (QV_FAILED(r) || !encoder) return STATUS_NO_CONVERTER;
  *result = encoder.Forget();
  return STATUS_OK;
}

Result CharsetConversionManager::GetDecoderByName(const qvString& charset, UnicodeDecoder** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  qvCString contract = UNICODE_DECODER_CONTRACTID_BASE, name;
  QV_LossyCopyUTF16toASCII(charset, name);
  contract += name;
  QvPtr<qvIComponentManager> cm;
  QvPtr<UnicodeDecoder> decoder;
  Result r = HostComponentManager(cm);
  // "ISO-8859-2" gives the one service object that other callers may hold too, while "iso-8859-2"
  // or "windows-1252" asks for an instance of the caller's own. Encoders are not shared this way.
  if (QV_SUCCEEDED(r)) {
    // Case-sensitive on purpose: only the registered spelling is shared.
    if (std::string_view(name).starts_with(kSharedDecoderPrefix))
      r = cm->GetServiceByContractID(contract.c_str(), UnicodeDecoder::IID, decoder.StartAssignmentVoid());
    else
      r = cm->CreateInstanceByContractID(contract.c_str(), nullptr, UnicodeDecoder::IID,
                                         decoder.StartAssignmentVoid());
  }
  // As with encoders, the host's error is replaced by STATUS_NO_CONVERTER. On success the
  // reference moves to the caller, who must release it.
  if (QV_FAILED(r) || !decoder) return STATUS_NO_CONVERTER;
  *result = decoder.Forget();
  return STATUS_OK;
}

Result CharsetConversionManager::GetDecoderForAtom(qvIAtom* charset, UnicodeDecoder** result) {
  // The atom is checked here because AtomText calls into it without a test of its own.
  if (!charset || !result) return STATUS_NULL_POINTER;
  *result = nullptr;
  return GetDecoderByName(AtomText(charset), result);
}

Result CharsetConversionManager::GetEncoderForAtom(qvIAtom* charset, UnicodeEncoder** result) {
  if (!charset || !result) return STATUS_NULL_POINTER;
  *result = nullptr;
  return GetEncoderByName(AtomText(charset), result);
}

Result CharsetConversionManager::ListDecoders(qvIArray** result) {
  return BuildCharsetList(kDecodersCategory, "", result);
}
Result CharsetConversionManager::ListEncoders(qvIArray** result) {
  return BuildCharsetList(kEncodersCategory, "", result);
}
Result CharsetConversionManager::ListDetectors(qvIArray** result) {
  // The prefix is added before the name is resolved, so an entry "x" is listed as "chardet.x"
  // unless the alias service maps that name to another.
  return BuildCharsetList(kDetectorsCategory, "chardet.", result);
}

// Gathers a category's entries into a new array of atoms, each entry prefixed and then resolved.
// Failing to get the array or the category manager fails the call, but an entry that cannot be
// read or resolved is just left out. Duplicates stay: two entries that resolve to one preferred
// name give two elements.
Result CharsetConversionManager::BuildCharsetList(const char* category, const char* prefix, qvIArray** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  Result r = STATUS_OK;
  QvPtr<qvIMutableArray> array = QvCreateInstance<qvIMutableArray>(QV_ARRAY_CID, &r);
  if (QV_FAILED(r)) return r;
  if (!array) return STATUS_FAILURE;
  QvPtr<qvICategoryManager> categories = QvGetService<qvICategoryManager>(QV_CATEGORYMANAGER_CONTRACTID, &r);
  if (QV_FAILED(r)) return r;
  if (!categories) return STATUS_FAILURE;
  QvPtr<qvISimpleEnumerator> entries;
  // A category that cannot be enumerated gives an empty list.
  if (QV_SUCCEEDED(categories->EnumerateCategory(category, entries.StartAssignment())) && entries) {
    bool more = false;
    while (QV_SUCCEEDED(entries->HasMoreElements(&more)) && more) {
      QvPtr<qvISupports> item;
      // Ends the walk instead of skipping, since an enumerator that did not advance could keep the
      // loop running forever. The atoms gathered so far are still returned.
      if (QV_FAILED(entries->GetNext(item.StartAssignment()))) break;
      QvPtr<qvISupportsCString> text = QvQuery<qvISupportsCString>(item.get());
      qvCString name;
      if (!text || QV_FAILED(text->GetData(name))) continue;
      name.insert(0, prefix);
      QvPtr<qvIAtom> atom;
      if (QV_FAILED(ResolveCharsetAscii(name.c_str(), atom.StartAssignment())) || !atom) continue;
      array->AppendElement(atom.get(), false);
    }
  }
  *result = array.Forget();
  return STATUS_OK;
}

// The name is also kept as given when the alias service cannot be had, so beyond null arguments
// the call fails only when no atom can be made. That failure is reported as STATUS_OUT_OF_MEMORY
// whatever its cause.
Result CharsetConversionManager::ResolveCharset(const Unichar* name, qvIAtom** result) {
  if (!name || !result) return STATUS_NULL_POINTER;
  *result = nullptr;
  qvString given(name), preferred;
  QvPtr<qvIComponentManager> cm;
  QvPtr<CharsetAlias> aliases;
  if (QV_SUCCEEDED(HostComponentManager(cm)))
    cm->GetService(CHARSET_ALIAS_CID, CharsetAlias::IID, aliases.StartAssignmentVoid());
  // A name the alias service does not know is taken as it was given.
  bool resolved = aliases && QV_SUCCEEDED(aliases->ResolveAlias(given, preferred));
  Result r = QV_NewAtom(resolved ? preferred : given, result);
  if (QV_FAILED(r) || !*result) return STATUS_OUT_OF_MEMORY;
  return STATUS_OK;
}

Result CharsetConversionManager::ResolveCharsetAscii(const char* name, qvIAtom** result) {
  if (!name || !result) return STATUS_NULL_POINTER;
  *result = nullptr;
  qvString wide;
  QV_CopyASCIItoUTF16(name, wide);
  return ResolveCharset(wide.c_str(), result);
}

// Gives the caller its own reference to the bundle in `field`, loading it first if the field is
// empty. Category and field must be passed as a fixed pair, because a filled field is returned
// without a look at the category. A failed load stores nothing, so the next call tries again.
Result CharsetConversionManager::LoadCharsetBundle(const char* category, QvPtr<qvIStringBundle>& field,
                                                   QvPtr<qvIStringBundle>& out) {
  {
    // The lock covers only the test and the copy. Held across the service calls below, it would
    // make lookups in both bundles wait for one load.
    std::lock_guard lock(bundleMutex);
    if (field) {
      out = field;
      return STATUS_OK;
    }
  }
  QvPtr<qvIComponentManager> cm;
  QvPtr<qvIStringBundleService> service;
  Result r = HostComponentManager(cm);
  if (QV_SUCCEEDED(r))
    r = cm->GetService(QV_STRINGBUNDLESERVICE_CID, qvIStringBundleService::IID, service.StartAssignmentVoid());
  if (QV_FAILED(r)) return r;
  if (!service) return STATUS_FAILURE;
  QvPtr<qvIStringBundle> bundle;
  r = service->CreateExtensibleBundle(category, bundle.StartAssignment());
  if (QV_FAILED(r)) return r;
  if (!bundle) return STATUS_FAILURE;
  std::lock_guard lock(bundleMutex);
  // Two threads may both have loaded it; the first stored bundle stays.
  if (!field) field = bundle;
  out = field;
  return STATUS_OK;
}

namespace {

// The key is the charset's name lower-cased, then the suffix as given.
Result LookupCharsetText(qvIStringBundle* bundle, qvIAtom* charset, const qvString& suffix, Unichar** result) {
  // "ISO-8859-1" with the suffix ".title" gives the key "iso-8859-1.title". The suffix is added
  // after the lowering, so ".LangGroup" keeps its capitals.
  qvString key = AtomText(charset);
  LowerCaseInPlace(key);
  key += suffix;
  return bundle->GetStringFromName(key.c_str(), result);
}

}  // namespace

Result CharsetConversionManager::GetTitleCopy(qvIAtom* charset, Unichar** result) {
  if (!charset || !result) return STATUS_NULL_POINTER;
  *result = nullptr;
  QvPtr<qvIStringBundle> bundle;
  Result r = LoadCharsetBundle(kTitlesCategory, titlesBundle, bundle);
  if (QV_FAILED(r)) return r;
  return LookupCharsetText(bundle.get(), charset, u".title", result);
}

Result CharsetConversionManager::GetDataCopy(qvIAtom* charset, const Unichar* property, Unichar** result) {
  if (!charset || !result) return STATUS_NULL_POINTER;
  *result = nullptr;
  QvPtr<qvIStringBundle> bundle;
  Result r = LoadCharsetBundle(kDataCategory, dataBundle, bundle);
  if (QV_FAILED(r)) return r;
  // A null property leaves the lowered charset name alone as the key. No separator is inserted, so
  // a property has to bring its own dot, as ".LangGroup" does.
  return LookupCharsetText(bundle.get(), charset, property ? qvString(property) : qvString(), result);
}

namespace {

// The text of a copy operation assigned to `out`; the string stays as it
// was when the operation fails.
template <class Copy>
Result FillFromCopy(qvString* out, Copy copy) {
  if (!out) return STATUS_NULL_POINTER;
  // Starts as null because a copy operation that rejects its arguments returns without setting it,
  // and the failure path below still passes it to Free.
  Unichar* text = nullptr;
  Result r = copy(&text);
  if (QV_FAILED(r)) {
    qvMemory::Free(text);
    return r;
  }
  // Success without text empties the string, so its old contents are not mistaken for the answer.
  if (text)
    out->assign(text);
  else
    out->clear();
  qvMemory::Free(text);
  return r;
}

}  // namespace

Result CharsetConversionManager::GetTitle(qvIAtom* charset, qvString* result) {
  return FillFromCopy(result, [&](Unichar** text) { return GetTitleCopy(charset, text); });
}

Result CharsetConversionManager::GetData(qvIAtom* charset, const Unichar* property, qvString* result) {
  return FillFromCopy(result, [&](Unichar** text) { return GetDataCopy(charset, property, text); });
}

Result CharsetConversionManager::GetLanguageGroup(qvIAtom* charset, qvIAtom** result) {
  if (!charset || !result) return STATUS_NULL_POINTER;
  *result = nullptr;
  QvPtr<qvIStringBundle> bundle;
  Result r = LoadCharsetBundle(kDataCategory, dataBundle, bundle);
  if (QV_FAILED(r)) return r;
  Unichar* text = nullptr;
  r = LookupCharsetText(bundle.get(), charset, u".LangGroup", &text);
  if (QV_FAILED(r)) {
    qvMemory::Free(text);
    return r;
  }
  // The text is copied so that the bundle's buffer can be freed before the atom is made, whatever
  // QV_NewAtom then returns. A lookup that succeeds without text gives the atom of an empty
  // string.
  qvString group = text ? qvString(text) : qvString();
  qvMemory::Free(text);
  r = QV_NewAtom(group, result);
  if (QV_FAILED(r)) return r;
  return *result ? STATUS_OK : STATUS_OUT_OF_MEMORY;
}

Result CharsetConversionManager::GetLanguageGroupByName(const qvString& charset, qvIAtom** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  QvPtr<qvIAtom> atom;
  // Resolving comes first because the data key is built from the atom's name: "x-sjis" becomes
  // "Shift_JIS" and is looked up as "shift_jis.LangGroup".
  Result r = ResolveCharset(charset.c_str(), atom.StartAssignment());
  if (QV_FAILED(r)) return r;
  return GetLanguageGroup(atom.get(), result);
}

Result CreateCharsetConversionManager(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<CharsetConversionManager>(outer, iid, result);
}

// Takes the parameters of a register procedure but uses none of them. The category names are the
// ones LoadCharsetBundle later passes to the bundle service, so the two places must change
// together.
Result RegisterConverterManagerData(qvIComponentManager*, const char*, const char*, const char*,
                                    const qvModuleComponentInfo*) {
  Result r;
  QvPtr<qvICategoryManager> categories = QvGetService<qvICategoryManager>(QV_CATEGORYMANAGER_CONTRACTID, &r);
  if (QV_FAILED(r)) return r;
  if (!categories) return STATUS_FAILURE;
  // The manager finds its bundles through these entries; their results do
  // not decide the registration.
  categories->AddCategoryEntry(kTitlesCategory, kTitlesURL, "", true, true, nullptr);
  categories->AddCategoryEntry(kDataCategory, kDataURL, "", true, true, nullptr);
  return STATUS_OK;
}

}  // namespace kelvo
