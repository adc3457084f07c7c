// Atoms: interned texts. QV_NewAtom hands out the one atom of a text, so two
// atoms are equal exactly when they are the same object. Atoms are shared
// between threads; their counts are atomic and an atom lives while someone
// holds it.
#pragma once
#include <cstdint>
#include <string_view>

#include "host/qv_export.h"
#include "host/qv_strings.h"
#include "host/qv_supports.h"

inline constexpr QvID QV_IATOM_IID = QvMakeID("{2c7f95b8-40ad-4e13-8b6f-d9e05a1c37f2}");

class qvIAtom : public qvISupports {
 public:
  static constexpr QvID IID = QV_IATOM_IID;
  // Copies of the text.
  virtual Result ToString(qvString& result) = 0;
  virtual Result ToUTF8String(qvCString& result) = 0;
  // The atom's own zero-terminated text, valid while the atom is held.
  virtual const Unichar* GetUTF16String() = 0;
  virtual uint32_t GetLength() = 0;
  virtual bool Equals(std::u16string_view text) = 0;

 protected:
  ~qvIAtom() = default;
};

// The atom of `text`, with a reference for the caller. STATUS_OUT_OF_MEMORY
// when it cannot be made.
QV_EXPORT Result QV_NewAtom(std::u16string_view text, qvIAtom** result);
// The same for a text given as UTF-8 (malformed bytes become U+FFFD).
QV_EXPORT Result QV_NewAtomUTF8(std::string_view text, qvIAtom** result);
