/*
 * Tests the command-line layer. ParseConnectionString splits a HOST,PORT,USER,PASSWORD line into
 * four fields and cuts each field to 39 characters. It looks at only the first 256 characters and
 * sets autoConnect for any non-empty line. ParseProgramOptions fills ProgramOptions from an
 * argument list, accepting both --opt value and --opt=value, and returns Run, Help, Version or
 * Error. ProgramUsage must name every option.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace pallux {
namespace {

struct ConnCase {
  const char* name;
  std::u16string line;
  std::u16string host, port, user, password;
  bool autoConnect;
};

class ConnectionStringTest : public ::testing::TestWithParam<ConnCase> {};

// Sixty characters against the 39 kept per field; each SixtyCharacterFieldKeeps39 field is cut to
// k39.
const std::u16string k60 = std::u16string(60, u'a');
const std::u16string k39 = std::u16string(39, u'a');

// Only the empty line leaves autoConnect false. In Only256Looked the line is 39 + 1 + 220 + 4 =
// 264 characters. The first 256 end 216 b's into the port field, so the port is cut to 39 b's and
// user and password stay empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConnectionStringTest,
    ::testing::Values(ConnCase{"Empty", u"", u"", u"", u"", u"", false},
                      ConnCase{"AllFour", u"10.0.0.2,8000,admin,pw", u"10.0.0.2", u"8000", u"admin", u"pw", true},
                      ConnCase{"ThreeWithTrailingCommas", u"host,81,user,", u"host", u"81", u"user", u"", true},
                      ConnCase{"NoCommasFillsHostOnly", u"dvr.example", u"dvr.example", u"", u"", u"", true},
                      ConnCase{"SixtyCharacterFieldKeeps39", k60 + u"," + k60, k39, k39, u"", u"", true},
                      ConnCase{"FieldsPastTheFourthIgnored", u"h,p,u,w,extra,more", u"h", u"p", u"u", u"w", true},
                      ConnCase{"EmptyMiddleField", u"h,,u,w", u"h", u"", u"u", u"w", true},
                      // Only the first 256 characters count: the password starts past them.
                      ConnCase{"Only256Looked", k39 + u"," + std::u16string(220, u'b') + u",u,w", k39,
                               std::u16string(39, u'b'), u"", u"", true}),
    test::CaseName());

TEST_P(ConnectionStringTest, Splits) {
  const ConnCase& c = GetParam();
  const CommandLineConnect got = ParseConnectionString(c.line);
  EXPECT_EQ(c.host, got.host);
  EXPECT_EQ(c.port, got.port);
  EXPECT_EQ(c.user, got.user);
  EXPECT_EQ(c.password, got.password);
  EXPECT_EQ(c.autoConnect, got.autoConnect);
}

TEST(ProgramOptions, ReadsEveryOptionInBothForms) {
  ProgramOptions o;
  std::string error;
  // Two options use the equals form (--screenshot=out.png and --trace=-) and the rest take the
  // next argument. The trailing lone argument is kept whole as the connection string, and 240x320
  // is split into width and height.
  ASSERT_EQ(OptionsResult::Run,
            ParseProgramOptions({"--headless", "--keys", "F2,Down,Enter", "--screenshot=out.png", "--screenshot-dir",
                                 "shots", "--exit-after", "1500", "--trace=-", "--data-dir", "/tmp/d", "--codepage",
                                 "CP950", "--screen", "240x320", "10.0.0.1,80,admin,pw"},
                                &o, &error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ("F2,Down,Enter", o.keys);
  EXPECT_EQ("out.png", o.screenshot);
  EXPECT_EQ("shots", o.screenshotDir);
  EXPECT_EQ(1500, o.exitAfterMs);
  EXPECT_EQ("-", o.trace);
  EXPECT_EQ("/tmp/d", o.dataDir);
  EXPECT_EQ("CP950", o.codepage);
  EXPECT_EQ(240, o.screenWidth);
  EXPECT_EQ(320, o.screenHeight);
  EXPECT_EQ("10.0.0.1,80,admin,pw", o.connectionString);
}

TEST(ProgramOptions, DefaultsWithoutArguments) {
  ProgramOptions o;
  std::string error;
  // With no arguments there is no exit timer (-1), the screen is 480 by 640 and there is no
  // connection string.
  ASSERT_EQ(OptionsResult::Run, ParseProgramOptions({}, &o, &error));
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(-1, o.exitAfterMs);
  EXPECT_EQ(480, o.screenWidth);
  EXPECT_EQ(640, o.screenHeight);
  EXPECT_TRUE(o.connectionString.empty());
}

TEST(ProgramOptions, HelpAndVersionWin) {
  ProgramOptions o;
  std::string error;
  // --help decides the result even when --headless comes before it, and --version gives its own
  // result.
  EXPECT_EQ(OptionsResult::Help, ParseProgramOptions({"--headless", "--help"}, &o, &error));
  EXPECT_EQ(OptionsResult::Version, ParseProgramOptions({"--version"}, &o, &error));
}

TEST(ProgramOptions, RefusesBadInput) {
  // Each list must give Error with a non-empty message: an unknown option, a missing value,
  // malformed or out-of-range sizes and times, a value given to --headless, an empty --trace= and
  // a screen with three parts. 99999999999 is beyond the range of a 32-bit int.
  const std::vector<std::vector<std::string>> bad = {
      {"--nope"},          {"--keys"},           {"--screen", "640"},      {"--screen", "10x10"},
      {"--screen", "0x-3"}, {"--exit-after", "soon"}, {"--exit-after", "-5"}, {"--exit-after", "99999999999"},
      {"--headless=1"},    {"--trace="},         {"--screen", "480x640x2"},
  };
  for (const auto& args : bad) {
    ProgramOptions o;
    std::string error;
    EXPECT_EQ(OptionsResult::Error, ParseProgramOptions(args, &o, &error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

TEST(ProgramOptions, UsageNamesEveryOption) {
  const std::string usage = ProgramUsage();
  // The trailing spaces after --screenshot and --screen keep them from matching inside
  // --screenshot-dir and --screenshot.
  for (const char* option : {"--headless", "--keys", "--screenshot ", "--screenshot-dir", "--exit-after", "--trace",
                             "--data-dir", "--codepage", "--screen ", "--help", "--version", "HOST,PORT,USER,PASSWORD"}) {
    EXPECT_NE(std::string::npos, usage.find(option)) << option;
  }
}

}  // namespace
}  // namespace pallux
