// The "Platform Charset Information" component: turns a Windows code page
// into the key "acp." + number and looks it up in
// "resource:/res/wincharset.properties", with two answers built in and
// "windows-1252" when nothing else answers.
#pragma once

#include "host/platform_charset.h"
#include "services/properties_file.h"
#include "support/ref_counted.h"

namespace kelvo {

// A host service instance, so it may reach several threads: its count is
// atomic.
class PlatformCharsetService final : public RefCounted<RefCount::kAtomic, PlatformCharset> {
 public:
  // Works out the system charset at once; it never changes afterwards.
  PlatformCharsetService();

  Result GetSystemCharset(int32_t selector, qvString& result) override;
  Result GetLocaleCharset(const Unichar* locale, Unichar** result) override;

  ~PlatformCharsetService() override;
  // Called once by the constructor routine before the object is handed out.
  virtual Result Initialize();

 private:
  Result CharsetForKey(const qvString& key, qvString& result);

  qvString systemCharset;
  // Whether this object counts among the users of the shared code-page file.
  bool usesCodePageFile = false;
};

Result CreatePlatformCharsetService(qvISupports* outer, const QvID& iid, void** result);

// Whether the shared code-page file is open now (for tests).
bool CodePageFileOpen();

}  // namespace kelvo
