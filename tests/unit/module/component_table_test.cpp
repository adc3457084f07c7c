// The component list against the full published lists: order, descriptions,
// contract IDs, class IDs, category rows, and the module record derived
// from it. Components not built yet are the ones the list marks so; the
// module table must hold exactly the others.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "converters/catalogue/multi_byte_charsets.h"
#include "converters/catalogue/single_byte_charsets.h"
#include "services/component_list.h"
#include "services/module.h"
#include "unit/module/expected_components.h"

namespace kelvo_module_test {
using namespace kelvo;
namespace {

using kelvo::ComponentDecl;
using kelvo::ComponentKind;
using kelvo::kDeclaredComponents;

// Gives an ID as lower-case hex in braces. The text is 38 characters, 32 digits with four dashes
// and two braces, so with its terminator it fits the 40-byte buffer. Published class IDs are
// compared with it as strings, so they must be spelled in the same case and layout.
std::string IdText(const QvID& id) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", id.m0, id.m1, id.m2,
                id.m3[0], id.m3[1], id.m3[2], id.m3[3], id.m3[4], id.m3[5], id.m3[6], id.m3[7]);
  return text;
}

// Returns a std::string so that comparing it with a component's C string compares characters, not
// pointers.
std::string Contract(std::string_view path) { return std::string(QV_CONTRACT_PREFIX) + std::string(path); }

TEST(ComponentList, ServicesComeFirstAsPublished) {
  // One index serves both lists, so the services must fill the front of the component table with
  // no converter between them.
  for (size_t i = 0; i < kServices.size(); ++i) {
    SCOPED_TRACE(i);
    const ComponentDecl& d = kDeclaredComponents[i];
    EXPECT_EQ(d.kind, ComponentKind::kService);
    EXPECT_EQ(d.charset, nullptr);
    EXPECT_EQ(std::string_view(d.description), kServices[i].description);
    EXPECT_EQ(d.contractID, Contract(kServices[i].path));
    EXPECT_EQ(IdText(d.cid), kServices[i].cid);
    EXPECT_EQ(d.categoryRow, kelvo::NO_ROW);
  }
}

TEST(ComponentList, ConvertersFollowInTheirSegments) {
  // Asserted, not just expected: the fixed positions below index the table, and a shorter table
  // would be read past its end.
  ASSERT_EQ(kelvo::kDeclaredComponentCount, kComponentCount);
  // Which kind each stretch of the table holds.
  struct Segment {
    // Half-open: {8, 12} covers entries 8 to 11. The segments stop at 153; entries from there on
    // are held to their place by the charset lists and the anchor below.
    size_t begin, end;
    ComponentKind kind;
  } segments[] = {
      {8, 12, ComponentKind::kDecoder},    {12, 16, ComponentKind::kEncoder},
      {16, 75, ComponentKind::kDecoder},   {75, 139, ComponentKind::kEncoder},
      {139, 146, ComponentKind::kDecoder}, {146, 153, ComponentKind::kEncoder},
  };
  for (const Segment& s : segments)
    for (size_t i = s.begin; i < s.end; ++i) EXPECT_EQ(kDeclaredComponents[i].kind, s.kind) << "entry " << i;

  // Within the table each kind keeps the order of its published list.
  std::vector<std::string_view> decoders, encoders;
  // Splitting by kind drops how the kinds interleave, which the segments check instead. With
  // entries 8 to 11 decoders and 12 to 15 encoders, entry 16 becomes the fifth decoder.
  for (size_t i = 8; i < kelvo::kDeclaredComponentCount; ++i) {
    const ComponentDecl& d = kDeclaredComponents[i];
    // Must stop the test here, since a service has a null charset and a string_view cannot be
    // built from null.
    ASSERT_NE(d.kind, ComponentKind::kService) << "entry " << i;
    (d.kind == ComponentKind::kDecoder ? decoders : encoders).push_back(d.charset);
  }
  EXPECT_EQ(decoders, std::vector<std::string_view>(kDecoderCharsets.begin(), kDecoderCharsets.end()));
  EXPECT_EQ(encoders, std::vector<std::string_view>(kEncoderCharsets.begin(), kEncoderCharsets.end()));

  // Entries at the edges of the segments, so that a charset shifted by one place is reported by
  // its position and not only as two long lists that differ.
  struct Anchor {
    size_t entry;
    ComponentKind kind;
    std::string_view charset;
  } anchors[] = {
      {8, ComponentKind::kDecoder, "ISO-8859-1"},        {11, ComponentKind::kDecoder, "UTF-8"},
      {12, ComponentKind::kEncoder, "ISO-8859-1"},       {15, ComponentKind::kEncoder, "UTF-8"},
      {16, ComponentKind::kDecoder, "us-ascii"},         {74, ComponentKind::kDecoder, "x-mac-hebrew"},
      {75, ComponentKind::kEncoder, "us-ascii"},         {138, ComponentKind::kEncoder, "x-iso-8859-6-8-x"},
      {139, ComponentKind::kDecoder, "IBM850"},          {152, ComponentKind::kEncoder, "IBM864i"},
      {153, ComponentKind::kDecoder, "Shift_JIS"},
  };
  for (const Anchor& a : anchors) {
    EXPECT_EQ(kDeclaredComponents[a.entry].kind, a.kind) << "entry " << a.entry;
    EXPECT_EQ(kDeclaredComponents[a.entry].charset, a.charset) << "entry " << a.entry;
  }
}

TEST(ComponentList, DescriptionsAndContractIDsFollowTheNamingRule) {
  for (size_t i = 8; i < kelvo::kDeclaredComponentCount; ++i) {
    const ComponentDecl& d = kDeclaredComponents[i];
    const std::string cs = d.charset;
    const bool decoder = d.kind == ComponentKind::kDecoder;
    std::string description;
    // Two naming forms meet at 16: entry 15 puts the charset inside the phrase, entry 16 puts it
    // after a dash. The contract ID has one form on both sides of that border.
    if (i < 16)
      description = decoder ? cs + " To Unicode Converter" : "Unicode To " + cs + " Converter";
    else
      description = (decoder ? "Unicode Decoder-" : "Unicode Encoder-") + cs;
    EXPECT_EQ(d.description, description) << "entry " << i;
    EXPECT_EQ(d.contractID, Contract(decoder ? "/intl/unicode/decoder;1?charset=" : "/intl/unicode/encoder;1?charset=") + cs)
        << "entry " << i;
  }
  // Spot checks written out in full.
  EXPECT_STREQ(kDeclaredComponents[11].description, "UTF-8 To Unicode Converter");
  EXPECT_STREQ(kDeclaredComponents[15].description, "Unicode To UTF-8 Converter");
  EXPECT_STREQ(kDeclaredComponents[16].description, "Unicode Decoder-us-ascii");
  EXPECT_EQ(kDeclaredComponents[6].contractID, std::string(QV_CONTRACT_PREFIX) + "/intl/scriptableunicodeconverter");
}

TEST(ComponentList, ClassIDsAndContractIDsAreDistinct) {
  // The IDs are kept as text, which gives the set an ordering. Names that share one constructor,
  // such as ISO-8859-6-I and ISO-8859-6-E, still need a class ID each.
  std::set<std::string> cids, contracts;
  for (const ComponentDecl& d : kDeclaredComponents) {
    EXPECT_TRUE(cids.insert(IdText(d.cid)).second) << d.description;
    EXPECT_TRUE(contracts.insert(d.contractID).second) << d.contractID;
  }
}

TEST(ComponentList, CategoryRowsComeInRegistrationOrder) {
  // Turns the table round: each component names its row, and here each row gets its component. A
  // slot already filled means a row used twice, a slot still null at the end means a gap.
  std::vector<const ComponentDecl*> byRow(kCategoryRowOrder.size(), nullptr);
  for (const ComponentDecl& d : kDeclaredComponents) {
    if (d.categoryRow == kelvo::NO_ROW) {
      // Services need no row; among the converters only this charset may go without one.
      if (d.kind != ComponentKind::kService) {
        EXPECT_STREQ(d.charset, "x-adobe-euro");
      }
      continue;
    }
    // Both bounds are asserted before the row is used as an index; the sign is tested first
    // because the cast would turn a negative row into a huge one.
    ASSERT_GE(d.categoryRow, 0);
    ASSERT_LT(static_cast<size_t>(d.categoryRow), byRow.size());
    EXPECT_EQ(byRow[d.categoryRow], nullptr) << "row " << d.categoryRow << " used twice";
    byRow[d.categoryRow] = &d;
  }
  for (size_t row = 0; row < kCategoryRowOrder.size(); ++row) {
    ASSERT_NE(byRow[row], nullptr) << "row " << row << " unused";
    EXPECT_EQ(byRow[row]->kind == ComponentKind::kEncoder, kCategoryRowOrder[row].isEncoder) << "row " << row;
    EXPECT_EQ(byRow[row]->charset, kCategoryRowOrder[row].charset) << "row " << row;
  }
}

TEST(ComponentList, CategoryRowsOfBuiltConvertersCarryTheirClassIDs) {
  // The rows registration writes: those of the built converters, in order.
  std::vector<std::string> expected, actual;
  // Walks the published row order, not the component table, so the expected lines come out in the
  // order registration must follow. A row whose converter is not built is passed over without
  // leaving a gap.
  for (const RowRecord& row : kCategoryRowOrder) {
    const ComponentDecl* decl = nullptr;
    for (const ComponentDecl& d : kDeclaredComponents)
      if (d.charset && d.charset == row.charset && (d.kind == ComponentKind::kEncoder) == row.isEncoder) decl = &d;
    ASSERT_NE(decl, nullptr) << row.charset;
    if (decl->built()) expected.push_back((row.isEncoder ? "E " : "D ") + std::string(row.charset) + " " + IdText(decl->cid));
  }
  for (const kelvo::CategoryRow& row : kelvo::kCategoryRows)
    actual.push_back((row.isEncoder ? "E " : "D ") + std::string(row.charset) + " " + IdText(row.cid));
  // One comparison of whole lists covers the count, the order, the direction and the class ID of
  // the rows.
  EXPECT_EQ(actual, expected);
}

// The catalogue's table converters are generated from the mapping lists,
// the component list is written by hand: every generated converter must be
// a declared component of its charset and direction, built with exactly
// that constructor, or it would be unreachable (and a component naming
// another constructor would not be the list's converter).
TEST(ComponentList, DeclaresEveryTableConverterOfTheCatalogue) {
  // Without this an empty catalogue would pass, as the loop would have nothing to check.
  ASSERT_GT(kelvo::kTableConverterCount, 0u);
  for (const kelvo::TableConverter& t : kelvo::kTableConverters) {
    SCOPED_TRACE(std::string(t.charset) + (t.isEncoder ? " encoder" : " decoder"));
    const ComponentKind kind = t.isEncoder ? ComponentKind::kEncoder : ComponentKind::kDecoder;
    int found = 0;
    for (const ComponentDecl& d : kDeclaredComponents) {
      // The kind is compared first, which passes over the services before their null charset could
      // reach string_view.
      if (d.kind != kind || std::string_view(d.charset) != t.charset) continue;
      ++found;
      EXPECT_TRUE(d.built());
      EXPECT_EQ(d.constructor, t.constructor);
    }
    // Zero means the converter was never declared, two or more that its charset and direction are
    // declared twice.
    EXPECT_EQ(found, 1);
  }
}

// The same for the multi-byte converters of tables/source/charsets.txt.
TEST(ComponentList, DeclaresEveryMultiByteConverterOfTheCatalogue) {
  ASSERT_GT(kelvo::kMultiByteConverterCount, 0u);
  for (size_t i = 0; i < kelvo::kMultiByteConverterCount; ++i) {
    const kelvo::MultiByteConverter& t = kelvo::kMultiByteConverters[i];
    SCOPED_TRACE(std::string(t.charset) + (t.isEncoder ? " encoder" : " decoder"));
    const ComponentKind kind = t.isEncoder ? ComponentKind::kEncoder : ComponentKind::kDecoder;
    int found = 0;
    for (const ComponentDecl& d : kDeclaredComponents) {
      if (d.kind != kind || std::string_view(d.charset) != t.charset) continue;
      ++found;
      EXPECT_TRUE(d.built());
      EXPECT_EQ(d.constructor, t.constructor);
    }
    // Counted over the whole table instead of stopping at the first match, so that a duplicate
    // declaration fails too.
    EXPECT_EQ(found, 1);
  }
}

TEST(ModuleRecord, HoldsExactlyTheBuiltComponentsInOrder) {
  const qvModuleInfo& m = kelvo::kKelvoModule;
  EXPECT_EQ(m.version, 0x00010000u);
  EXPECT_STREQ(m.moduleName, "qvKelvoModule");
  EXPECT_EQ(m.ctor, nullptr);
  EXPECT_EQ(m.dtor, nullptr);
  // Position in the module record. It moves on for built components alone: if the second of three
  // were not built, the third would be expected at index 1.
  size_t n = 0;
  bool categoryProcsSeen = false;
  for (const ComponentDecl& d : kDeclaredComponents) {
    if (!d.built()) continue;
    // Keeps the read below inside the record when the record is too short.
    ASSERT_LT(n, m.componentCount);
    const qvModuleComponentInfo& e = m.components[n++];
    SCOPED_TRACE(d.description);
    EXPECT_STREQ(e.description, d.description);
    EXPECT_TRUE(e.cid == d.cid);
    EXPECT_STREQ(e.contractID, d.contractID);
    EXPECT_EQ(e.constructor, d.constructor);
    EXPECT_EQ(e.factoryDestructor, nullptr);
    EXPECT_EQ(e.getInterfacesProc, nullptr);
    EXPECT_EQ(e.getLanguageHelperProc, nullptr);
    EXPECT_EQ(e.classInfoGlobal, nullptr);
    EXPECT_EQ(e.flags, 0u);
    if (d.kind == ComponentKind::kService) {
      EXPECT_EQ(e.unregisterSelfProc, nullptr);
      // Only the converter manager registers anything among the services.
      if (&d != &kDeclaredComponents[0]) {
        EXPECT_EQ(e.registerSelfProc, nullptr);
      }
    } else if (!categoryProcsSeen) {
      // The first converter entry registers the charset categories.
      EXPECT_EQ(e.registerSelfProc, &kelvo::RegisterCharsetCategories);
      EXPECT_EQ(e.unregisterSelfProc, &kelvo::UnregisterCharsetCategories);
      // Set at the first built converter, wherever it stands. One entry is enough because each
      // procedure handles the category rows as a whole; a second entry carrying them would repeat
      // the work.
      categoryProcsSeen = true;
    } else {
      EXPECT_EQ(e.registerSelfProc, nullptr);
      EXPECT_EQ(e.unregisterSelfProc, nullptr);
    }
  }
  // Catches surplus entries at the end of the record, which the loop never reaches.
  EXPECT_EQ(n, m.componentCount);
  // Once everything has landed the table is the whole list.
  size_t notBuilt = kelvo::kDeclaredComponentCount - n;
  // Puts the number in the test report, so the gap is visible while the test passes.
  RecordProperty("components_not_built", static_cast<int>(notBuilt));
  if (notBuilt == 0) {
    EXPECT_EQ(m.componentCount, kComponentCount);
  }
}

TEST(ModuleRecord, EntryPointHandsOutAModuleOverTheRecord) {
  QvPtr<qvIModule> module;
  // The component manager and location are ignored.
  ASSERT_EQ(QVGetModule(nullptr, nullptr, module.StartAssignment()), STATUS_OK);
  ASSERT_TRUE(module);
  // Compared by address: the module must hand out the record itself, not a copy with equal
  // contents.
  EXPECT_EQ(module->GetModuleInfo(), &kelvo::kKelvoModule);
}

}  // namespace
}  // namespace kelvo_module_test
