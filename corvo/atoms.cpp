// The atom table. An atom removes itself from the table when its count
// reaches zero; a lookup only takes a reference to an atom whose count is
// still above zero, so a dying atom is never handed out again and is simply
// replaced by a new one.
#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "host/qv_atom.h"

namespace corvo {
namespace {

class Atom;

std::mutex& TableMutex() {
  // Never destroyed: atoms released by other static destructors still lock it.
  static auto* m = new std::mutex();
  return *m;
}
// Keys view the atoms' own texts.
std::unordered_map<std::u16string_view, Atom*>& Table() {
  static auto* table = new std::unordered_map<std::u16string_view, Atom*>();
  return *table;
}

class Atom final : public qvIAtom {
 public:
  explicit Atom(std::u16string_view text) : text_(text) {}
  // Public only for the one atom that never made it into the table.
  ~Atom() = default;

  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == qvIAtom::IID || iid == QV_ISUPPORTS_IID) {
      AddRef();
      *result = static_cast<qvIAtom*>(this);
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t Release() override {
    uint32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
      {
        std::lock_guard lock(TableMutex());
        auto it = Table().find(text_);
        if (it != Table().end() && it->second == this) Table().erase(it);
      }
      delete this;
    }
    return left;
  }
  // A reference for a lookup, unless the atom is already dying.
  bool TryAddRef() {
    uint32_t n = count_.load(std::memory_order_relaxed);
    while (n != 0)
      if (count_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return true;
    return false;
  }

  Result ToString(qvString& result) override {
    result = text_;
    return STATUS_OK;
  }
  Result ToUTF8String(qvCString& result) override {
    QV_CopyUTF16toUTF8(text_, result);
    return STATUS_OK;
  }
  const Unichar* GetUTF16String() override { return text_.c_str(); }
  uint32_t GetLength() override { return static_cast<uint32_t>(text_.size()); }
  bool Equals(std::u16string_view text) override { return text == text_; }
  std::u16string_view View() const { return text_; }

 private:
  std::atomic<uint32_t> count_{1};
  const std::u16string text_;
};

}  // namespace
}  // namespace corvo

QV_EXPORT Result QV_NewAtom(std::u16string_view text, qvIAtom** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  try {
    std::lock_guard lock(corvo::TableMutex());
    auto& table = corvo::Table();
    auto it = table.find(text);
    if (it != table.end() && it->second->TryAddRef()) {
      *result = it->second;
      return STATUS_OK;
    }
    auto* atom = new corvo::Atom(text);  // count 1: the caller's
    if (it != table.end()) table.erase(it);
    try {
      table.emplace(atom->View(), atom);
    } catch (...) {
      delete atom;  // never handed out
      throw;
    }
    *result = atom;
    return STATUS_OK;
  } catch (const std::bad_alloc&) {
    return STATUS_OUT_OF_MEMORY;
  }
}

QV_EXPORT Result QV_NewAtomUTF8(std::string_view text, qvIAtom** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  qvString wide;
  try {
    QV_CopyUTF8toUTF16(text, wide);
  } catch (const std::bad_alloc&) {
    return STATUS_OUT_OF_MEMORY;
  }
  return QV_NewAtom(wide, result);
}
