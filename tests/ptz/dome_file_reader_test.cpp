#include "ptz/dome_file_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/case_name.h"

namespace pallux {
namespace {

// A read-only stream over text, closed with the object.
class TextStream {
 public:
  explicit TextStream(const std::string& text) : m_Text(text) {
    m_pFile = fmemopen(m_Text.data(), m_Text.size(), "rb");
  }
  ~TextStream() {
    if (m_pFile) std::fclose(m_pFile);
  }
  FILE* get() const { return m_pFile; }

 private:
  std::string m_Text;
  FILE* m_pFile;
};

TEST(DomeKeyEquals, LettersMatchInEitherCaseAndLengthsMustAgree) {
  EXPECT_TRUE(DomeKeyEquals("CMD NO", "Cmd No"));
  EXPECT_TRUE(DomeKeyEquals("[PAN STOP]", "[Pan Stop]"));
  EXPECT_FALSE(DomeKeyEquals("ZOOM SPEED", "ZOOM SPEEDD"));
  EXPECT_FALSE(DomeKeyEquals("CMD 1_1 ", "CMD 1_1"));
  EXPECT_FALSE(DomeKeyEquals("CMD 1_2", "CMD 1_1"));
  EXPECT_FALSE(DomeKeyEquals(nullptr, "A"));
}

struct SplitCase {
  const char* name;
  const char* line;
  bool keyLine;
  const char* key;
  const char* value;
};

class DomeLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(DomeLineSplit, SplitsLikeTheFileRules) {
  const SplitCase& c = GetParam();
  TextStream s(c.line);
  DomeFileReader reader(s.get());
  ASSERT_TRUE(reader.NextLine());
  EXPECT_EQ(reader.IsKeyLine(), c.keyLine);
  if (c.keyLine) {
    EXPECT_STREQ(reader.Key(), c.key);
    EXPECT_STREQ(reader.Value(), c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DomeLineSplit,
    ::testing::Values(
        SplitCase{"Plain", "Cmd No=2\r\n", true, "CMD NO", "2"},
        SplitCase{"LowerCaseIsUpperCased", "cmd 1_1=addr\n", true, "CMD 1_1", "ADDR"},
        SplitCase{"BlanksStayInKeyAndValue", "CMD 1_1 = FF\n", true, "CMD 1_1 ", " FF"},
        SplitCase{"LeadingEqualsSkipped", "==No=5\n", true, "NO", "5"},
        SplitCase{"ValueEndsAtNextEquals", "A=b=c\n", true, "A", "B"},
        SplitCase{"IniNameKeepsCase", "Ini Name 3=Ostrel_VISCA\r\n", true, "Ini Name 3", "Ostrel_VISCA"},
        SplitCase{"OtherCaseOfIniNameIsUpperCased", "INI name 3=Ostrel\n", true, "INI NAME 3", "OSTREL"},
        SplitCase{"BlankLine", "\r\n", false, "", ""},
        SplitCase{"Header", "[Pan Stop]\r\n", false, "", ""},
        SplitCase{"KeyWithoutValue", "Cmd No=\n", false, "", ""},
        SplitCase{"Comment", "; a note\n", false, "", ""}),
    pallux::test::CaseName());

TEST(DomeFileReader, LongLinesArriveAsSeveralLinesOf79Bytes) {
  const std::string key(97, 'K');
  TextStream s(key + "=1\nNEXT=2\n");
  DomeFileReader reader(s.get());
  ASSERT_TRUE(reader.NextLine());
  EXPECT_FALSE(reader.IsKeyLine()) << "the first 79 bytes hold no '='";
  ASSERT_TRUE(reader.NextLine());
  ASSERT_TRUE(reader.IsKeyLine());
  EXPECT_EQ(std::string(reader.Key()), std::string(97 - 79, 'K'));
  EXPECT_STREQ(reader.Value(), "1");
  ASSERT_TRUE(reader.NextLine());
  EXPECT_STREQ(reader.Key(), "NEXT");
  EXPECT_FALSE(reader.NextLine());
}

TEST(DomeFileReader, SectionsAreFoundFromTheStartInAnyCase) {
  TextStream s("[b]\nX=1\n\n[A]\nX=2\n[A] \nX=3\n");
  DomeFileReader reader(s.get());
  ASSERT_TRUE(reader.FindSection("[A]"));
  ASSERT_TRUE(reader.FindKeyFromSectionStart("X"));
  EXPECT_STREQ(reader.Value(), "2");
  ASSERT_TRUE(reader.FindSection("[B]")) << "searched again from the start, lower case header";
  ASSERT_TRUE(reader.FindKeyFromSectionStart("x"));
  EXPECT_STREQ(reader.Value(), "1");
  EXPECT_FALSE(reader.FindSection("[C]"));
}

TEST(DomeFileReader, HeaderWithTrailingBlankIsNotTheSection) {
  TextStream s("[ADDR] \nNo=1\n");
  DomeFileReader reader(s.get());
  EXPECT_FALSE(reader.FindSection("[ADDR]"));
}

TEST(DomeFileReader, KeySearchStopsAtBlankLinesAndBracketKeys) {
  TextStream s("[S]\nA=1\nB=2\n\nC=3\n[T]=x\nD=4\n");
  DomeFileReader reader(s.get());
  ASSERT_TRUE(reader.FindSection("[S]"));
  EXPECT_TRUE(reader.FindKeyFromSectionStart("B"));
  EXPECT_FALSE(reader.FindKeyFromSectionStart("C")) << "a blank line ends the search";
  ASSERT_TRUE(reader.FindKey("C")) << "forward from the line after the blank";
  EXPECT_FALSE(reader.FindKey("D")) << "a key beginning with '[' ends the search";
}

}  // namespace
}  // namespace pallux
