// The module's components, derived from the one list in component_list.inc:
// the declarations of every constructor, the full table of declared
// components, the module's component table (the components built so far) and
// the rows that registration writes into the charset categories.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// The published interfaces give the services' contract IDs and class IDs.
#include "host/charset_alias.h"
#include "host/charset_converter_manager.h"
#include "host/converter_input_stream.h"
#include "host/decode_helper.h"
#include "host/encode_helper.h"
#include "host/platform_charset.h"
#include "host/qv_module.h"
#include "host/scriptable_converter.h"
#include "host/text_to_sub_uri.h"
#include "host/unicode_converters.h"

namespace kelvo {

// The charset-category procedures (registration.cpp): every converter's
// charset goes into "Charset Decoders" or "Charset Encoders".
Result RegisterCharsetCategories(qvIComponentManager* compMgr, const char* location, const char* loaderStr,
                                 const char* componentType, const qvModuleComponentInfo* info);
Result UnregisterCharsetCategories(qvIComponentManager* compMgr, const char* location,
                                   const qvModuleComponentInfo* info);

// The list's markers: NotBuiltYet for a constructor that has not landed,
// NoRegisterProc for a service without a register procedure, and
// RegisterNotBuiltYet for one expected later. They are told apart from real
// names by the preprocessor (a marker X has a macro KELVO_MARKER_PROBE_X),
// so a marker is never declared and never compared as a function.
#define KELVO_PP_CAT(a, b) KELVO_PP_CAT_(a, b)
#define KELVO_PP_CAT_(a, b) a##b
#define KELVO_PP_SECOND(...) KELVO_PP_SECOND_(__VA_ARGS__, )
#define KELVO_PP_SECOND_(a, b, ...) b
#define KELVO_PP_PROBE ~, 1
#define KELVO_MARKER_PROBE_NotBuiltYet KELVO_PP_PROBE
#define KELVO_MARKER_PROBE_NoRegisterProc KELVO_PP_PROBE
#define KELVO_MARKER_PROBE_RegisterNotBuiltYet KELVO_PP_PROBE
// 1 for a marker, 0 for a function name.
#define KELVO_IS_MARKER(name) KELVO_PP_SECOND(KELVO_PP_CAT(KELVO_MARKER_PROBE_, name), 0)
#define KELVO_PP_IF(condition) KELVO_PP_CAT(KELVO_PP_IF_, condition)
#define KELVO_PP_IF_1(then, otherwise) then
#define KELVO_PP_IF_0(then, otherwise) otherwise
#define KELVO_PP_NOTHING(name)
#define KELVO_PP_NULL(name) nullptr
#define KELVO_PP_ADDRESS(name) &name
#define KELVO_PP_FALSE(name) false
#define KELVO_PP_TRUE(name) true
// The function's address, or nullptr for a marker.
#define KELVO_PROC(name) KELVO_PP_IF(KELVO_IS_MARKER(name))(KELVO_PP_NULL, KELVO_PP_ADDRESS)(name)
// Whether the constructor column names a function.
#define KELVO_BUILT(name) KELVO_PP_IF(KELVO_IS_MARKER(name))(KELVO_PP_FALSE, KELVO_PP_TRUE)(name)

#define KELVO_DECLARE_CONSTRUCTOR_(name) Result name(qvISupports* outer, const QvID& iid, void** result);
#define KELVO_DECLARE_REGISTER_PROC_(name)                                                           \
  Result name(qvIComponentManager* compMgr, const char* location, const char* loaderStr,            \
              const char* componentType, const qvModuleComponentInfo* info);
#define KELVO_DECLARE_CONSTRUCTOR(name) \
  KELVO_PP_IF(KELVO_IS_MARKER(name))(KELVO_PP_NOTHING, KELVO_DECLARE_CONSTRUCTOR_)(name)
#define KELVO_DECLARE_REGISTER_PROC(name) \
  KELVO_PP_IF(KELVO_IS_MARKER(name))(KELVO_PP_NOTHING, KELVO_DECLARE_REGISTER_PROC_)(name)

// Declares every constructor and register procedure the list names.
#define KELVO_SERVICE(description, contract, cid, ctor, reg) \
  KELVO_DECLARE_CONSTRUCTOR(ctor) KELVO_DECLARE_REGISTER_PROC(reg)
#define KELVO_DECODER(style, charset, row, cid, ctor) KELVO_DECLARE_CONSTRUCTOR(ctor)
#define KELVO_ENCODER(style, charset, row, cid, ctor) KELVO_DECLARE_CONSTRUCTOR(ctor)
#include "services/component_list.inc"
#undef KELVO_SERVICE
#undef KELVO_DECODER
#undef KELVO_ENCODER

enum class ComponentKind : uint8_t { kService, kDecoder, kEncoder };

// A converter that registration leaves out of the charset categories.
inline constexpr int NO_ROW = -1;

struct ComponentDecl {
  ComponentKind kind;
  const char* charset;  // converters only; null for services
  const char* description;
  const char* contractID;
  QvID cid;
  qvConstructorProc constructor;    // null while the component is not built
  qvRegisterSelfProc registerProc;  // services only; null when none
  int categoryRow;                  // NO_ROW for services and unlisted converters
  // Kept apart from `constructor`: comparing function addresses is not a
  // constant expression under every compiler mode (sanitizers).
  bool isBuilt;

  constexpr bool built() const { return isBuilt; }
};

// One row of the charset categories: the charset, its direction and the class
// ID of its component.
struct CategoryRow {
  uint32_t isEncoder;
  const char* charset;
  QvID cid;
};

#define KELVO_DECODER_DESCRIPTION_TITLED(charset) charset " To Unicode Converter"
#define KELVO_DECODER_DESCRIPTION_PLAIN(charset) "Unicode Decoder-" charset
#define KELVO_ENCODER_DESCRIPTION_TITLED(charset) "Unicode To " charset " Converter"
#define KELVO_ENCODER_DESCRIPTION_PLAIN(charset) "Unicode Encoder-" charset

// Every declared component, built or not, in module-table order.
inline constexpr ComponentDecl kDeclaredComponents[] = {
#define KELVO_SERVICE(description, contract, cid, ctor, reg)                                       \
  {ComponentKind::kService,                                                                        \
   nullptr,                                                                                        \
   description,                                                                                    \
   contract,                                                                                       \
   cid,                                                                                            \
   KELVO_PROC(ctor),                                                                               \
   KELVO_PROC(reg),                                                                                \
   NO_ROW,                                                                                         \
   KELVO_BUILT(ctor)},
#define KELVO_DECODER(style, charset, row, cid, ctor)                                                   \
  {ComponentKind::kDecoder, charset, KELVO_DECODER_DESCRIPTION_##style(charset),                        \
   UNICODE_DECODER_CONTRACTID_BASE charset, QvMakeID(cid),                                            \
   KELVO_PROC(ctor), nullptr, row, KELVO_BUILT(ctor)},
#define KELVO_ENCODER(style, charset, row, cid, ctor)                                                   \
  {ComponentKind::kEncoder, charset, KELVO_ENCODER_DESCRIPTION_##style(charset),                        \
   UNICODE_ENCODER_CONTRACTID_BASE charset, QvMakeID(cid),                                            \
   KELVO_PROC(ctor), nullptr, row, KELVO_BUILT(ctor)},
#include "services/component_list.inc"
#undef KELVO_SERVICE
#undef KELVO_DECODER
#undef KELVO_ENCODER
};

#undef KELVO_DECODER_DESCRIPTION_TITLED
#undef KELVO_DECODER_DESCRIPTION_PLAIN
#undef KELVO_ENCODER_DESCRIPTION_TITLED
#undef KELVO_ENCODER_DESCRIPTION_PLAIN

inline constexpr size_t kDeclaredComponentCount = std::size(kDeclaredComponents);

namespace component_list_detail {
constexpr size_t CountBuilt() {
  size_t n = 0;
  for (const ComponentDecl& d : kDeclaredComponents) n += d.built() ? 1 : 0;
  return n;
}
constexpr size_t CountBuiltRows() {
  size_t n = 0;
  for (const ComponentDecl& d : kDeclaredComponents) n += d.built() && d.categoryRow != NO_ROW ? 1 : 0;
  return n;
}
constexpr int CountRows() {
  int n = 0;
  for (const ComponentDecl& d : kDeclaredComponents) n += d.categoryRow != NO_ROW ? 1 : 0;
  return n;
}

constexpr std::array<qvModuleComponentInfo, CountBuilt()> BuildModuleTable() {
  std::array<qvModuleComponentInfo, CountBuilt()> table{};
  size_t n = 0;
  bool categoriesPlaced = false;
  for (const ComponentDecl& d : kDeclaredComponents) {
    if (!d.built()) continue;
    qvModuleComponentInfo& e = table[n++];
    e = qvModuleComponentInfo{d.description, d.cid, d.contractID, d.constructor, d.registerProc, nullptr,
                              nullptr, nullptr, nullptr, nullptr, 0};
    // The category procedures belong to the first converter entry, so they
    // run once per registration whichever converters are built.
    if (!categoriesPlaced && d.kind != ComponentKind::kService) {
      e.registerSelfProc = &RegisterCharsetCategories;
      e.unregisterSelfProc = &UnregisterCharsetCategories;
      categoriesPlaced = true;
    }
  }
  return table;
}

constexpr std::array<CategoryRow, CountBuiltRows()> BuildCategoryRows() {
  std::array<CategoryRow, CountBuiltRows()> rows{};
  size_t n = 0;
  for (int row = 0; row < CountRows(); ++row)
    for (const ComponentDecl& d : kDeclaredComponents)
      if (d.categoryRow == row && d.built())
        rows[n++] = CategoryRow{d.kind == ComponentKind::kEncoder ? 1u : 0u, d.charset, d.cid};
  return rows;
}
}  // namespace component_list_detail

// The module's component table: the built components in declaration order.
inline constexpr std::array<qvModuleComponentInfo, component_list_detail::CountBuilt()> kModuleComponents =
    component_list_detail::BuildModuleTable();

// The charset category rows of the built converters, in registration order.
inline constexpr std::array<CategoryRow, component_list_detail::CountBuiltRows()> kCategoryRows =
    component_list_detail::BuildCategoryRows();

}  // namespace kelvo
