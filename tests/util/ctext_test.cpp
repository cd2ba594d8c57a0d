/*
 * Tests CText, a text class whose buffer size is tracked apart from its length. The cases cover
 * how each constructor sizes the buffer, that assignment and emptying never shrink it,
 * self-assignment and self-append, ordering of texts without a buffer, Find through parameter
 * cases, clamped substrings, and which character reads and writes past the end are ignored.
 */
#include "util/ctext.h"

#include <gtest/gtest.h>

#include "platform/trace.h"
#include "tests/support/case_name.h"

namespace pallux {
namespace {

TEST(CText, ConstructionForms) {
  // Buffer sizes count the terminator: 'x' takes 2 bytes and "abc" takes 4. A number reserves that
  // many bytes with empty text. An empty literal, like the default constructor, allocates nothing.
  EXPECT_EQ(CText().GetBufSize(), 0);
  EXPECT_STREQ(CText('x').c_str(), "x");
  EXPECT_EQ(CText('x').GetBufSize(), 2);
  EXPECT_EQ(CText(10).GetBufSize(), 10);
  EXPECT_EQ(CText(10).GetLength(), 0);
  EXPECT_EQ(CText(0).GetBufSize(), 0);
  EXPECT_EQ(CText("abc").GetBufSize(), 4);
  EXPECT_EQ(CText("").GetBufSize(), 0);
}

// A null pointer is not an error return. It writes a trace line naming the failed check and the
// parameter, and leaves no buffer.
TEST(CText, NullStringIsTracedAndLeavesNoBuffer) {
  const CText t(static_cast<const char*>(nullptr));
  EXPECT_EQ(t.GetBufSize(), 0);
  EXPECT_NE(LastTraceLine().find("*** ASSERTION FAILED in cfile"), std::string::npos) << LastTraceLine();
  EXPECT_NE(LastTraceLine().find("lpString"), std::string::npos);
}

TEST(CText, AssigningShorterTextKeepsTheLargerBuffer) {
  CText t("a long piece of text");
  const int size = t.GetBufSize();
  t = CText("ab");
  EXPECT_STREQ(t.c_str(), "ab");
  EXPECT_EQ(t.GetBufSize(), size);
  t = CText();
  EXPECT_EQ(t.GetLength(), 0);
  EXPECT_EQ(t.GetBufSize(), size) << "emptying keeps the buffer";
  // Self-assignment must leave the text intact.
  t = t;
  EXPECT_EQ(t.GetLength(), 0);
}

// "ab" plus "cde" grows the buffer to exactly 6, five characters and the terminator. Appending t
// to itself must copy its five characters before they are overwritten.
TEST(CText, AppendAndConcatenate) {
  CText t("ab");
  t += CText("cde");
  EXPECT_STREQ(t.c_str(), "abcde");
  EXPECT_EQ(t.GetBufSize(), 6);
  t += t;
  EXPECT_STREQ(t.c_str(), "abcdeabcde");
  CText empty;
  empty += CText("x");
  EXPECT_STREQ(empty.c_str(), "x");
  EXPECT_STREQ((CText("a") + CText("b")).c_str(), "ab");
  EXPECT_STREQ((CText("a") + CText()).c_str(), "a");
  EXPECT_STREQ((CText() + CText("b")).c_str(), "b");
  EXPECT_EQ((CText() + CText()).GetBufSize(), 0);
}

// A CText with no buffer sorts before an empty CText that has one. Two with no buffer compare
// equal.
TEST(CText, ComparisonsSortMissingBuffersFirst) {
  const CText none, a("a"), b("b"), emptyWithBuffer(8);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b > a);
  EXPECT_TRUE(none < emptyWithBuffer);
  EXPECT_TRUE(none == CText());
  EXPECT_FALSE(none < CText());
  EXPECT_TRUE(none >= CText());
  EXPECT_TRUE(none <= CText());
  EXPECT_TRUE(a == CText("a"));
}

struct FindCase {
  const char* name;
  const char* text;
  const char* find;
  int start;
  int expected;
};

class CTextFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(CTextFind, Finds) {
  const FindCase& c = GetParam();
  EXPECT_EQ(CText(c.text).Find(c.find, c.start), c.expected);
}

// Trace of "from_start": the search begins at index 2, skips the "bc" at 1 and finds the one at 4.
// An empty pattern and a start at the text's length both give -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CTextFind,
    ::testing::Values(FindCase{"first", "abcabc", "bc", 0, 1}, FindCase{"from_start", "abcabc", "bc", 2, 4},
                      FindCase{"start_at_length", "abc", "c", 3, -1}, FindCase{"longer_than_rest", "abcd", "cde", 2, -1},
                      FindCase{"empty_pattern", "abc", "", 0, -1}, FindCase{"absent", "abc", "x", 0, -1},
                      FindCase{"whole", "abc", "abc", 0, 0}),
    test::CaseName());

// Index 5 of "hello" is the terminator slot, so SetAt ignores it, as it does index 99. GetAt
// outside the text returns a space. SetAt on a CText with no buffer allocates nothing.
TEST(CText, CharacterAccess) {
  CText t("hello");
  EXPECT_EQ(t.GetAt(1), 'e');
  EXPECT_EQ(t.GetAt(5), ' ') << "past the end reads a space, not NUL";
  EXPECT_EQ(CText().GetAt(0), ' ');
  EXPECT_EQ(t.ReverseFind('l'), 3);
  EXPECT_EQ(t.ReverseFind('z'), -1);
  t.SetAt(0, 'j');
  EXPECT_STREQ(t.c_str(), "jello");
  t.SetAt(5, 'X');  // the last byte of the buffer is the terminator
  t.SetAt(99, 'X');
  EXPECT_STREQ(t.c_str(), "jello");
  CText none;
  none.SetAt(0, 'x');
  EXPECT_EQ(none.GetBufSize(), 0);
}

// Counts past the end are clamped: Left(10) of six characters returns all six. A Mid starting at
// the length returns empty.
TEST(CText, SubstringsAndTheirLimits) {
  const CText t("abcdef");
  EXPECT_STREQ(t.Left(2).c_str(), "ab");
  EXPECT_STREQ(t.Left(10).c_str(), "abcdef");
  EXPECT_STREQ(t.Right(2).c_str(), "ef");
  EXPECT_STREQ(t.Right(6).c_str(), "abcdef");
  EXPECT_STREQ(t.Mid(4, 10).c_str(), "ef");
  EXPECT_STREQ(t.Mid(1, 2).c_str(), "bc");
  EXPECT_EQ(t.Mid(6, 1).GetLength(), 0);
  EXPECT_EQ(CText().Left(3).GetLength(), 0);
}

// Growing with GetBuffer drops the old "ab" and starts empty. A smaller request returns the same
// pointer. GetString on a CText with no buffer allocates 16 bytes, so it never hands back null.
TEST(CText, BufferCaseAndReaderAllocation) {
  CText t("ab");
  char* buf = t.GetBuffer(32);
  EXPECT_EQ(t.GetBufSize(), 32);
  EXPECT_STREQ(buf, "") << "a larger buffer starts empty";
  std::snprintf(buf, 32, "%s", "MiXeD");
  t.MakeLower();
  EXPECT_STREQ(t.c_str(), "mixed");
  t.MakeUpper();
  EXPECT_STREQ(t.c_str(), "MIXED");
  EXPECT_EQ(t.GetBuffer(4), buf) << "a smaller request keeps the buffer";
  CText none;
  EXPECT_STREQ(none.GetString(), "");
  EXPECT_EQ(none.GetBufSize(), 16);
}

}  // namespace
}  // namespace pallux
