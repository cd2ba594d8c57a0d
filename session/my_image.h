// MyImage: the live session. One object per connection of the live view: the
// connection data, the sockets and threads, the pending user command, the
// picture buffers and decoder, the camera list and status, the PTZ and output
// rights, and the snapshot request.
//
// Threads and who touches what:
//  - the window thread: construction, SetLoginInfo, Connect, StartDvr, the
//    window-side commands (which block in PostUiCmd until the client thread
//    has carried them out), ShowNextFrame (frame timer), snapshots, OnTriggerIo,
//    WaitThreadClear and destruction;
//  - the client thread (ClientThread): login, ClientUiCmd, VideoMode1;
//  - the PTZ thread: polling of ClientPasv.
// Shared words are atomics; "ImageMutex" guards the pending command,
// "PaintMutex" the bitmap, "ClientMutexPtz" every exchange on ClientPasv.
// There is one session at a time; g_pMyImage points at it while it lives.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dvr/camera_list.h"
#include "dvr/client_pasv.h"
#include "dvr/cmd_channel.h"
#include "dvr/frame_ring.h"
#include "dvr/io_modules.h"
#include "dvr/live_mask.h"
#include "media/adpcm.h"
#include "media/jpeg_encoder.h"
#include "media/video_decoder.h"
#include "platform/named_mutex.h"
#include "platform/thread.h"
#include "platform/time.h"
#include "session/error_texts.h"
#include "session/session_window.h"
#include "vs/connect.h"

namespace pallux {

constexpr uint32_t UI_CMD_BYTES = 128;
constexpr uint32_t UI_CMD_PAYLOAD_BYTES = 120;
constexpr uint32_t INPUT_BUFFER_BYTES = 0x25800;   // 153600
constexpr uint32_t OUTPUT_BUFFER_BYTES = 0x38400;  // 230400 = 320 x 240 x 3
constexpr uint32_t AUDIO_BUFFER_BYTES = 16000;
constexpr uint32_t AUDIO_BLOCK_SAMPLES = 2000;
constexpr uint32_t LOGIN_HOST_CHARS = 80;
constexpr uint32_t LOGIN_TEXT_CHARS = 40;
constexpr uint32_t SNAPSHOT_PATH_CHARS = 260;

// PostUiCmd's bounds: attempts to place a command, passes waiting for it.
constexpr uint32_t POST_UI_CMD_ATTEMPTS = 6000;
constexpr uint32_t POST_UI_CMD_WAIT_PASSES = 600000;

// A command laid out as a DVR packet of at most 128 bytes.
struct UiCommand {
  uint32_t opcode = 0;
  uint32_t length = 0;
  uint8_t payload[UI_CMD_PAYLOAD_BYTES] = {};
};
static_assert(sizeof(UiCommand) == UI_CMD_BYTES);

// The connection data as the history file keeps it; the shell installs the
// writer (SetHistoryRecorder), the session only calls it.
struct LoginRecord {
  std::u16string host, port, user, password, siteName;
};
using HistoryRecorder = std::function<void(const LoginRecord&, bool forPlayback)>;

class MyImage {
 public:
  // `decoderBlock` is the program's decoder memory block (the session makes
  // its own when null); `window` and `audio` may be null (nothing is posted,
  // no sound). All three stay the caller's and must outlive the session.
  explicit MyImage(void* decoderBlock = nullptr, SessionWindow* window = nullptr, AudioSink* audio = nullptr);
  ~MyImage();
  MyImage(const MyImage&) = delete;
  MyImage& operator=(const MyImage&) = delete;

  // ---- Window thread: set-up ------------------------------------------------
  // Copies each non-empty text (cut to its field). An empty user name makes
  // the user "Guest" with an empty password. Records the connection through
  // the history recorder when one is installed.
  void SetLoginInfo(const std::u16string& host, const std::u16string& port, const std::u16string& user,
                    const std::u16string& password, const std::u16string& siteName, bool forPlayback);
  static void SetHistoryRecorder(HistoryRecorder recorder);

  // The connect step up to the greeting (vs/connect.h); 1 only for a logged-in
  // video server, else 0 with connect.errorCode and connect.identify set.
  int Connect();
  // The DVR continuation of the connect step: ClientPasv on the greeting's
  // two ports, Init, Pwd with the scrambled password; the PTZ thread when Pwd
  // succeeded; then the client thread. Returns 1 when the client thread
  // started, 0 when it could not be created.
  int StartDvr();
  // Starts only the client thread on the connected main socket (the DVR
  // path without a side channel). 1 when it started.
  int StartClientThread();
  // Bounded wait for the end of the login (initPending 0): true when it ended
  // within timeoutMs. Then m_bConnected tells whether it succeeded.
  bool WaitLogin(uint32_t timeoutMs);

  // ---- Window thread: commands (each posts a command and waits for it) -----
  void RequestCameraList();              // 5
  void SelectCamera(uint32_t camera);    // 14
  void OnHighQuality();                  // 22: 75, 1
  void OnMiddleQuality();                // 22: 50, 2
  void OnLowQuality();                   // 22: 30, 2
  void OnLargerImg();                    // 26: 0
  void OnMediumImg();                    // 26: 1
  void OnSmallImg();                     // 26: 2
  void OnCif();                          // low quality, then larger image
  void OnQcif();                         // smaller image
  void OnRotate();                       // 27: the new rotated flag
  void OnRecordStartAll();               // 28
  void OnRecordStart();                  // 29
  void OnRecordStopAll();                // 30
  void OnRecordStop();                   // 31
  void RequestCameraStatus();            // 32
  // Any command: fills UiCmdBuf and posts it.
  void PostCommand(uint32_t opcode, const void* payload, uint32_t length);

  // Hands UiCmdBuf to the client thread and waits until it was carried out or
  // the client thread stopped. Returns at once when "ImageMutex" is gone.
  void PostUiCmd();
  // Output trigger: module from 1, pin as the output menu numbers it (the
  // recorder is sent module - 1 and pin + 30).
  void OnTriggerIo(int module, int pin);
  // Asks for a snapshot of the next decoded picture.
  void RequestSnapshot() { SnapshotRequest = 1; }

  // ---- Client thread ---------------------------------------------------------
  // Carries out the pending command, if any: 1 when there was none or it
  // succeeded, 0 when it failed (the connection is then unusable).
  int ClientUiCmd(CmdChannel* channel);
  // The live stream loop; 0 when it paused for a command, else an error code.
  int VideoMode1(CmdChannel* channel);

  // ---- Any thread, guarded ------------------------------------------------
  // Re-creates buffers, format records, decoder and bitmap for a new size.
  // Takes the picture lock and "PaintMutex". 0 on success, 1 on failure.
  int ResetPicture(int newWidth, int newHeight);

  // ---- Window thread: frame timer ------------------------------------------
  void ShowNextFrame();

  // ---- Window thread: disconnect -------------------------------------------
  void WaitThreadClear();

  // ---- Read access for the window and tests --------------------------------
  int Width() const;
  int Height() const;
  // Copies the bitmap (bottom-up rows of width * 3 bytes) under "PaintMutex".
  std::vector<uint8_t> CopyBitmap(int* width, int* height);
  std::u16string SnapshotPath();
  uint32_t ClientExitCode() const;
  const CameraList& Cameras() const { return cameraList; }
  FrameRing& Ring() { return *ring; }

  // ---- State ---------------------------------------------------------------
  // Pending user command ("ImageMutex").
  UiCommand UiCmd;
  UiCommand UiCmdBuf;   // window thread composes here
  UiCommand UiCmdBuf1;  // client thread's copy of the command it carries out
  std::atomic<uint32_t> UiCmdFlag{0};

  // Thread and connection state.
  std::atomic<uint32_t> ThreadActive{0};
  std::atomic<uint32_t> initPending{1};
  std::atomic<uint32_t> LoginFlag{0};
  std::atomic<uint32_t> m_bConnected{0};
  std::atomic<uint32_t> PictureShown{0};
  std::atomic<uint32_t> ptzRun{1};
  std::atomic<uint32_t> infoView{0};  // server information view on
  std::atomic<int32_t> clientError{0};
  std::atomic<uint32_t> m_SVRVersionNumber{0};
  std::atomic<uint32_t> m_multich{0};
  std::atomic<uint8_t> staStop{0};
  std::atomic<uint8_t> dataStop{0};
  VsConnectState connect;  // mainSocket, identify, ConnectRecord, errorCode
  std::atomic<SocketHandle> staSocket{INVALID_SOCKET_HANDLE};
  std::atomic<SocketHandle> videoSocket{INVALID_SOCKET_HANDLE};

  // Login data (window thread before the threads start; read-only afterwards).
  std::u16string host, user, password, port, siteName;

  // Camera and rights. The camera record is written by the client thread.
  std::atomic<int32_t> CurrentCamera{-1};
  std::atomic<uint32_t> CameraPtz{0};
  std::atomic<int32_t> CameraId{-1};
  std::atomic<int32_t> CameraAddr{-1};
  std::atomic<uint32_t> cameraAudio{0};
  std::atomic<uint32_t> PtzMenuBitMask{0};
  std::atomic<uint32_t> cameraOption{0};
  uint8_t cameraStatus[CAMERA_STATUS_BYTES] = {};  // client thread
  CameraList cameraList;                           // client thread
  std::atomic<int32_t> listSelection{-1};          // camera list box selection (window)
  std::atomic<int32_t> listCameraCount{0};         // cameras listed in the box
  IoModuleTable ioModules;                         // written by the login
  std::unique_ptr<ClientPasv> pClientPasv;
  std::atomic<uint8_t> m_bAllowPTZ{0};
  std::atomic<uint8_t> m_bALlowIo{0};
  std::atomic<uint16_t> ptzTime{0};
  std::atomic<uint16_t> m_wIoTime{0};
  std::atomic<uint32_t> heldKeyMask{0};
  // The PTZ action of a held key (bit 0..8); the PTZ actions come later.
  std::function<void(MyImage*, int bit)> ptzAction;

  // Stream state (client thread, except where said).
  std::atomic<uint32_t> recordingNow{0};
  std::atomic<uint32_t> liveMask{0};
  // The client thread moves the focus cell after each video header; the
  // window moves it with the keys and while drawing. Both hold gridMutex.
  std::mutex gridMutex;
  GridState grid;
  std::atomic<uint32_t> byteCount{0};
  std::atomic<uint32_t> audioStarted{0};
  // Pacing (window thread).
  uint32_t firstShown = 0;
  uint32_t startTick = 0;
  uint64_t firstFrameTime = 0;

  // Snapshot.
  std::atomic<uint32_t> SnapshotRequest{0};
  std::atomic<uint32_t> SnapshotDone{0};

 private:
  friend uint32_t ClientThread(MyImage* session);
  friend uint32_t PtzThread(MyImage* session);

  void FinishCommand(CmdChannel* channel);
  void StoreCameraRecord(const uint8_t* payload, size_t length);
  void TakeSnapshot();
  void ShowFrameOfSlot(uint32_t slot);
  int StreamExit(CmdChannel* channel, int error);
  int ReceiveAudio(CmdChannel* channel, uint32_t size);
  void EndClientThread(int error);
  // The main socket moves to the client thread, which closes it when it ends;
  // once the session is clearing it stays where it is.
  SocketHandle TakeMainSocket();
  void ShutdownDvrSocket();  // wakes a blocked receive; closes nothing
  void CloseDvrSocket();

  SessionWindow* window_;
  AudioSink* audio_;
  std::unique_ptr<uint8_t[]> ownDecoderBlock_;
  void* decoderBlock_;

  std::shared_ptr<NamedMutex> imageMutex_;
  std::shared_ptr<NamedMutex> paintMutex_;
  std::shared_ptr<NamedMutex> ptzMutex_;

  std::unique_ptr<Thread> clientThread_;
  std::unique_ptr<Thread> ptzThread_;
  std::mutex socketMutex_;  // dvrSocket's shutdown and close
  SocketHandle dvrSocket_ = INVALID_SOCKET_HANDLE;
  bool clearing_ = false;
  bool imageOpen_ = true;  // "ImageMutex" and "PaintMutex" not yet closed (window thread)

  // The main-connection channel and its frame ring (client thread).
  std::unique_ptr<CmdChannel> channel_;
  std::unique_ptr<FrameRing> ring;
  std::unique_ptr<media::JpegEncoder> jpegEncoder_;  // created by the client thread
  std::atomic<bool> jpegReady_{false};

  // Picture (picture lock; the bitmap also under "PaintMutex").
  mutable std::mutex pictureLock_;
  int width_ = 176;
  int height_ = 144;
  std::atomic<uint32_t> rotated_{0};
  std::vector<uint8_t> inputBuffer_;
  std::vector<uint8_t> outputBuffer_;
  std::unique_ptr<media::BitmapInfoHeader> inputFormat_;
  std::unique_ptr<media::BitmapInfoHeader> outputFormat_;
  std::unique_ptr<media::VideoDecoder> decoder_;
  media::DecompressParams decodeParams_;
  std::vector<uint8_t> dib_;
  std::u16string snapshotPath_;

  // Audio (client thread).
  media::AdpcmState adpcm_;
  std::vector<uint8_t> audioBlock_;
  std::vector<int16_t> audioSamples_;
};

// The live session while one exists (set by the constructor, cleared by the
// destructor); read by the frame timer.
extern std::atomic<MyImage*> g_pMyImage;
// The frame timer's callback: ShowNextFrame of the current session, if any.
void VideoTimerProc();
// Thread bodies; their argument is the session. Exit code: the error code.
uint32_t ClientThread(MyImage* session);
uint32_t PtzThread(MyImage* session);
// The process-wide "multi-view seen" word of the grid rules.
extern std::atomic<uint32_t> multiViewSeen;

}  // namespace pallux
