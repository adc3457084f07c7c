// The "Platform Charset Information" component: turns a Windows code page
// into the key "acp." + number and looks it up in
// "resource:/res/wincharset.properties", with two answers built in and
// "windows-1252" when nothing else answers.
#pragma once
#include <atomic>

#include "host/platform_charset.h"
#include "services/properties_file.h"

namespace kelvo {

class PlatformCharsetService final : public PlatformCharset {
 public:
  // Works out the system charset at once; it never changes afterwards.
  PlatformCharsetService();
  PlatformCharsetService(const PlatformCharsetService&) = delete;
  PlatformCharsetService& operator=(const PlatformCharsetService&) = delete;

  Result QueryInterface(const QvID& iid, void** result) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  Result GetSystemCharset(int32_t selector, qvString& result) override;
  Result GetLocaleCharset(const Unichar* locale, Unichar** result) override;

  virtual ~PlatformCharsetService();
  // Called once by the constructor routine before the object is handed out.
  virtual Result Initialize();

 private:
  Result CharsetForKey(const qvString& key, qvString& result);

  // A host service instance, so it may reach several threads.
  std::atomic<int32_t> refCount{0};
  qvString systemCharset;
  // Whether this object counts among the users of the shared code-page file.
  bool usesCodePageFile = false;
};

Result CreatePlatformCharsetService(qvISupports* outer, const QvID& iid, void** result);

// Whether the shared code-page file is open now (for tests).
bool CodePageFileOpen();

}  // namespace kelvo
