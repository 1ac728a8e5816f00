// The frame's numbered timers: a timer repeats until its handler kills it, so the one-shot timers kill
// themselves first.

#include "app/frame/CMainFrame.h"

namespace qv::app {

void CMainFrame::OnTimer(int number) {
  switch (number) {
    case 4:
      timers_.kill(4);
      saveSettings(false);
      break;
    case 5:
      timers_.kill(5);
      saveRecentList();
      break;
    case 9:
      timers_.kill(9);
      startAppLogFile(false);
      break;
    case 12:
      timers_.kill(12);
      updateStatusStrip();
      break;
    case 20:
      // The session restore runs here first once it is built; the requests follow it.
      timers_.kill(20);
      sessionRestorePending_ = false;
      runStartRequests();
      break;
    case 19:
      timers_.kill(19);
      saveWorkspace();
      break;
    case 21:
      saveWorkspace();
      break;
    default:
      // Timers of services this window does not have yet (the tick's work, alerts, linked windows)
      // run with those services.
      break;
  }
}

}  // namespace qv::app
