// The converter manager: its two faces, converters by name and atom (shared
// ISO-8859 decoders, fresh others), name resolution, the charset lists, and
// titles, data and language groups read from its bundles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/charset_converter_manager.h"
#include "host/qv_category_manager.h"
#include "host/qv_memory.h"
#include "services/component_list.h"
#include "services/converter_manager.h"
#include "unit/services/services_fixture.h"

namespace kelvo_services_test {
using namespace kelvo;
namespace {

// An IID that no class here answers to, for driving the failure path of QueryInterface.
constexpr QvID kNoSuchInterface = QvMakeID("{5e0f5e0f-0000-4000-8000-00000000dead}");
// Put into an out parameter before a call that must fail. A later check for nullptr then proves
// that the callee wrote it; a pointer that started as null would pass even if left untouched. It
// is compared or overwritten, never dereferenced.
void* const kPoison = reinterpret_cast<void*>(uintptr_t{0x5a5a5a5a});

// Asks the factory function for the interface in Face directly, so a test can start from either
// side of the object. A failure is recorded with EXPECT only and the returned pointer is then
// null, so a test that goes on to use it has to check.
template <class Face = ConverterManager>
QvPtr<Face> NewManager() {
  QvPtr<Face> manager;
  EXPECT_EQ(kelvo::CreateCharsetConversionManager(nullptr, Face::IID, manager.StartAssignmentVoid()), STATUS_OK);
  return manager;
}

// Atoms with equal text are one object, so tests compare the result by pointer with atoms that the
// manager hands out.
QvPtr<qvIAtom> Atom(const qvString& text) {
  QvPtr<qvIAtom> atom;
  EXPECT_EQ(QV_NewAtom(text, atom.StartAssignment()), STATUS_OK);
  return atom;
}

// Keeps the order of the array, which makes comparisons with the result sensitive to order as well
// as content. An element that can't be fetched becomes "(null)" instead of being skipped, so the
// entries after it keep their positions in a failure message.
std::vector<qvString> AtomTexts(qvIArray* array) {
  std::vector<qvString> texts;
  uint32_t length = 0;
  EXPECT_EQ(array->GetLength(&length), STATUS_OK);
  for (uint32_t i = 0; i < length; ++i) {
    QvPtr<qvIAtom> atom;
    EXPECT_EQ(array->QueryElementAt(i, qvIAtom::IID, atom.StartAssignmentVoid()), STATUS_OK);
    texts.emplace_back(atom ? atom->GetUTF16String() : u"(null)");
  }
  return texts;
}

// Widens char by char without decoding, which is right for ASCII only. The charset names passed in
// are ASCII.
qvString Wide(std::string_view text) { return qvString(text.begin(), text.end()); }

TEST(ConverterManager, BothFacesAreOneObject) {
  QvPtr<ConverterManager> manager = NewManager();
  ASSERT_TRUE(manager);
  QvPtr<CharsetCatalog> catalog = QvQuery<CharsetCatalog>(manager.get());
  ASSERT_TRUE(catalog);
  QvPtr<ConverterManager> back = QvQuery<ConverterManager>(catalog.get());
  EXPECT_EQ(back.get(), manager.get());
  // Asking for qvISupports has to give the same address from either face, since that pointer is
  // what identifies an object. The comparison goes through void* so that no implicit conversion
  // between the static types adjusts an address.
  QvPtr<qvISupports> base = QvQuery<qvISupports>(catalog.get());
  EXPECT_EQ(static_cast<void*>(base.get()), static_cast<void*>(manager.get()));

  void* result = kPoison;
  EXPECT_EQ(manager->QueryInterface(kNoSuchInterface, &result), STATUS_NO_INTERFACE);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(manager->QueryInterface(CharsetCatalog::IID, nullptr), STATUS_NULL_POINTER);
}

TEST(ConverterManager, IsoDecodersAreSharedOthersFresh) {
  QvPtr<ConverterManager> manager = NewManager();
  // Returns an owning pointer, so in a comparison of two calls both objects stay alive until the
  // whole expression is done. With raw pointers the first could be freed and its address reused by
  // the second, and two fresh objects would look like one.
  auto decoder = [&](const qvString& name) {
    QvPtr<UnicodeDecoder> d;
    EXPECT_EQ(manager->GetDecoderByName(name, d.StartAssignment()), STATUS_OK);
    return d;
  };
  auto encoder = [&](const qvString& name) {
    QvPtr<UnicodeEncoder> e;
    EXPECT_EQ(manager->GetEncoderByName(name, e.StartAssignment()), STATUS_OK);
    return e;
  };
  EXPECT_EQ(decoder(u"ISO-8859-2"), decoder(u"ISO-8859-2"));
  // Two null pointers would satisfy the equality above, so this shows that there really is a
  // decoder.
  EXPECT_TRUE(decoder(u"ISO-8859-2"));
  EXPECT_NE(decoder(u"ISO-8859-2"), decoder(u"ISO-8859-5"));
  EXPECT_NE(decoder(u"windows-1252"), decoder(u"windows-1252"));
  EXPECT_NE(decoder(u"UTF-8"), decoder(u"UTF-8"));
  // Sharing covers decoders only: the very name whose decoder is shared gives a new encoder on
  // each call.
  EXPECT_NE(encoder(u"ISO-8859-2"), encoder(u"ISO-8859-2"));
  // The shared decoder is the host's service instance of its contract.
  QvPtr<UnicodeDecoder> service = QvGetService<UnicodeDecoder>(
      UNICODE_DECODER_CONTRACTID_BASE "ISO-8859-7");
  EXPECT_EQ(decoder(u"ISO-8859-7"), service);
}

// A decoder class registered under a lower-case iso-8859 name counts how
// often the host makes one: the manager asks for a new instance each time.
class CountingFactory final : public qvIFactory {
 public:
  // Hands out the pointer without AddRef, which is harmless because the counts of this class are
  // constants.
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = iid == qvIFactory::IID || iid == QV_ISUPPORTS_IID ? static_cast<qvIFactory*>(this) : nullptr;
    return *result ? STATUS_OK : STATUS_NO_INTERFACE;
  }
  // The factory is a local variable of the test, so its lifetime is the scope and not a count.
  // Constant results that never reach zero keep Release from ever meaning destruction.
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  // Counts the request, then passes it on to the component registered for ISO-8859-2. The caller
  // thus gets a working decoder although the name the factory is registered under has no converter
  // of its own.
  Result CreateInstance(qvISupports* outer, const QvID& iid, void** result) override {
    ++made;
    QvPtr<qvIComponentManager> cm;
    QV_GetComponentManager(cm.StartAssignment());
    return cm->CreateInstanceByContractID(UNICODE_DECODER_CONTRACTID_BASE "ISO-8859-2", outer,
                                          iid, result);
  }
  // Requests so far, counted before the forwarded creation and so including one that fails.
  int made = 0;
};

// Registers two names that differ in case only and asks for each twice. Four requests should reach
// the factories three times: twice for the lower-case name, once for the upper-case one, whose
// second request is served with the first decoder.
TEST(ConverterManager, OnlyTheExactIsoSpellingIsShared) {
  constexpr QvID kLowerCid = QvMakeID("{0c0c0c0c-2222-4aaa-8bbb-000000000001}");
  constexpr QvID kUpperCid = QvMakeID("{0c0c0c0c-2222-4aaa-8bbb-000000000002}");
  // Registered by address below, so both have to outlive their registration; the test unregisters
  // them before it returns.
  CountingFactory lower, upper;
  QvPtr<qvIComponentManager> cm;
  ASSERT_EQ(QV_GetComponentManager(cm.StartAssignment()), STATUS_OK);
  ASSERT_EQ(cm->RegisterFactory(kLowerCid, "lower", UNICODE_DECODER_CONTRACTID_BASE "iso-8859-x",
                                &lower),
            STATUS_OK);
  ASSERT_EQ(cm->RegisterFactory(kUpperCid, "upper", UNICODE_DECODER_CONTRACTID_BASE "ISO-8859-X",
                                &upper),
            STATUS_OK);
  QvPtr<ConverterManager> manager = NewManager();
  QvPtr<UnicodeDecoder> a, b, c, d;
  EXPECT_EQ(manager->GetDecoderByName(u"iso-8859-x", a.StartAssignment()), STATUS_OK);
  EXPECT_EQ(manager->GetDecoderByName(u"iso-8859-x", b.StartAssignment()), STATUS_OK);
  EXPECT_EQ(manager->GetDecoderByName(u"ISO-8859-X", c.StartAssignment()), STATUS_OK);
  EXPECT_EQ(manager->GetDecoderByName(u"ISO-8859-X", d.StartAssignment()), STATUS_OK);
  EXPECT_NE(a, b);
  EXPECT_EQ(lower.made, 2);
  EXPECT_EQ(c, d);
  EXPECT_EQ(upper.made, 1);
  // Lets go of the decoders before the factories are taken out of the host.
  a = b = c = d = nullptr;
  cm->UnregisterFactory(kLowerCid);
  cm->UnregisterFactory(kUpperCid);
}

TEST(ConverterManager, MissingConvertersAreNoConverter) {
  QvPtr<ConverterManager> manager = NewManager();
  QvPtr<CharsetCatalog> catalog = QvQuery<CharsetCatalog>(manager.get());
  // "x-adobe-euro" has an encoder only; the others nothing at all, or
  // nothing under that spelling.
  for (const qvString& name : {qvString(u"x-no-such-charset"), qvString(u"x-adobe-euro"), qvString(u"utf-8"),
                               qvString(u"ISO-8859-99"), qvString(u""), qvString(u"UTF-8\u0131")}) {
    // The trace label keeps the low byte of each unit, so U+0131 (low byte 0x31) shows up as "1"
    // and the last name reads "UTF-81".
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    UnicodeDecoder* decoder = reinterpret_cast<UnicodeDecoder*>(kPoison);
    EXPECT_EQ(manager->GetDecoderByName(name, &decoder), STATUS_NO_CONVERTER);
    EXPECT_EQ(decoder, nullptr);
    QvPtr<qvIAtom> atom = Atom(name);
    // Poisoned again because the call by name has just set it to null; otherwise the check after
    // the call by atom would prove nothing.
    decoder = reinterpret_cast<UnicodeDecoder*>(kPoison);
    EXPECT_EQ(catalog->GetDecoderForAtom(atom.get(), &decoder), STATUS_NO_CONVERTER);
    EXPECT_EQ(decoder, nullptr);
  }
  UnicodeEncoder* encoder = reinterpret_cast<UnicodeEncoder*>(kPoison);
  EXPECT_EQ(manager->GetEncoderByName(u"x-no-such-charset", &encoder), STATUS_NO_CONVERTER);
  EXPECT_EQ(encoder, nullptr);
  EXPECT_EQ(catalog->GetEncoderForAtom(nullptr, &encoder), STATUS_NULL_POINTER);
  EXPECT_EQ(catalog->GetDecoderForAtom(Atom(u"UTF-8").get(), nullptr), STATUS_NULL_POINTER);
}

// Takes one atom through both directions: "latin1" resolves to a preferred name, and that atom
// gives an encoder and a decoder that undo each other on a character outside ASCII.
TEST(ConverterManager, ConvertersByAtomConvert) {
  QvPtr<CharsetCatalog> catalog = NewManager<CharsetCatalog>();
  QvPtr<qvIAtom> atom;
  ASSERT_EQ(catalog->ResolveCharsetAscii("latin1", atom.StartAssignment()), STATUS_OK);
  QvPtr<UnicodeEncoder> encoder;
  ASSERT_EQ(catalog->GetEncoderForAtom(atom.get(), encoder.StartAssignment()), STATUS_OK);
  const Unichar text[] = u"caf\u00E9";
  char bytes[8] = {};
  // Both lengths are read and written by Convert: they go in as units available and room, and
  // destLength comes back as the amount written. Here 4 units become 4 bytes, as U+00E9 is the
  // single byte E9.
  int32_t srcLength = 4, destLength = 8;
  ASSERT_EQ(encoder->Convert(text, &srcLength, bytes, &destLength), STATUS_OK);
  EXPECT_EQ(std::string(bytes, destLength), "caf\xE9");
  QvPtr<UnicodeDecoder> decoder;
  ASSERT_EQ(catalog->GetDecoderForAtom(atom.get(), decoder.StartAssignment()), STATUS_OK);
  Unichar units[8] = {};
  // The 4 bytes just written are the new source, and destLength has to be set back to the full
  // room of 8, since it still holds 4.
  srcLength = destLength;
  destLength = 8;
  // Accepts any success code, not just STATUS_OK; the text check below decides whether the result
  // is right.
  ASSERT_TRUE(QV_SUCCEEDED(decoder->Convert(bytes, &srcLength, units, &destLength)));
  EXPECT_EQ(qvString(units, destLength), u"caf\u00E9");
}

TEST(ConverterManager, ResolveCharsetGivesPreferredOrGivenName) {
  QvPtr<CharsetCatalog> catalog = NewManager<CharsetCatalog>();
  struct Case {
    const char* given;
    const char16_t* atom;
  };
  const Case cases[] = {
      {"utf-8", u"UTF-8"},
      {"UTF-8", u"UTF-8"},
      {"latin1", u"ISO-8859-1"},
      {"CP1251", u"windows-1251"},
      {"sjis", u"Shift_JIS"},
      {"X-Unknown-Charset", u"X-Unknown-Charset"},  // case kept
  };
  // Runs each name through the narrow and the wide entry point, which must agree on one atom.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    QvPtr<qvIAtom> fromAscii, fromWide;
    ASSERT_EQ(catalog->ResolveCharsetAscii(c.given, fromAscii.StartAssignment()), STATUS_OK);
    qvString wide = Wide(c.given);
    ASSERT_EQ(catalog->ResolveCharset(wide.c_str(), fromWide.StartAssignment()), STATUS_OK);
    EXPECT_EQ(fromAscii, Atom(c.atom));  // atoms compare by identity
    EXPECT_EQ(fromWide, fromAscii);
  }
  qvIAtom* atom = reinterpret_cast<qvIAtom*>(kPoison);
  EXPECT_EQ(catalog->ResolveCharset(nullptr, &atom), STATUS_NULL_POINTER);
  EXPECT_EQ(catalog->ResolveCharsetAscii("utf-8", nullptr), STATUS_NULL_POINTER);
}

// Holds the category manager service for the length of a test and forwards calls to it through the
// arrow operator.
class Categories {
 public:
  Categories() : categories_(QvGetService<qvICategoryManager>(QV_CATEGORYMANAGER_CONTRACTID)) {}
  qvICategoryManager* operator->() { return categories_.get(); }

 private:
  QvPtr<qvICategoryManager> categories_;
};

TEST(ConverterManager, ListsFollowTheCategories) {
  QvPtr<CharsetCatalog> catalog = NewManager<CharsetCatalog>();
  std::vector<qvString> decoders, encoders;
  // The expected lists come from the component table itself, split by direction in table order, so
  // a new row needs no change here but a changed listing order fails.
  for (const kelvo::CategoryRow& row : kelvo::kCategoryRows)
    (row.isEncoder ? encoders : decoders).push_back(Wide(row.charset));
  QvPtr<qvIArray> list;
  ASSERT_EQ(catalog->ListDecoders(list.StartAssignment()), STATUS_OK);
  EXPECT_EQ(AtomTexts(list.get()), decoders);
  ASSERT_EQ(catalog->ListEncoders(list.StartAssignment()), STATUS_OK);
  EXPECT_EQ(AtomTexts(list.get()), encoders);

  ASSERT_EQ(catalog->ListDetectors(list.StartAssignment()), STATUS_OK);
  // No detector is registered at this point, and an empty category gives an empty array with
  // STATUS_OK rather than an error.
  EXPECT_EQ(AtomTexts(list.get()), std::vector<qvString>{});
  // Other modules list their detectors under the published name itself.
  Categories categories;
  ASSERT_EQ(categories->AddCategoryEntry("charset-detectors", "ja_parallel_state_machine", "", true, true, nullptr),
            STATUS_OK);
  ASSERT_EQ(categories->AddCategoryEntry("charset-detectors", "universal", "", true, true, nullptr), STATUS_OK);
  ASSERT_EQ(catalog->ListDetectors(list.StartAssignment()), STATUS_OK);
  EXPECT_EQ(AtomTexts(list.get()),
            (std::vector<qvString>{u"chardet.ja_parallel_state_machine", u"chardet.universal"}));
  // The category manager is a service shared with other tests, so the entries must go; left
  // behind, they would also break the empty-list check above when the test is repeated.
  categories->DeleteCategory("charset-detectors");
  EXPECT_EQ(catalog->ListDetectors(nullptr), STATUS_NULL_POINTER);
}

TEST(ConverterManager, PropertyKeysLowerTheNameAndKeepTheSuffix) {
  ResourceDirectory dir(FixtureDirectory("manager"));
  QvPtr<CharsetCatalog> catalog = NewManager<CharsetCatalog>();
  QvPtr<qvIAtom> latin1 = Atom(u"ISO-8859-1");
  // A marker that shows whether a call wrote its result: a lookup that finds nothing must leave
  // the string as it was.
  qvString text = u"kept";
  EXPECT_EQ(catalog->GetTitle(latin1.get(), &text), STATUS_OK);
  EXPECT_EQ(text, u"Western (ISO-8859-1)");
  // With a null suffix the key is the lowered charset name alone.
  EXPECT_EQ(catalog->GetData(latin1.get(), nullptr, &text), STATUS_OK);
  EXPECT_EQ(text, u"the bare name");
  EXPECT_EQ(catalog->GetData(latin1.get(), u".isInternal", &text), STATUS_OK);
  EXPECT_EQ(text, u"false");
  // The suffix is matched with its case, so the same word in lower case is a different key and is
  // missing.
  text = u"kept";
  EXPECT_EQ(catalog->GetData(latin1.get(), u".isinternal", &text), STATUS_NOT_AVAILABLE);
  EXPECT_EQ(text, u"kept");
  // "UTF-8.title" in the file is not the key "utf-8.title".
  EXPECT_EQ(catalog->GetTitle(Atom(u"UTF-8").get(), &text), STATUS_NOT_AVAILABLE);
  EXPECT_EQ(text, u"kept");

  // Unlike GetTitle, which leaves its string alone on failure, the copying form sets its out
  // pointer to null.
  Unichar* copy = reinterpret_cast<Unichar*>(kPoison);
  EXPECT_EQ(catalog->GetTitleCopy(Atom(u"x-mac-roman").get(), &copy), STATUS_NOT_AVAILABLE);
  EXPECT_EQ(copy, nullptr);
  ASSERT_EQ(catalog->GetTitleCopy(latin1.get(), &copy), STATUS_OK);
  EXPECT_EQ(qvString(copy), u"Western (ISO-8859-1)");
  // The copy belongs to the caller and is released through the host's allocator.
  qvMemory::Free(copy);

  QvPtr<qvIAtom> group;
  ASSERT_EQ(catalog->GetLanguageGroup(latin1.get(), group.StartAssignment()), STATUS_OK);
  EXPECT_EQ(group, Atom(u"x-western"));
  QvPtr<ConverterManager> manager = QvQuery<ConverterManager>(catalog.get());
  ASSERT_EQ(manager->GetLanguageGroupByName(u"iso-8859-1", group.StartAssignment()), STATUS_OK);
  EXPECT_EQ(group, Atom(u"x-western"));
  EXPECT_EQ(manager->GetLanguageGroupByName(u"iso-8859-1", nullptr), STATUS_NULL_POINTER);

  EXPECT_EQ(catalog->GetTitle(latin1.get(), nullptr), STATUS_NULL_POINTER);
  EXPECT_EQ(catalog->GetTitle(nullptr, &text), STATUS_NULL_POINTER);
  EXPECT_EQ(catalog->GetLanguageGroup(latin1.get(), nullptr), STATUS_NULL_POINTER);
}

// A bundle that cannot be loaded is not kept: once the files are there,
// the same manager reads them.
TEST(ConverterManager, FailedBundleLoadIsTriedAgain) {
  QvPtr<CharsetCatalog> catalog = NewManager<CharsetCatalog>();
  QvPtr<qvIAtom> latin1 = Atom(u"ISO-8859-1");
  qvString text = u"kept";
  {
    // Lives only in this inner block, so it is gone before the second directory is set up for the
    // same catalog.
    ResourceDirectory dir(FixtureDirectory("empty"));
    EXPECT_TRUE(QV_FAILED(catalog->GetTitle(latin1.get(), &text)));
    EXPECT_EQ(text, u"kept");
    QvPtr<qvIAtom> group;
    EXPECT_TRUE(QV_FAILED(catalog->GetLanguageGroup(latin1.get(), group.StartAssignment())));
    EXPECT_FALSE(group);
  }
  ResourceDirectory dir(FixtureDirectory("manager"));
  EXPECT_EQ(catalog->GetTitle(latin1.get(), &text), STATUS_OK);
  EXPECT_EQ(text, u"Western (ISO-8859-1)");
}

// Sets no fixture directory, so titles and groups come from the installed files. A charset added
// to the component table without its title, its .LangGroup entry or a name that resolves to itself
// fails here under its own trace.
TEST(ConverterManager, InstalledFilesTitleAndGroupEveryCharset) {
  QvPtr<CharsetCatalog> catalog = NewManager<CharsetCatalog>();
  for (const kelvo::ComponentDecl& d : kelvo::kDeclaredComponents) {
    // Components that are not tied to a charset have a null name and nothing to look up.
    if (!d.charset) continue;
    SCOPED_TRACE(d.charset);
    QvPtr<qvIAtom> atom = Atom(Wide(d.charset));
    qvString title, group;
    EXPECT_EQ(catalog->GetTitle(atom.get(), &title), STATUS_OK);
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(catalog->GetData(atom.get(), u".LangGroup", &group), STATUS_OK);
    EXPECT_FALSE(group.empty());
    // Every preferred name resolves to itself.
    QvPtr<qvIAtom> resolved;
    ASSERT_EQ(catalog->ResolveCharsetAscii(d.charset, resolved.StartAssignment()), STATUS_OK);
    EXPECT_EQ(resolved, atom);
  }
}

TEST(ConverterManagerRegistration, AddsTheBundleLocationsWithEmptyValues) {
  // Registration takes null for all five arguments, and this call does not depend on whether the
  // entries were already there.
  EXPECT_EQ(kelvo::RegisterConverterManagerData(nullptr, nullptr, nullptr, nullptr, nullptr), STATUS_OK);
  Categories categories;
  // The location of a bundle is stored as the name of the entry, not as its value; the value is an
  // empty string, which is why the lookup goes by category and URL.
  for (auto [category, url] : {std::pair{kelvo::kTitlesCategory, kelvo::kTitlesURL},
                               std::pair{kelvo::kDataCategory, kelvo::kDataURL}}) {
    char* value = nullptr;
    ASSERT_EQ(categories->GetCategoryEntry(category, url, &value), STATUS_OK) << category;
    EXPECT_STREQ(value, "");
    // GetCategoryEntry hands over an allocated string that the caller frees.
    qvMemory::Free(value);
  }
  // The registration procedure hangs on the first row of the component table, so reordering that
  // table breaks this check.
  EXPECT_EQ(kelvo::kDeclaredComponents[0].registerProc, &kelvo::RegisterConverterManagerData);
}

}  // namespace
}  // namespace kelvo_services_test
