// The PTZ thread's polling of the side channel (PTZ and output rights, the
// action of a held key) and the output trigger.
#include "dvr/dvr_opcodes.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "session/flag_sleep.h"
#include "session/my_image.h"

namespace pallux {
namespace {

// Each pass waits only this long for "ClientMutexPtz", so the key actions keep running while
// another exchange holds the lock.
constexpr uint32_t PTZ_LOCK_MS = 2;
constexpr uint32_t PTZ_IDLE_MS = 500;
constexpr uint32_t PTZ_ACTION_MS = 200;
// OnTriggerIo tries 24 times for 50 ms each, at most about 1.2 s, and then gives up without
// sending.
constexpr int IO_LOCK_TRIES = 24;
constexpr uint32_t IO_LOCK_MS = 50;
// For example, output pin 2 is sent to the recorder as pin 32.
constexpr uint8_t IO_PIN_BASE = 30;

}  // namespace

// Each pass tries the lock, polls the PTZ rights for the current camera and then the output
// rights, and unlocks. It then runs the action of the lowest held key, or idles for 500 ms.
uint32_t PtzThread(MyImage* s) {
  while (s->ptzRun.load() == 1) {
    if (s->pClientPasv && s->ptzMutex_->Lock(PTZ_LOCK_MS)) {
      // Checked again after the lock wait, because the destructor may have cleared ptzRun in the
      // meantime.
      if (s->ptzRun.load() == 0) {
        s->ptzMutex_->Unlock();
        break;
      }
      uint8_t allow = 0;
      uint16_t time = 0;
      // A camera without PTZ gets no rights, and nothing is sent for it.
      if (s->CameraPtz.load() == 0) {
        s->m_bAllowPTZ = 0;
      } else if (s->pClientPasv->PtzCommand(0, 0, static_cast<uint8_t>(s->CurrentCamera.load() & 0xFF), &allow,
                                            &time)) {
        s->m_bAllowPTZ = allow;
        s->ptzTime = time;
        Trace("m_bAllowPTZ:%d\n", allow);
      } else {
        s->m_bAllowPTZ = 0;  // refused or no reply: no rights
      }
      if (s->pClientPasv->IoRequest(0, 0, &allow, &time)) {
        s->m_bALlowIo = allow;
        s->m_wIoTime = time;
      } else {
        s->m_bALlowIo = 0;
      }
      s->ptzMutex_->Unlock();
    }
    const uint32_t mask = s->heldKeyMask.load();
    if (mask == 0 || s->CameraPtz.load() == 0) {
      SleepWhileFlag(s->ptzRun, PTZ_IDLE_MS, 10);
      continue;
    }
    // Only the lowest set bit from 0 to 8 acts in a pass. Mask 0b1010 runs bit 1.
    for (int bit = 0; bit <= 8; ++bit) {
      if (mask & (1u << bit)) {
        if (s->ptzAction) s->ptzAction(s, bit);
        break;
      }
    }
    SleepWhileFlag(s->ptzRun, PTZ_ACTION_MS, 10);
  }
  // Left at 0 on every exit.
  s->ptzRun = 0;
  return 0;
}

void MyImage::OnTriggerIo(int module, int pin) {
  bool locked = false;
  for (int i = 0; i < IO_LOCK_TRIES && !locked; ++i) locked = ptzMutex_->Lock(IO_LOCK_MS);
  // Without the lock, the trigger is dropped and no exchange is sent.
  if (!locked) return;
  if (connect.identify.sync == DVR_SYNC) {
    // Module 0 is never sent, since modules are numbered from 1.
    if (m_bALlowIo.load() && pClientPasv && module != 0) {
      uint8_t allow = 0;
      uint16_t time = 0;
      if (pClientPasv->IoRequest(static_cast<uint8_t>(module - 1), static_cast<uint8_t>(pin + IO_PIN_BASE), &allow,
                                 &time)) {
        m_bALlowIo = allow;
        m_wIoTime = time;
      }
    }
  } else {
    // The video server's output command comes with its device commands.
    Trace("OnTriggerIo: video server output %d not available\n", pin);
  }
  ptzMutex_->Unlock();
}

}  // namespace pallux
