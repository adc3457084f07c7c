// Several threads at once on what the process shares: the converter
// manager, the one decoder per ISO-8859 charset it hands out, the alias
// service and its file, the case service (also while a shutdown notice
// drops it), the manager's bundles and the platform charset's code-page
// file. The assertions check the answers; ThreadSanitizer (tests/tsan/run.sh)
// checks that nothing races.
#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/charset_converter_manager.h"
#include "host/platform_charset.h"
#include "host/qv_code_page.h"
#include "host/qv_memory.h"
#include "host/qv_module.h"
#include "host/qv_observer.h"
#include "host/qv_resource.h"
#include "services/case_folding.h"
#include "services/module.h"

namespace {

using namespace kelvo;

constexpr int kThreads = 8;

// Runs `body(thread index)` on kThreads threads that all start together.
void OnThreads(const std::function<void(int)>& body) {
  // The barrier opens when kThreads threads have arrived, so its count must equal the number
  // started below; with fewer threads they would wait forever.
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop changes it while earlier threads run. The
  // barrier and body are captured by reference, which holds because the threads are joined before
  // this function returns.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      body(t);
    });
  for (std::thread& thread : threads) thread.join();
}

QvPtr<ConverterManager> SharedManager() {
  return QvGetService<ConverterManager>(CHARSET_CONVERTER_MANAGER_CONTRACTID);
}

// Allows one unit per byte, which fits the single-byte charsets passed in here. It runs on worker
// threads and so uses a non-fatal check and still returns what was decoded.
qvString Decode(UnicodeDecoder* decoder, const std::string& bytes) {
  std::u16string out(bytes.size(), u'\0');
  int32_t srcLength = static_cast<int32_t>(bytes.size());
  int32_t destLength = static_cast<int32_t>(out.size());
  EXPECT_TRUE(QV_SUCCEEDED(decoder->Convert(bytes.data(), &srcLength, out.data(), &destLength)));
  out.resize(static_cast<size_t>(destLength));
  return out;
}

// Each round, every thread asks for the same ISO-8859 decoder that nobody
// has used yet, so the first conversions (which build its table) and the
// releases of the one shared object happen together.
TEST(Threads, ShareTheIsoDecodersFromTheirFirstUse) {
  // Each charset gets its own round of threads, because only the first conversion with a charset's
  // decoder meets an unbuilt table.
  const char16_t* charsets[] = {u"ISO-8859-3", u"ISO-8859-4", u"ISO-8859-9", u"ISO-8859-10",
                                u"ISO-8859-13", u"ISO-8859-14", u"ISO-8859-16"};
  std::string bytes;
  // All 256 byte values, so the whole table is compared between threads.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  for (const char16_t* charset : charsets) {
    // Each thread writes only the elements at its own index, and the main thread reads them after
    // the join, so neither vector needs a lock.
    std::vector<qvString> decoded(kThreads);
    std::vector<UnicodeDecoder*> seen(kThreads);
    OnThreads([&](int t) {
      QvPtr<ConverterManager> manager = SharedManager();
      // A failed ASSERT returns from the lambda only. That thread stops and its results stay
      // empty, which the comparisons after the join then show.
      ASSERT_TRUE(manager);
      for (int round = 0; round < 20; ++round) {
        QvPtr<UnicodeDecoder> decoder;
        ASSERT_EQ(manager->GetDecoderByName(charset, decoder.StartAssignment()), STATUS_OK);
        decoded[t] = Decode(decoder.get(), bytes);
        // The address is kept without a reference, so it may only be compared, not followed.
        seen[t] = decoder.get();
      }
    });
    for (int t = 1; t < kThreads; ++t) {
      EXPECT_EQ(seen[t], seen[0]);
      EXPECT_EQ(decoded[t], decoded[0]);
    }
    // Equal results could also be equally empty; the size check rules that out.
    EXPECT_EQ(decoded[0].size(), 256u);
  }
}

TEST(Threads, ResolveNamesAndReadTitlesThroughOneManager) {
  QvPtr<CharsetCatalog> catalog = QvGetService<CharsetCatalog>(CHARSET_CONVERTER_MANAGER_CONTRACTID);
  ASSERT_TRUE(catalog);
  OnThreads([&](int t) {
    const char* names[] = {"latin1", "utf-8", "CP1251", "x-sjis", "gbk", "no-such-charset"};
    const char16_t* preferred[] = {u"ISO-8859-1", u"UTF-8", u"windows-1251", u"Shift_JIS", u"x-gbk",
                                   u"no-such-charset"};
    for (int round = 0; round < 50; ++round) {
      // The thread index shifts the order, so different names are resolved at once: in round 0,
      // thread 5 takes the unknown name while threads 0 and 6 both take latin1.
      int i = (round + t) % 6;
      QvPtr<qvIAtom> atom;
      // An unknown name also resolves with STATUS_OK, to an atom of the name itself.
      ASSERT_EQ(catalog->ResolveCharsetAscii(names[i], atom.StartAssignment()), STATUS_OK);
      EXPECT_TRUE(atom->Equals(preferred[i]));
      qvString title;
      // Index 5 is the unknown name, for which no title is requested.
      if (i < 5) {
        EXPECT_EQ(catalog->GetTitle(atom.get(), &title), STATUS_OK);
        EXPECT_FALSE(title.empty());
      }
      QvPtr<qvIArray> list;
      if (round % 10 == 0) {
        EXPECT_EQ(catalog->ListDecoders(list.StartAssignment()), STATUS_OK);
      }
    }
  });
}

TEST(Threads, FoldCaseWhileTheServiceIsDropped) {
  QvPtr<qvIObserverService> observers = QvGetService<qvIObserverService>(QV_OBSERVERSERVICE_CONTRACTID);
  ASSERT_TRUE(observers);
  OnThreads([&](int t) {
    for (int round = 0; round < 100; ++round) {
      // Thread 0 sends the notice in rounds 0, 10 and so on up to 90, ten times in all, while the
      // other threads keep folding. Each fold must give the right answer whether the service is
      // there, just dropped or being fetched again.
      if (t == 0 && round % 10 == 0) {
        observers->NotifyObservers(nullptr, QV_SHUTDOWN_TOPIC, nullptr);
        continue;
      }
      qvString key = u"Windows-1252";
      kelvo::LowerCaseInPlace(key);
      EXPECT_EQ(key, u"windows-1252");
      EXPECT_EQ(kelvo::CompareCharIgnoringCase(u'Q', u'q'), 0);
    }
  });
}

TEST(Threads, PlatformCharsetObjectsComeAndGo) {
  // The code page changes only before the threads start and after they are joined, so no object is
  // created while it is being written.
  QV_SetSystemAnsiCodePage(1251);
  OnThreads([&](int t) {
    for (int round = 0; round < 30; ++round) {
      QvPtr<PlatformCharset> service =
          QvCreateInstance<PlatformCharset>(PLATFORM_CHARSET_CID);
      ASSERT_TRUE(service);
      qvString system;
      EXPECT_EQ(service->GetSystemCharset(0, system), STATUS_OK);
      EXPECT_EQ(system, u"windows-1251");
      Unichar* text = nullptr;
      // Odd threads ask for Greek and even ones for Polish. The Polish name carries a UTF-8
      // suffix, yet the expected answer is still windows-1250.
      EXPECT_EQ(service->GetLocaleCharset(t % 2 ? u"el-GR" : u"pl_PL.UTF-8", &text), STATUS_OK);
      EXPECT_EQ(qvString(text), t % 2 ? u"windows-1253" : u"windows-1250");
      // The returned text belongs to the caller, so each round frees its own.
      qvMemory::Free(text);
    }
  });
  QV_SetSystemAnsiCodePage(0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QV_SetResourceDirectory(KELVO_BUILD_DATA_DIR);
  QvPtr<qvIComponentManager> cm;
  QvPtr<qvIModule> module;
  Result r = QV_GetComponentManager(cm.StartAssignment());
  // The module is linked into this program, so its entry point is called directly and the result
  // registered, with no library loaded from a path.
  if (QV_SUCCEEDED(r)) r = QVGetModule(cm.get(), "kelvo_thread_tests", module.StartAssignment());
  if (QV_SUCCEEDED(r)) r = cm->RegisterModule(module.get(), "kelvo_thread_tests");
  // Without the registration the tests could get no service, so the program ends before running
  // them.
  if (QV_FAILED(r)) return 1;
  int status = RUN_ALL_TESTS();
  // Both pointers are released before the shutdown, so that this function holds no framework
  // object past it.
  module = nullptr;
  cm = nullptr;
  QV_ShutdownFramework();
  return status;
}
