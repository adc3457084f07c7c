// libFuzzer target over the lookups by charset name, with the real data
// directory loaded: the alias service and the converter manager given any
// name (bytes as an ASCII-ish name, and the same bytes as UTF-16 units).
//
// Checked beyond no crash: a preferred name resolves to itself, a name and
// its preferred name are the same charset, and every result location the
// manager fills is either empty with a failure or set with success.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_module.h"
#include "host/charset_alias.h"
#include "host/qv_memory.h"
#include "host/unicode_converters.h"

using namespace kelvo;
using namespace kelvo::fuzz;

namespace {

void LookUp(CharsetCatalog* catalog, ConverterManager* manager, CharsetAlias* aliases, const qvString& name,
            const std::string& ascii, const qvString& property) {
  qvString preferred = u"untouched";
  Result r = aliases->ResolveAlias(name, preferred);
  if (QV_SUCCEEDED(r)) {
    qvString again;
    if (QV_FAILED(aliases->ResolveAlias(preferred, again)) || again != preferred)
      Fail("a preferred name does not resolve to itself");
    bool same = false;
    if (QV_FAILED(aliases->IsSameCharset(name, preferred, &same)) || !same)
      Fail("a name and its preferred name are not the same charset");
  } else if (!name.empty() && !preferred.empty()) {
    Fail("a failed ResolveAlias left a preferred name");
  }
  bool same = false;
  aliases->IsSameCharset(name, u"UTF-8", &same);

  QvPtr<UnicodeDecoder> decoder;
  r = manager->GetDecoderByName(name, decoder.StartAssignment());
  if (QV_SUCCEEDED(r) != static_cast<bool>(decoder)) Fail("GetDecoderByName: result and status disagree");
  QvPtr<UnicodeEncoder> encoder;
  r = manager->GetEncoderByName(name, encoder.StartAssignment());
  if (QV_SUCCEEDED(r) != static_cast<bool>(encoder)) Fail("GetEncoderByName: result and status disagree");
  QvPtr<qvIAtom> group;
  manager->GetLanguageGroupByName(name, group.StartAssignment());

  for (int form = 0; form < 2; ++form) {
    QvPtr<qvIAtom> atom;
    r = form == 0 ? catalog->ResolveCharsetAscii(ascii.c_str(), atom.StartAssignment())
                  : catalog->ResolveCharset(name.c_str(), atom.StartAssignment());
    if (QV_FAILED(r)) {
      if (atom) Fail("a failed ResolveCharset left an atom");
      continue;
    }
    if (!atom) Fail("ResolveCharset succeeded without an atom");
    qvString title;
    catalog->GetTitle(atom.get(), &title);
    Unichar* copy = nullptr;
    if (QV_SUCCEEDED(catalog->GetTitleCopy(atom.get(), &copy)) && copy) {
      if (qvString(copy) != title) Fail("GetTitleCopy and GetTitle disagree");
    }
    qvMemory::Free(copy);
    qvString data;
    catalog->GetData(atom.get(), property.c_str(), &data);
    catalog->GetData(atom.get(), nullptr, &data);
    copy = nullptr;
    catalog->GetDataCopy(atom.get(), property.c_str(), &copy);
    qvMemory::Free(copy);
    QvPtr<qvIAtom> languageGroup;
    catalog->GetLanguageGroup(atom.get(), languageGroup.StartAssignment());
    QvPtr<UnicodeDecoder> byAtom;
    catalog->GetDecoderForAtom(atom.get(), byAtom.StartAssignment());
    QvPtr<UnicodeEncoder> encoderByAtom;
    catalog->GetEncoderForAtom(atom.get(), encoderByAtom.StartAssignment());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartModule();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Charsets& charsets = StartModule();
  QvPtr<CharsetCatalog> catalog;
  QvPtr<ConverterManager> manager;
  if (QV_FAILED(GetConverterManager(catalog)) || QV_FAILED(GetConverterManager(manager))) Fail("no converter manager");
  QvPtr<CharsetAlias> aliases = QvGetService<CharsetAlias>(CHARSET_ALIAS_CONTRACTID);
  if (!aliases) Fail("no alias service");

  Input in(data, size);
  // A known name spelled in another case now and then, else the input's bytes.
  std::string ascii;
  const uint8_t how = in.Byte();
  if (how & 1) {
    ascii = charsets.all[in.Word() % charsets.all.size()];
    for (char& c : ascii)
      if ((how & 2) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::string_view rest = in.Rest();
  std::string_view property = rest.substr(0, rest.find('\0'));
  if (!(how & 1)) ascii = std::string(property);
  ascii = ascii.substr(0, ascii.find('\0'));
  qvString name;
  QV_CopyUTF8toUTF16(ascii, name);
  qvString prop;
  QV_CopyUTF8toUTF16(property.substr(0, 32), prop);
  LookUp(catalog.get(), manager.get(), aliases.get(), name, ascii, prop);
  // The bytes as UTF-16 units, surrogates and zero units included.
  qvString units;
  for (size_t i = 0; i + 1 < rest.size() && units.size() < 64; i += 2)
    units += static_cast<char16_t>(static_cast<uint8_t>(rest[i]) | static_cast<uint8_t>(rest[i + 1]) << 8);
  units = units.substr(0, units.find(u'\0'));
  LookUp(catalog.get(), manager.get(), aliases.get(), units, ascii, prop);
  return 0;
}
