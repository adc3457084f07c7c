#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/qv_atom.h"
#include "host/qv_ptr.h"

namespace {

QvPtr<qvIAtom> Atom(std::u16string_view text) {
  QvPtr<qvIAtom> a;
  EXPECT_EQ(QV_NewAtom(text, a.StartAssignment()), STATUS_OK);
  return a;
}

TEST(QvAtom, OneAtomPerDistinctText) {
  QvPtr<qvIAtom> a = Atom(u"UTF-8"), b = Atom(u"UTF-8"), c = Atom(u"utf-8"), e = Atom(u"");
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), c.get()) << "atoms keep case";
  EXPECT_NE(a.get(), e.get());
  QvPtr<qvIAtom> u;
  ASSERT_EQ(QV_NewAtomUTF8("UTF-8", u.StartAssignment()), STATUS_OK);
  EXPECT_EQ(u.get(), a.get());
  // Texts differing after an embedded zero are different atoms.
  EXPECT_NE(Atom(std::u16string_view(u"a\0b", 3)).get(), Atom(std::u16string_view(u"a\0c", 3)).get());
}

TEST(QvAtom, TextComesBackOut) {
  QvPtr<qvIAtom> a = Atom(u"Big5-HKSCS \u00E9\U0001F600");
  qvString s;
  ASSERT_EQ(a->ToString(s), STATUS_OK);
  EXPECT_EQ(s, u"Big5-HKSCS \u00E9\U0001F600");
  qvCString utf8;
  ASSERT_EQ(a->ToUTF8String(utf8), STATUS_OK);
  EXPECT_EQ(utf8, "Big5-HKSCS \xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(a->GetLength(), s.size());
  EXPECT_EQ(std::u16string(a->GetUTF16String()), s);
  EXPECT_TRUE(a->Equals(s));
  EXPECT_FALSE(a->Equals(u"Big5"));
  EXPECT_TRUE(QvQuery<qvISupports>(a.get()));
  EXPECT_EQ(QV_NewAtom(u"x", nullptr), STATUS_NULL_POINTER);
}

TEST(QvAtom, ReleasedAtomsAreMadeAgain) {
  QvPtr<qvIAtom> a = Atom(u"x-made-once");
  a = nullptr;
  // Nothing left of the old atom may be reachable; a new one is built.
  QvPtr<qvIAtom> b = Atom(u"x-made-once");
  qvString s;
  b->ToString(s);
  EXPECT_EQ(s, u"x-made-once");
}

TEST(QvAtom, IdentityHoldsAcrossThreads) {
  // Threads make, compare and drop atoms of a few texts at once; every atom
  // seen for one text at one moment must be the same object, and counts
  // racing to zero must neither crash nor hand out a dying atom.
  constexpr int kThreads = 8;
  const std::u16string texts[] = {u"ISO-8859-1", u"windows-1252", u"Shift_JIS", u"EUC-KR"};
  QvPtr<qvIAtom> held[4];
  for (int i = 0; i < 4; ++i) held[i] = Atom(texts[i]);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        const std::u16string& text = texts[(i + t) % 4];
        QvPtr<qvIAtom> a;
        ASSERT_EQ(QV_NewAtom(text, a.StartAssignment()), STATUS_OK);
        EXPECT_EQ(a.get(), held[(i + t) % 4].get());
        // Short-lived atoms of texts nobody holds.
        std::u16string scratch = u"scratch-" + std::u16string(1, u'a' + (i % 7));
        QvPtr<qvIAtom> s1, s2;
        ASSERT_EQ(QV_NewAtom(scratch, s1.StartAssignment()), STATUS_OK);
        ASSERT_EQ(QV_NewAtom(scratch, s2.StartAssignment()), STATUS_OK);
        EXPECT_EQ(s1.get(), s2.get());
        EXPECT_TRUE(s1->Equals(scratch));
      }
    });
  }
  for (auto& t : threads) t.join();
}

}  // namespace
