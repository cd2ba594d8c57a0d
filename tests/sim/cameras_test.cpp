// Modules, the camera list, camera records, status and the user commands.
#include <gtest/gtest.h>

#include "tests/sim/sim_client.h"
#include "tests/support/case_name.h"

namespace pallux::test {
namespace {

// A logged-in client of a simulator with this configuration.
struct LoggedIn {
  // The simulator is built before the client because members are initialized in declaration order
  // and `dvr` is declared first, so the client connects to a port that is already open. The login
  // check is an EXPECT, not an ASSERT, because a constructor cannot return from the test; a failed
  // login shows up as refusals in the requests that follow.
  explicit LoggedIn(DvrConfig config) : dvr(std::move(config)), client(dvr.Ports().main) {
    EXPECT_EQ(client.Login("any", "one"), RESPOND_ACK);
  }
  SimDvr dvr;
  SimClient client;
};

// Two modules, each with three inputs and sixteen outputs. Module numbers go out as 16-bit
// little-endian values and are counted from 1.
TEST(SimDvrModules, CountsAndPinNames) {
  DvrConfig config;
  config.moduleCount = 2;
  config.inputsPerModule = 3;
  config.outputsPerModule = 16;
  LoggedIn s(config);
  ASSERT_TRUE(s.client.Request(OP_CMD_GET_MODULE_COUNT));
  ASSERT_GE(s.client.Length(), 2u);
  // The count is built from the first two payload bytes, low byte first. The shift binds tighter
  // than the `|`, so here 0x02 | 0x00 << 8 = 2.
  EXPECT_EQ(s.client.Payload()[0] | s.client.Payload()[1] << 8, 2);
  ASSERT_TRUE(s.client.Request(OP_CMD_GET_INPUT_COUNT, Le16(2)));
  EXPECT_EQ(s.client.Word(0), 3u);
  ASSERT_TRUE(s.client.Request(OP_CMD_GET_OUTPUT_COUNT, Le16(1)));
  EXPECT_EQ(s.client.Word(0), 16u);
  // 16 slots of 17 bytes, each a NUL-terminated name.
  ASSERT_TRUE(s.client.Request(OP_CMD_GET_OUTPUT_NAME, Le16(2)));
  // 272 bytes is 16 output slots of 17 bytes each.
  ASSERT_EQ(s.client.Length(), 272u);
  const Bytes names = s.client.Payload();
  EXPECT_STREQ(reinterpret_cast<const char*>(names.data()), "M2 Out 1");
  // The sixteenth name starts in slot 15, at byte 15 × 17 = 255.
  EXPECT_STREQ(reinterpret_cast<const char*>(names.data() + 15 * 17), "M2 Out 16");
  ASSERT_TRUE(s.client.Request(OP_CMD_GET_INPUT_NAME, Le16(1)));
  // The third input of module 1 starts at byte 2 × 17 = 34.
  EXPECT_STREQ(reinterpret_cast<const char*>(s.client.Payload().data() + 2 * 17), "M1 In 3");
  EXPECT_EQ(s.client.Payload()[3 * 17], 0);  // no fourth input
  // Module 0, module 3 and a missing module number are refused.
  for (const Bytes& bad : {Le16(0), Le16(3), Bytes{1}}) {
    // Bytes{1} is a single byte, too short for the 16-bit module number. A refusal comes back as
    // the request's own opcode rather than RESPOND_ACK, and HexDump labels which payload failed.
    ASSERT_TRUE(s.client.Request(OP_CMD_GET_INPUT_COUNT, bad));
    EXPECT_EQ(s.client.Opcode(), OP_CMD_GET_INPUT_COUNT) << HexDump(bad);
  }
}

// `name` labels the instance through CaseName. `slots` is the number of camera entries in that
// version's layout.
struct ListCase {
  const char* name;
  uint32_t version;
  uint32_t slots;
};

class SimDvrCameraList : public ::testing::TestWithParam<ListCase> {};

// Six cameras, with 2 and 5 absent. The payload is `slots` names of 64 bytes followed by `slots`
// 32-bit present flags, so it is slots × 68 bytes: 32 × 68 = 2176 for 8250 and 64 × 68 = 4352 for
// 8300.
TEST_P(SimDvrCameraList, NamesAndPresentFlagsInTheVersionsLayout) {
  DvrConfig config;
  config.version = GetParam().version;
  config.cameraCount = 6;
  config.absentCameras = {2, 5};
  LoggedIn s(config);
  ASSERT_TRUE(s.client.Request(OP_CMD_GET_CAMERA_LIST));
  ASSERT_EQ(s.client.Opcode(), RESPOND_ACK);
  const uint32_t slots = GetParam().slots;
  ASSERT_EQ(s.client.Length(), slots * 68);
  const Bytes list = s.client.Payload();
  EXPECT_STREQ(reinterpret_cast<const char*>(list.data()), "Camera 1");
  // Camera 6 starts at 5 × 64 = 320. Name slots go by camera number, and the absent cameras 2 and
  // 5 still hold theirs.
  EXPECT_STREQ(reinterpret_cast<const char*>(list.data() + 5 * 64), "Camera 6");
  // The flags for cameras 1 to 6 follow absentCameras {2, 5}. Slots 7 and 8 lie past cameraCount
  // and read 0.
  const uint32_t expected[8] = {1, 0, 1, 1, 0, 1, 0, 0};
  // The flag table begins right after the name table, at slots × 64.
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(ReadLe32(list.data() + slots * 64 + 4 * i), expected[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Layouts, SimDvrCameraList,
                         ::testing::Values(ListCase{"v8250_32_slots", 8250, 32}, ListCase{"v8300_64_slots", 8300, 64}),
                         CaseName());

// `code` is the 32-bit value sent with OP_CMD_SELECT_CAMERA. `ptz` and `audio` are the words an
// accepted record must carry.
struct SelectCase {
  const char* name;
  uint32_t version;
  uint32_t code;
  bool accepted;
  uint32_t ptz, audio;
};

class SimDvrSelect : public ::testing::TestWithParam<SelectCase> {};

// Twenty cameras: camera 4 is absent, cameras 1 and 3 have domes, and camera 3 has sound. Codes
// count from 0, so code 2 is camera 3 and code 3 is the absent camera 4.
TEST_P(SimDvrSelect, CameraRecordOrRefusal) {
  DvrConfig config;
  config.version = GetParam().version;
  config.cameraCount = 20;
  config.absentCameras = {4};
  config.ptzCameras = {1, 3};
  config.audioCameras = {3};
  LoggedIn s(config);
  ASSERT_TRUE(s.client.Request(OP_CMD_SELECT_CAMERA, U32(GetParam().code)));
  // A refused code echoes the request opcode, and there is no record to check.
  if (!GetParam().accepted) {
    EXPECT_EQ(s.client.Opcode(), OP_CMD_SELECT_CAMERA);
    return;
  }
  ASSERT_EQ(s.client.Opcode(), RESPOND_ACK);
  // 28 bytes is seven 32-bit words, of which the test checks words 0, 1, 4 and 5.
  ASSERT_EQ(s.client.Length(), 28u);
  EXPECT_EQ(s.client.Word(0), GetParam().code);  // CurrentCamera
  EXPECT_EQ(s.client.Word(1), GetParam().ptz);   // CameraPtz
  EXPECT_EQ(s.client.Word(4), GetParam().audio);
  EXPECT_EQ((s.client.Word(5) & 0xFE) != 0, GetParam().ptz != 0);  // PTZ menu bits
  EXPECT_NE(s.client.Word(5) & 0x800, 0u);                         // outputs exist
}

// The cases show that code 20 is refused because only codes 0 to 19 name cameras. Codes 32 and 35
// are accepted from 8300 on, code 17 is accepted before 8300, and code 36 is refused.
INSTANTIATE_TEST_SUITE_P(
    Codes, SimDvrSelect,
    ::testing::Values(SelectCase{"camera_1_with_dome", 8330, 0, true, 1, 0},
                      SelectCase{"camera_3_with_dome_and_sound", 8330, 2, true, 1, 1},
                      SelectCase{"camera_2_plain", 8330, 1, true, 0, 0},
                      SelectCase{"absent_camera", 8330, 3, false, 0, 0},
                      SelectCase{"past_the_cameras", 8330, 20, false, 0, 0},
                      SelectCase{"view_of_4_from_8300", 8330, 32, true, 0, 0},
                      SelectCase{"view_17_32_from_8300", 8330, 35, true, 0, 0},
                      SelectCase{"view_of_9_before_8300", 8200, 17, true, 0, 0},
                      // 16 is camera 17 from 8300 on, not a view.
                      SelectCase{"camera_17_from_8300", 8330, 16, true, 0, 0},
                      SelectCase{"unknown_code", 8330, 36, false, 0, 0}),
    CaseName());

// Three bytes fall short of the 32-bit code, so even the default simulator refuses it.
TEST(SimDvrSelect, ShortPayloadIsRefused) {
  LoggedIn s(DvrConfig{});
  ASSERT_TRUE(s.client.Request(OP_CMD_SELECT_CAMERA, Bytes{0, 0, 0}));
  EXPECT_EQ(s.client.Opcode(), OP_CMD_SELECT_CAMERA);
}

// Both clients talk to one simulator, so a recording started by one shows up in the status the
// other reads.
TEST(SimDvrStatus, RecordingChangesStatusForEveryClient) {
  DvrConfig config;
  config.cameraCount = 4;
  config.absentCameras = {3};
  LoggedIn s(config);
  SimClient other(s.dvr.Ports().main);
  ASSERT_EQ(other.Login("x", "y"), RESPOND_ACK);

  // Reads the 64-byte status table and keeps the first five bytes, one per camera. The fifth byte
  // lies past the four configured cameras and reads CAMERA_INACTIVE. If the size is wrong, the
  // empty vector makes the comparisons fail instead of indexing a short payload.
  auto status = [&](SimClient& c) {
    EXPECT_TRUE(c.Request(OP_CMD_GET_CAMERA_STATUS));
    EXPECT_EQ(c.Opcode(), RESPOND_ACK);
    EXPECT_EQ(c.Length(), 64u);
    const Bytes p = c.Payload();
    return p.size() == 64 ? std::vector<int>{p[0], p[1], p[2], p[3], p[4]} : std::vector<int>{};
  };
  // The absent camera 3 reports CAMERA_LOST rather than CAMERA_INACTIVE.
  EXPECT_EQ(status(s.client), (std::vector<int>{CAMERA_NORMAL, CAMERA_NORMAL, CAMERA_LOST, CAMERA_NORMAL,
                                                CAMERA_INACTIVE}));
  // Code 1 selects camera 2, which OP_CMD_RECORD_START then records; camera 1 stays normal.
  ASSERT_TRUE(s.client.Request(OP_CMD_SELECT_CAMERA, U32(1)));
  ASSERT_TRUE(s.client.Request(OP_CMD_RECORD_START));
  EXPECT_EQ(s.client.Opcode(), RESPOND_ACK);
  EXPECT_EQ(status(other)[1], CAMERA_RECORDING);
  EXPECT_EQ(status(other)[0], CAMERA_NORMAL);
  // A start-all from the other client records every present camera and leaves the lost and
  // inactive ones as they are.
  ASSERT_TRUE(other.Request(OP_CMD_RECORD_START_ALL));
  EXPECT_EQ(status(s.client), (std::vector<int>{CAMERA_RECORDING, CAMERA_RECORDING, CAMERA_LOST,
                                                CAMERA_RECORDING, CAMERA_INACTIVE}));
  // The plain stop acts on camera 2, which this client still has selected.
  ASSERT_TRUE(s.client.Request(OP_CMD_RECORD_STOP));
  EXPECT_EQ(status(s.client)[1], CAMERA_NORMAL);
  // Stop-all issued by this client also returns camera 1 to normal in the other client's view.
  ASSERT_TRUE(s.client.Request(OP_CMD_RECORD_STOP_ALL));
  EXPECT_EQ(status(other)[0], CAMERA_NORMAL);
}

// Before any login, every command listed is echoed back with an empty payload, OP_CMD_OSTVIEW_CONN
// among them.
TEST(SimDvrCommands, RefusedBeforeLoginAndWhenShort) {
  SimDvr dvr;
  SimClient client(dvr.Ports().main);
  uint32_t identify[4];
  ASSERT_TRUE(client.ReadIdentify(identify));
  for (uint32_t opcode : {OP_CMD_GET_CAMERA_LIST, OP_CMD_GET_MODULE_COUNT, OP_CMD_VIDEO_START, OP_CMD_OSTVIEW_CONN}) {
    ASSERT_TRUE(client.Request(opcode));
    EXPECT_EQ(client.Opcode(), opcode);
    EXPECT_EQ(client.Length(), 0u);
  }
  // The key reply's Word(0) and Word(1) go to EncryptLoginBlock as the modulus and exponent.
  ASSERT_TRUE(client.Request(OP_CMD_GET_KEY));
  ASSERT_TRUE(client.Request(OP_CMD_SEND_ENCRYPTED_KEY,
                             EncryptLoginBlock("u", "p", client.Word(0), client.Word(1))));
  ASSERT_EQ(client.Opcode(), RESPOND_ACK);
  // After login these payloads are too short for their commands, and each is refused by echoing
  // its opcode.
  const struct {
    uint32_t opcode;
    Bytes payload;
  } shortOnes[] = {{OP_CMD_SET_QUALITY, Le32(75)}, {OP_CMD_SET_IMAGE_SIZE, Bytes{0}}, {OP_CMD_ROTATE, {}}};
  for (const auto& c : shortOnes) {
    ASSERT_TRUE(client.Request(c.opcode, c.payload));
    EXPECT_EQ(client.Opcode(), c.opcode);
  }
  // OP_CMD_OSTVIEW_CONN, refused before login, is now acknowledged.
  ASSERT_TRUE(client.Request(OP_CMD_OSTVIEW_CONN));
  EXPECT_EQ(client.Opcode(), RESPOND_ACK);
  // An opcode the simulator does not know is echoed back the same way as a refusal.
  ASSERT_TRUE(client.Request(77));
  EXPECT_EQ(client.Opcode(), 77u);
}

}  // namespace
}  // namespace pallux::test
