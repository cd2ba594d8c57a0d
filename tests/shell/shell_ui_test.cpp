// The shell driven as a person would, through the headless window layer and
// a key script: what the connect dialog shows and leaves behind, the history
// list, and the history files written by the view that follows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/time.h"
#include "shell/app_main.h"
#include "shell/shell_resources.h"
#include "tests/shell/history_test_util.h"

namespace pallux {
namespace {

using test::Bytes;
using test::Cat;
using test::ReadFileBytes;
using test::RecordBytes;
using test::WriteFileBytes;

class ShellUiTest : public test::DataDirTest {
 protected:
  // Runs the shell headless with `keys` (an "exit" step is appended) and
  // records the values of every view that the main window opens.
  int Run(const std::string& keys) {
    ProgramOptions options;
    options.headless = true;
    options.keys = keys + ",exit";
    options.exitAfterMs = 20000;  // a script that stalls still ends
    state.runView = [this](HWND, ShellState& s) {
      opened.push_back(s.values);
      if (onView) onView(s);
    };
    return RunShell(options, state);
  }

  void WriteHistory(const Bytes& bytes) { WriteFileBytes(File("LoginInfo.ini"), bytes); }

  ShellState state;
  std::vector<ConnectValues> opened;
  std::function<void(ShellState&)> onView;
};

const Bytes kThree = Cat({RecordBytes(u"first.dvr", u"8000", u"alice", u"a1", u"\\A"),
                          RecordBytes(u"second.dvr", u"8001", u"bob", u"b2", u"\\B"),
                          RecordBytes(u"third.dvr", u"8002", u"carol", u"c3", u"\\C")});

TEST_F(ShellUiTest, LiveFormShowsTheNewestHistoryEntry) {
  WriteHistory(kThree);
  // The Type menu with the keys: F2 opens it, Enter takes its first entry.
  ASSERT_EQ(0, Run("F2,Enter,cmd:40010"));
  ASSERT_EQ(1u, opened.size());
  const ConnectValues& v = opened[0];
  EXPECT_EQ(ConnectKind::Live, v.kind);
  EXPECT_EQ(u"third.dvr", v.host);
  EXPECT_EQ(u"8002", v.port);
  EXPECT_EQ(u"carol", v.user);
  EXPECT_EQ(u"c3", v.password);
  EXPECT_EQ(u"\\C", v.path);
  EXPECT_FALSE(v.cancelled);
}

TEST_F(ShellUiTest, PlaybackWithoutItsFileTakesTheFirstHistoryEntryOnPort5511) {
  WriteHistory(kThree);
  ASSERT_EQ(0, Run("cmd:40375,cmd:40406"));
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(ConnectKind::Playback, opened[0].kind);
  EXPECT_EQ(u"first.dvr", opened[0].host);
  EXPECT_EQ(u"5511", opened[0].port);
  EXPECT_EQ(u"alice", opened[0].user);
  EXPECT_EQ(SERVER_QX_VIDEO_SERVER, opened[0].serverKind);
}

TEST_F(ShellUiTest, PlaybackTakesItsOwnFileAndKeepsEmptyFieldsAlone) {
  WriteHistory(kThree);
  // The user field of the playback record is empty: the field keeps its text.
  WriteFileBytes(File("OstviewRpbInfo.ini"), RecordBytes(u"pb.host", u"6000", u"", u"pw", u""));
  ASSERT_EQ(0, Run("cmd:40375,Down,Down,text:viewer,cmd:40371"));
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(u"pb.host", opened[0].host);
  EXPECT_EQ(u"6000", opened[0].port);
  EXPECT_EQ(u"viewer", opened[0].user);
  EXPECT_EQ(u"pw", opened[0].password);
  EXPECT_EQ(SERVER_QX_DVR, opened[0].serverKind);
}

TEST_F(ShellUiTest, PlaybackByTimePacksThePickersDateAndTime) {
  WriteFileBytes(File("OstviewRpbInfo.ini"), RecordBytes(u"pb.host", u"6000", u"u", u"p", u"\\"));
  SYSTEMTIME before{};
  GetLocalTime(&before);
  ASSERT_EQ(0, Run("cmd:40407,cmd:40371"));
  SYSTEMTIME after{};
  GetLocalTime(&after);
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(ConnectKind::PlaybackByTime, opened[0].kind);
  // The pickers start at the local time of their creation.
  const uint32_t date = opened[0].packedDate;
  EXPECT_TRUE(date == PackDate(before) || date == PackDate(after)) << date;
  const uint32_t time = opened[0].packedTime;
  EXPECT_EQ(date % 100, time / 1000000) << time;
  EXPECT_LT(time % 1000000 / 10000, 24u);
  EXPECT_LT(time % 10000 / 100, 60u);
  EXPECT_LT(time % 100, 60u);
}

TEST_F(ShellUiTest, LoadListsEveryEntryAndSelectFillsTheFields) {
  WriteHistory(kThree);
  // Down stops at the last row: five Downs over three rows select the third.
  // Then Live again: the chosen entry stays the one shown.
  ASSERT_EQ(0, Run("cmd:40004,cmd:40419,Down,Down,Down,Down,Down,F2,cmd:40010,cmd:40004,cmd:40010"));
  ASSERT_EQ(2u, opened.size());
  EXPECT_EQ(u"third.dvr", opened[0].host);
  EXPECT_TRUE(state.history.m_bSelected);
  EXPECT_EQ(2u, state.history.m_SelectedIndex);
  EXPECT_EQ(u"third.dvr", opened[1].host);
}

TEST_F(ShellUiTest, LoadThenSelectAnOlderEntry) {
  WriteHistory(kThree);
  ASSERT_EQ(0, Run("cmd:40004,cmd:40419,Down,F2,cmd:40010,cmd:40004,cmd:40010"));
  ASSERT_EQ(2u, opened.size());
  EXPECT_EQ(u"second.dvr", opened[0].host);
  EXPECT_EQ(u"8001", opened[0].port);
  EXPECT_EQ(u"\\B", opened[0].path);
  EXPECT_EQ(u"second.dvr", opened[1].host);
}

TEST_F(ShellUiTest, HistoryListCancelChangesNothing) {
  WriteHistory(kThree);
  ASSERT_EQ(0, Run("cmd:40004,cmd:40419,Down,F1,cmd:40010"));
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(u"third.dvr", opened[0].host);
  EXPECT_FALSE(state.history.m_bSelected);
}

TEST_F(ShellUiTest, LoadWithoutHistoryFileSaysSo) {
  ::testing::internal::CaptureStdout();
  const int code = Run("cmd:40004,cmd:40419,cmd:40007");
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(0, code);
  EXPECT_NE(std::string::npos, out.find("[msgbox] No History File!!")) << out;
  EXPECT_TRUE(opened.empty());  // cancelled
  EXPECT_TRUE(state.values.cancelled);
}

TEST_F(ShellUiTest, EscapeRemovesTheLastCharacterAndClearEmptiesTheFocusedField) {
  WriteHistory(kThree);
  // The focus starts on the host field; Down moves it to the port, then the path.
  ASSERT_EQ(0, Run("cmd:40004,Escape,Escape,Down,cmd:40349,Down,Down,Down,cmd:40349,cmd:40010"));
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(u"third.d", opened[0].host);
  EXPECT_EQ(u"", opened[0].port);
  EXPECT_EQ(u"carol", opened[0].user);
  EXPECT_EQ(u"\\", opened[0].path);  // an emptied path field stands for "\"
}

TEST_F(ShellUiTest, FieldsKeep39Characters) {
  const std::u16string sixty(60, u'h');
  WriteHistory(RecordBytes(sixty, u"1", u"u", u"p", u"\\"));
  ASSERT_EQ(0, Run("cmd:40004,Down,text:123456789012345678901234567890123456789012345,cmd:40010"));
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(std::u16string(39, u'h'), opened[0].host);
  EXPECT_EQ(u"1" u"12345678901234567890123456789012345678", opened[0].port);
}

TEST_F(ShellUiTest, CancelOrAnEmptyHostOpensNoView) {
  WriteHistory(kThree);
  ASSERT_EQ(0, Run("cmd:40004,cmd:40007,cmd:40375,cmd:40408,cmd:40004,cmd:40349,cmd:40010"));
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(state.values.host.empty());
}

TEST_F(ShellUiTest, CommandLineConnectsAtOnceEveryTime) {
  WriteHistory(kThree);
  state.commandLine = ParseConnectionString(u"cmd.host,81,admin,");
  ASSERT_EQ(0, Run("wait:200,cmd:40004,wait:200"));
  ASSERT_EQ(2u, opened.size());
  for (const ConnectValues& v : opened) {
    EXPECT_EQ(ConnectKind::Live, v.kind);
    EXPECT_EQ(u"cmd.host", v.host);
    EXPECT_EQ(u"81", v.port);
    EXPECT_EQ(u"admin", v.user);
    EXPECT_EQ(u"", v.password);
  }
}

TEST_F(ShellUiTest, ElevenConnectionsKeepTheLastTenInTheHistoryFile) {
  // Stands in for the live view: it records the connection as it opens.
  onView = [](ShellState& s) {
    const HistoryEntry e{s.values.host, s.values.port, s.values.user, s.values.password, s.values.path};
    s.history.SaveHistory(e);
    SaveLastConnection(e, false);
  };
  // The first dialog opens empty; later ones open on the newest entry. Each
  // round types a host and a user name and leaves the password empty.
  std::string keys = "cmd:40004,text:host01,Down,text:8000,Down,text:op,cmd:40010";
  for (int i = 2; i <= 11; ++i) {
    keys += ",cmd:40004,cmd:40349,text:host" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
            ",Down,Down,cmd:40349,text:op,cmd:40010";
  }
  ASSERT_EQ(0, Run(keys));
  ASSERT_EQ(11u, opened.size());

  Bytes expected;
  for (int i = 2; i <= 11; ++i) {
    const std::string host = "host" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    // No password was typed: the history keeps "Guest" with an empty password.
    expected = Cat({expected, RecordBytes(std::u16string(host.begin(), host.end()), u"8000", u"Guest", u"", u"\\")});
  }
  EXPECT_BYTES_EQ(expected, ReadFileBytes(File("LoginInfo.ini")));
  // The last-connection file keeps the user name as it was typed.
  EXPECT_BYTES_EQ(RecordBytes(u"host11", u"8000", u"op", u"", u"\\"), ReadFileBytes(File("OstviewInfo.ini")));
}

}  // namespace
}  // namespace pallux
