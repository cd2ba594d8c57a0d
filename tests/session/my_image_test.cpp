/*
 * Tests MyImage, the live-view session, in three layers. First come pure functions and setters:
 * the error-text table, the login-info rules and the history recorder. Next is a lone session with
 * no client thread, where a Request call leaves its command in UiCmd with UiCmdFlag set and a
 * second command lands in UiCmdBuf. Last, LiveSession runs a client thread against FakeDvr. There
 * a posted command is taken between stream passes, and the call returns with its result already
 * applied. These tests also cover image sizes, refused logins, the server-information view and a
 * disconnect during a blocked receive.
 */
#include "session/my_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dvr/dvr_opcodes.h"
#include "tests/session/session_fixture.h"
#include "tests/support/case_name.h"

namespace pallux::test {
namespace {

// One error-text case: name becomes the test suffix through CaseName, code is the session error
// number and text is the expected UTF-16 message.
struct TextCase {
  const char* name;
  int code;
  const char16_t* text;
};

class ErrorTextCase : public ::testing::TestWithParam<TextCase> {};

// The listed codes 40342 to 40349 each have their own message, while 40350, 40352, 40354 and 7 all
// fall back to "Disconnect".
TEST_P(ErrorTextCase, OwnTextUpTo40349ThenDisconnect) {
  EXPECT_EQ(SessionErrorText(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorTextCase,
    ::testing::Values(TextCase{"memory", 40342, u"Memory Not Enough"}, TextCase{"send_key", 40346, u"Send Key Error"},
                      TextCase{"get_key", 40347, u"Get Key Error"}, TextCase{"password", 40348, u"Send Password Error"},
                      TextCase{"refused", 40349, u"Name Or Password Error, Re-Connect Again"},
                      TextCase{"command", 40350, u"Disconnect"}, TextCase{"receive", 40352, u"Disconnect"},
                      TextCase{"block", 40354, u"Disconnect"}, TextCase{"other", 7, u"Disconnect"}),
    CaseName());

TEST(SetLoginInfo, EmptyUserLogsInAsGuestWithoutPasswordAndIsRecorded) {
  std::vector<std::pair<LoginRecord, bool>> recorded;
  // The recorder is static, so it outlives this session; it is cleared before the asserts so that
  // later tests never call into the captured local vector.
  MyImage::SetHistoryRecorder([&](const LoginRecord& r, bool playback) { recorded.emplace_back(r, playback); });
  MyImage session;
  // An empty user becomes "Guest" and the typed password is dropped; the last argument reaches the
  // recorder as its bool, as recorded[0].second shows.
  session.SetLoginInfo(u"10.0.0.2", u"5000", u"", u"typed", u"Shop", true);
  EXPECT_EQ(session.user, u"Guest");
  EXPECT_EQ(session.password, u"");
  // A 50-character user is cut to 39 characters, and the empty host, port and site keep their
  // earlier values, so the second record still carries "Shop".
  session.SetLoginInfo(u"", u"", std::u16string(50, u'u'), u"pw", u"", false);
  EXPECT_EQ(session.host, u"10.0.0.2");  // empty texts keep what was there
  EXPECT_EQ(session.user, std::u16string(39, u'u'));
  EXPECT_EQ(session.password, u"pw");
  MyImage::SetHistoryRecorder(nullptr);
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_TRUE(recorded[0].second);
  EXPECT_EQ(recorded[0].first.user, u"Guest");
  EXPECT_EQ(recorded[1].first.siteName, u"Shop");
}

// Construction registers the session in g_pMyImage and creates "ImageMutex", and destruction
// clears the pointer; the session starts at 176 x 144 with no camera (-1) and one init pending.
TEST(MyImage, StartsWithTheSmallPictureAndIsTheCurrentSession) {
  auto session = std::make_unique<MyImage>();
  EXPECT_EQ(g_pMyImage.load(), session.get());
  EXPECT_EQ(session->Width(), 176);
  EXPECT_EQ(session->Height(), 144);
  EXPECT_EQ(session->CurrentCamera.load(), -1);
  EXPECT_EQ(session->initPending.load(), 1u);
  EXPECT_TRUE(NamedMutex::Exists("ImageMutex"));
  session.reset();
  EXPECT_EQ(g_pMyImage.load(), nullptr);
}

// With no client thread to take it, the request returns instead of blocking and leaves its opcode
// in UiCmd with the flag at 1.
TEST(PostUiCmd, ReturnsWhenNoClientThreadRunsAndLeavesTheCommandPending) {
  MyImage session;
  session.RequestCameraStatus();
  EXPECT_EQ(session.UiCmdFlag.load(), 1u);
  EXPECT_EQ(session.UiCmd.opcode, OP_CMD_GET_CAMERA_STATUS);
}

// The first command is never overwritten: the later one only reaches the UiCmdBuf staging copy.
TEST(PostUiCmd, DropsACommandWhileAnotherStaysPending) {
  MyImage session;
  session.RequestCameraList();  // pending, nobody takes it
  session.SelectCamera(3);      // every attempt finds the first one pending
  EXPECT_EQ(session.UiCmd.opcode, OP_CMD_GET_CAMERA_LIST);
  EXPECT_EQ(session.UiCmdBuf.opcode, OP_CMD_SELECT_CAMERA);
}

TEST(LiveSession, CommandsAreCarriedOutByTheClientThreadBetweenPasses) {
  FakeDvrScript script;
  script.cameras = 3;
  script.status[0] = 3;
  script.status[1] = 2;
  // A recorder streams all the time: a command is taken between two frames.
  script.frames = {Bytes(300, 7)};
  script.repeat = true;
  LiveSession live(script);
  ASSERT_TRUE(live.Login());
  EXPECT_EQ(live.session->ThreadActive.load(), 1u);
  EXPECT_EQ(live.session->m_multich.load(), 4u);

  live.session->RequestCameraList();
  // A flag back at 0 means the client thread took and finished the command before the call
  // returned, so the camera list is readable at once.
  EXPECT_EQ(live.session->UiCmdFlag.load(), 0u);
  // With script.cameras = 3, indexes 0 to 2 are present and 3 is not.
  EXPECT_TRUE(live.session->Cameras().Present(2));
  EXPECT_FALSE(live.session->Cameras().Present(3));
  EXPECT_STREQ(live.session->Cameras().Name(0), "Camera 1");

  live.session->SelectCamera(2);
  EXPECT_EQ(live.session->CurrentCamera.load(), 2);
  EXPECT_EQ(live.session->CameraId.load(), 102);
  EXPECT_EQ(live.session->CameraAddr.load(), 202);
  // 0x1FF sets nine low bits of the PTZ menu mask.
  EXPECT_EQ(live.session->PtzMenuBitMask.load(), 0x1FFu);

  live.session->RequestCameraStatus();
  EXPECT_EQ(live.session->cameraStatus[0], 3);
  EXPECT_EQ(live.session->cameraStatus[1], 2);
  // Exactly one status request reached the peer, so the command was not retried or duplicated.
  EXPECT_EQ(live.log->Count(OP_CMD_GET_CAMERA_STATUS), 1);
  // The stream was asked for again after each command.
  EXPECT_TRUE(live.log->WaitFor(OP_CMD_VIDEO_START, 2, 5000));
  EXPECT_TRUE(WaitUntil([&] { return live.session->Ring().writeCount.load() > 0; }, 5000));
}

// One size case: the image-size index sent, whether to rotate first, and the expected width and
// height.
struct SizeCase {
  const char* name;
  uint32_t index;
  bool rotate;
  int width;
  int height;
};

class ImageSize : public ::testing::TestWithParam<SizeCase> {};

// Index 0 gives 320 x 240, 1 gives 176 x 144, and 2 or any unknown index gives 160 x 120; after
// OnRotate each pair comes out swapped.
TEST_P(ImageSize, SizeIndexSetsThePictureSwappedWhenRotated) {
  LiveSession live(FakeDvrScript{});
  ASSERT_TRUE(live.Login());
  if (GetParam().rotate) {
    live.session->OnRotate();  // 176 x 144 turns to 144 x 176
    EXPECT_EQ(live.session->Width(), 144);
    EXPECT_EQ(live.session->Height(), 176);
  }
  const uint32_t index = GetParam().index;
  live.session->PostCommand(OP_CMD_SET_IMAGE_SIZE, &index, 4);
  EXPECT_EQ(live.session->Width(), GetParam().width);
  EXPECT_EQ(live.session->Height(), GetParam().height);
  int w = 0, h = 0;
  const size_t bytes = live.session->CopyBitmap(&w, &h).size();
  EXPECT_EQ(w, GetParam().width);
  // The bitmap holds 3 bytes per pixel with no row padding at these widths, e.g. 320 * 3 * 240 =
  // 230400 bytes.
  EXPECT_EQ(bytes, static_cast<size_t>(w * 3 * h));
}

INSTANTIATE_TEST_SUITE_P(Indexes, ImageSize,
                         ::testing::Values(SizeCase{"cif", 0, false, 320, 240}, SizeCase{"medium", 1, false, 176, 144},
                                           SizeCase{"small", 2, false, 160, 120},
                                           SizeCase{"unknown", 3, false, 160, 120},
                                           SizeCase{"cif_rotated", 0, true, 240, 320},
                                           SizeCase{"unknown_rotated", 9, true, 120, 160}),
                         CaseName());

TEST(LiveSession, RefusedLoginShowsItsTextAndClosesTheWindow) {
  FakeDvrScript script;
  script.refuseLogin = true;
  LiveSession live(script);
  // Only the thread is started, not Login(), because Login() would report failure; the outcome is
  // read from the posted close instead.
  ASSERT_TRUE(live.session->StartClientThread());
  ASSERT_TRUE(live.window.WaitPosted(SESSION_WM_CLOSE, 5000));
  EXPECT_EQ(live.session->m_bConnected.load(), 0u);
  EXPECT_EQ(live.session->initPending.load(), 0u);
  ASSERT_EQ(live.window.Messages().size(), 1u);
  EXPECT_EQ(live.window.Messages()[0], u"Name Or Password Error, Re-Connect Again");
  EXPECT_EQ(live.session->clientError.load(), 40349);
}

TEST(LiveSession, ServerInformationViewPaintsInsteadOfStreaming) {
  LiveSession live(FakeDvrScript{});
  ASSERT_TRUE(live.Login());
  // With infoView set and a camera chosen, the client thread posts paints and never sends
  // VIDEO_START.
  live.session->infoView = 1;
  live.session->CurrentCamera = 0;
  ASSERT_TRUE(live.window.WaitPosted(SESSION_WM_PAINT, 3000));
  live.session->RequestCameraStatus();  // commands still go through
  EXPECT_EQ(live.log->Count(OP_CMD_GET_CAMERA_STATUS), 1);
  EXPECT_EQ(live.log->Count(OP_CMD_VIDEO_START), 0);
}

// The peer answers the login and then goes silent, so the client thread sits in a receive when
// WaitThreadClear is called.
TEST(LiveSession, DisconnectWhileTheClientThreadIsBlockedInAReceive) {
  FakeDvrScript script;
  script.silentAfterLogin = true;
  LiveSession live(script);
  ASSERT_TRUE(live.Login());
  live.session->CurrentCamera = 1;  // the stream starts and waits for a packet that never comes
  ASSERT_TRUE(live.log->WaitFor(OP_CMD_VIDEO_START, 1, 5000));
  const uint32_t start = GetTickCount();
  live.session->WaitThreadClear();
  // Bounded by its joins (1 s each), not by the silent peer.
  EXPECT_LT(TicksSince(start), 4000u);
  EXPECT_EQ(live.session->clientError.load(), 40352);
  ASSERT_EQ(live.window.Messages().size(), 1u);
  EXPECT_EQ(live.window.Messages()[0], u"Disconnect");
  // The disconnect resets the camera to -1 and shows exactly one "Disconnect" message, with error
  // 40352.
  EXPECT_EQ(live.session->CurrentCamera.load(), -1);
  // After the disconnect commands are refused at once.
  live.session->RequestCameraList();
  // After the disconnect the command is refused at once, so the flag stays 0 rather than waiting
  // for a thread.
  EXPECT_EQ(live.session->UiCmdFlag.load(), 0u);
}

}  // namespace
}  // namespace pallux::test
