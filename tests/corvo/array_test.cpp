/*
 * Runs the growable interface array and the string holder object through their interfaces, with
 * the framework fixture underneath. Str wraps text in an object, the array keeps a reference to
 * it, and Text reads it back through QueryElementAt, so that element order can be compared as
 * plain strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework_fixture.h"
#include "host/qv_array.h"
#include "host/qv_memory.h"
#include "host/qv_supports_string.h"

namespace {

QvPtr<qvISupportsCString> Str(const std::string& s) {
  QvPtr<qvISupportsCString> o;
  EXPECT_EQ(QV_NewSupportsCString(s.data(), s.size(), o.StartAssignment()), STATUS_OK);
  return o;
}

std::string Text(qvIArray* a, uint32_t i) {
  QvPtr<qvISupportsCString> s;
  if (QV_FAILED(a->QueryElementAt(i, qvISupportsCString::IID, s.StartAssignmentVoid()))) return "<none>";
  qvCString t;
  s->GetData(t);
  return t;
}

using ArrayTest = FrameworkTest;

TEST_F(ArrayTest, OrderedGrowableReferences) {
  QvPtr<qvIMutableArray> a = QvCreateInstance<qvIMutableArray>(QV_ARRAY_CONTRACTID);
  ASSERT_TRUE(a);
  EXPECT_TRUE(QvQuery<qvIArray>(a.get())) << "the mutable array is an array";
  QvPtr<qvISupportsCString> x = Str("x"), y = Str("y"), z = Str("z");
  ASSERT_EQ(a->AppendElement(x.get(), false), STATUS_OK);
  ASSERT_EQ(a->AppendElement(z.get(), false), STATUS_OK);
  ASSERT_EQ(a->InsertElementAt(y.get(), 1, false), STATUS_OK);
  uint32_t n = 0;
  a->GetLength(&n);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(Text(a.get(), 0) + Text(a.get(), 1) + Text(a.get(), 2), "xyz");
  uint32_t at = 99;
  ASSERT_EQ(a->IndexOf(0, z.get(), &at), STATUS_OK);
  EXPECT_EQ(at, 2u);
  // The search starts at index 3, which is the length, so z at index 2 is not found.
  EXPECT_EQ(a->IndexOf(3, z.get(), &at), STATUS_FAILURE);

  // The array holds its own references.
  x = nullptr;
  EXPECT_EQ(Text(a.get(), 0), "x");
  EXPECT_EQ(a->RemoveElementAt(0), STATUS_OK);
  EXPECT_EQ(Text(a.get(), 0), "y");

  QvPtr<qvISupports> out;
  EXPECT_EQ(a->QueryElementAt(5, QV_ISUPPORTS_IID, out.StartAssignmentVoid()), STATUS_INVALID_ARG);
  // Element 0 exists but is a string object, so this fails on the interface and not on the index.
  EXPECT_EQ(a->QueryElementAt(0, qvIArray::IID, out.StartAssignmentVoid()), STATUS_NO_INTERFACE);
  EXPECT_EQ(a->InsertElementAt(y.get(), 9, false), STATUS_INVALID_ARG);
  EXPECT_EQ(a->AppendElement(y.get(), true), STATUS_NOT_IMPLEMENTED);

  QvPtr<qvISimpleEnumerator> e;
  ASSERT_EQ(a->Enumerate(e.StartAssignment()), STATUS_OK);
  // y and z are in the array when the enumerator is made, so two elements still come out after the
  // clear.
  ASSERT_EQ(a->Clear(), STATUS_OK);
  a->GetLength(&n);
  EXPECT_EQ(n, 0u);
  int seen = 0;
  bool more = false;
  while (QV_SUCCEEDED(e->HasMoreElements(&more)) && more) {
    ASSERT_EQ(e->GetNext(out.StartAssignment()), STATUS_OK);
    ++seen;
  }
  EXPECT_EQ(seen, 2) << "enumeration walks the snapshot it started with";
}

TEST_F(ArrayTest, StringObjects) {
  QvPtr<qvISupportsCString> s = QvCreateInstance<qvISupportsCString>(QV_SUPPORTSCSTRING_CID);
  ASSERT_TRUE(s);
  qvCString t = "junk";
  s->GetData(t);
  EXPECT_EQ(t, "");
  ASSERT_EQ(s->SetData("a\0b", 3), STATUS_OK);
  s->GetData(t);
  EXPECT_EQ(t, std::string("a\0b", 3));
  char* c = nullptr;
  ASSERT_EQ(s->ToNewCString(&c), STATUS_OK);
  // The comparison ends at the embedded zero, so only the first of the three stored bytes counts
  // here.
  EXPECT_STREQ(c, "a");
  qvMemory::Free(c);
  EXPECT_EQ(s->SetData(nullptr, 2), STATUS_NULL_POINTER);
}

}  // namespace
