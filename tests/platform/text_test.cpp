/*
 * Tests conversion between the ANSI code page, UTF-16 and UTF-8. WINDOWS-1252 is the default,
 * characters the page lacks become '?', and the page can be switched to a double-byte one and
 * back. Invalid UTF-8 becomes U+FFFD.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace pallux {
namespace {

// Puts the default page back on scope exit so a changed page never leaks into other tests.
struct CodePageGuard {
  ~CodePageGuard() { SetAnsiCodePage("WINDOWS-1252"); }
};

TEST(Text, Windows1252IsTheDefault) {
  EXPECT_EQ(GetAnsiCodePage(), "WINDOWS-1252");
  EXPECT_EQ(AnsiToWide("Caf\xE9 \x80"), u"Caf\u00E9 \u20AC");
  EXPECT_EQ(WideToAnsi(u"Caf\u00E9 \u20AC"), "Caf\xE9 \x80");
}

TEST(Text, UnrepresentableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(WideToAnsi(u"a\u4E2Db"), "a?b");
  EXPECT_EQ(WideToAnsi(u"x\U0001F600y"), "x?y") << "a surrogate pair is one character";
}

TEST(Text, ChineseCodePageForCameraNames) {
  CodePageGuard guard;
  ASSERT_TRUE(SetAnsiCodePage("CP950"));
  const std::u16string name = u"\u5927\u9580";  // "main gate"
  const std::string ansi = WideToAnsi(name);
  // Two characters take four bytes, two each in this page.
  EXPECT_EQ(ansi.size(), 4u);
  EXPECT_EQ(AnsiToWide(ansi), name);
  EXPECT_EQ(AnsiToUtf8(ansi), "\xE5\xA4\xA7\xE9\x96\x80");
}

TEST(Text, UnknownCodePageIsRefusedAndTheOldKept) {
  CodePageGuard guard;
  EXPECT_FALSE(SetAnsiCodePage("NO-SUCH-CODEPAGE"));
  EXPECT_EQ(GetAnsiCodePage(), "WINDOWS-1252");
}

TEST(Text, Utf8RoundTripAndInvalidInput) {
  EXPECT_EQ(WideToUtf8(Utf8ToWide("h\xC3\xA9llo")), "h\xC3\xA9llo");
  EXPECT_EQ(Utf8ToWide("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(AnsiToWide(std::string(5000, 'x')).size(), 5000u) << "longer than one conversion buffer";
}

}  // namespace
}  // namespace pallux
