// The "Charset Alias Information" component: resolves charset names through
// the alias file "resource:/res/charsetalias.properties", with four names
// answered before the file is ever opened.
#pragma once
#include <memory>
#include <mutex>

#include "host/charset_alias.h"
#include "services/properties_file.h"
#include "support/ref_counted.h"

namespace kelvo {

// The service is one instance for the whole process (the host's service
// manager hands it to every caller), so its count is atomic and the alias
// file is made once under `aliasFileMutex`.
class CharsetAliasService final : public RefCounted<RefCount::kAtomic, CharsetAlias> {
 public:
  CharsetAliasService() = default;

  Result NotImplementedA(const qvString& a, qvString& b, bool* c) override;
  Result NotImplementedB(const qvString& a, qvString& b) override;
  Result ResolveAlias(const qvString& alias, qvString& preferred) override;
  Result NotImplementedC(const qvString& a, const qvString& b, qvString& c) override;
  Result NotImplementedD(const qvString& a, const qvString& b, qvString& c) override;
  Result IsSameCharset(const qvString& a, const qvString& b, bool* result) override;

  ~CharsetAliasService() override;

  // Whether the alias file object exists (the fast paths answer only
  // before it does).
  bool HasAliasFile();

 private:
  std::mutex aliasFileMutex;
  std::unique_ptr<PropertiesFile> aliasFile;
};

Result CreateCharsetAliasService(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
