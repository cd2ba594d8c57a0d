/*
 * Chooses what follows an accepted connect dialog: when the live view is built in, live
 * connections go to RunLiveView; otherwise, and for every playback connection, the request is only
 * traced.
 */
#include "shell/views.h"

#include "platform/text.h"
#include "platform/trace.h"
#include "shell/shell_resources.h"
#ifdef PALLUX_HAS_LIVE_VIEW
#include "shell/live_view.h"
#endif

namespace pallux {

void RunConnectedView(HWND mainWindow, ShellState& state) {
  const ConnectValues& v = state.values;
#ifdef PALLUX_HAS_LIVE_VIEW
  if (!v.IsPlayback()) return RunLiveView(mainWindow, state);
#else
  (void)mainWindow;
#endif
  // Reached for a live connection only when the live view is not built in.
  if (!v.IsPlayback()) {
    Trace("[SmartPhone] live view %d not available yet: %s:%s\n", IDD_LIVE_VIEW, WideToUtf8(v.host).c_str(),
          WideToUtf8(v.port).c_str());
    return;
  }
  Trace("[SmartPhone] playback view %d not available yet: %s:%s kind %d date %u time %u\n", IDD_RPB_VIEW,
        WideToUtf8(v.host).c_str(), WideToUtf8(v.port).c_str(), v.serverKind, v.packedDate, v.packedTime);
}

}  // namespace pallux
