// The main window exiting while linked windows are open: close them and wait, leave them running, or
// ask; a window that does not close within 5 seconds is listed with the choice to wait, end it or leave
// it. The same watches notice a linked window that ends without saying so.

#include "app/linkedwindows/LinkedWindowsComponent.h"

#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/linkedwindows/ILinkedWindowsHost.h"
#include "app/linkedwindows/LinkedPipes.h"
#include "app/linkedwindows/LinkedWindowState.h"
#include "app/linkedwindows/LinkedWindowsExitChoice.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/pipe/PipeClient.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {
namespace {

// The poll is not the only trigger: a closing message or the end of a watched process also calls
// exitWithLinkedWindows, so the exit need not wait for the next tick.
constexpr std::int64_t kExitPollMs = 250;
constexpr auto kExitGrace = std::chrono::seconds(5);
constexpr int kFirstButton = 1001;
constexpr int kSecondButton = 1002;
constexpr int kThirdButton = 1003;
// These values are stored as they are in general.linkedWindowsOnExit, so renumbering them would
// change the meaning of a saved choice.
constexpr std::uint8_t kExitAsk = 0;
constexpr std::uint8_t kExitClose = 1;
constexpr std::uint8_t kExitLeave = 2;

}  // namespace

// Finds linked windows whose process ended without a closing message. A window that says it closes
// has its watch erased in linkedCommand, so it is not reported here as crashed.
void LinkedWindowsComponent::sweepEndedLinkedWindows() {
  if (!linkedState_) return;
  LinkedWindowState& state = *linkedState_;
  bool changed = false;
  for (auto it = state.watches.begin(); it != state.watches.end();) {
    // An entry without a watch is kept, as there is nothing to ask whether the process has ended.
    if (!it->second.watch || !it->second.watch->hasEnded()) {
      ++it;
      continue;
    }
    if (const LinkedPeer* peer = state.peers.find(it->first)) {
      logToOutput(LogCategory::Application,
                  format(u"Linked window {} ended without closing (it crashed or was ended)", peer->window));
      state.peers.remove(it->first);
    }
    // erase() returns the next entry, so the iterator is advanced only in the branch above.
    it = state.watches.erase(it);
    changed = true;
  }
  if (changed) schedulePeersPush();
}

// When the windows are to close first, this returns false and exitWithLinkedWindows resumes the
// exit once they are gone; asked again then, it finds no peers and returns true.
bool LinkedWindowsComponent::decideExitWithLinkedWindows(bool interactive) {
  // Swept first so that a window that has already ended is neither counted nor asked about.
  sweepEndedLinkedWindows();
  if (host_.windowRole() != WindowRole::Main || !linkedState_ || linkedState_->peers.empty()) return true;
  LinkedWindowState& state = *linkedState_;
  // An exit is already waiting for the windows, and its poll will finish it; a second request must
  // not start the closing again.
  if (state.closing) return false;
  // The windows as last reported: asking each whether it answers waits, and only the question needs it.
  const LinkedWindowsExit choice =
      linkedWindowsExitChoice(settings_.settings().general.linkedWindowsOnExit, state.peers.peers());
  std::uint8_t mode = choice.decision == LinkedExitDecision::Ask     ? kExitAsk
                      : choice.decision == LinkedExitDecision::Leave ? kExitLeave
                                                                     : kExitClose;
  // With nobody to answer, the question turns into leaving the windows open, the choice that
  // interrupts no work in them.
  if (!interactive && mode == kExitAsk) mode = kExitLeave;
  const std::size_t count = state.peers.size();
  if (mode == kExitAsk) {
    ui::MessageDlgOptions options;
    options.title = u"Exit Varnek";
    options.heading = count == 1 ? std::u16string(u"A linked window is open")
                                 : format(u"{} linked windows are open", count);
    options.text =
        describeLinkedWindows(linkedWindowsSnapshot()) +
        u"\n\nLeft running, they keep their files and positions; the lowest-numbered one becomes the "
        u"main window (alerts, background monitoring, the tray icon).";
    options.buttons = {{kFirstButton, u"&Close Linked Windows"}, {kSecondButton, u"&Leave Them Running"}};
    options.defaultButton = kSecondButton;
    options.addCancel = false;
    options.checkboxText = u"&Remember my choice (File > When Exiting with Linked Windows)";
    const ui::MessageDlgResult answer = ui::showMessageDlg(&host_.window(), options);
    // Dismissing the dialog without either button cancels the exit, and a ticked box is then not
    // saved.
    if (answer.button != kFirstButton && answer.button != kSecondButton) return false;
    mode = answer.button == kFirstButton ? kExitClose : kExitLeave;
    if (answer.ticked) {
      settings_.settings().general.linkedWindowsOnExit = mode;
      settings_.scheduleSettingsSave();
    }
  }
  if (mode == kExitLeave) {
    appLog(LogCategory::Application, format(u"Exiting; {} linked window(s) keep running", count));
    return true;
  }
  // Kept because the exit is resumed later from a timer or a message, where the caller's argument
  // is gone.
  state.exitInteractive = interactive;
  closeLinkedWindows();
  return false;
}

// Only asks the windows to close. Their entries leave the list through linkedCommand or the sweep,
// and the list becoming empty is what lets the exit go on.
void LinkedWindowsComponent::closeLinkedWindows() {
  LinkedWindowState& state = linkedState();
  state.closeStart = std::chrono::steady_clock::now();
  state.closing = true;
  // Windows still starting (number 0) are asked too, unlike in pushPeers, since they hold up the
  // exit like the others.
  std::vector<std::u16string> pipes;
  for (const LinkedPeer& peer : state.peers.peers())
    pipes.push_back(linkedWindowPipe(start_.productName, peer.instance));
  status_.setStatus(format(u"Closing {} linked window(s)…", pipes.size()), false);
  if (TaskExecutor* executor = executors_.backgroundExecutor())
    executor->post([pipes = std::move(pipes)] { return sendExitToWindows(pipes); }, "close linked windows");
  exitPollTimer_.start(kExitPollMs);
}

// Reached from the poll, a closing message and the doorbell. A late call, after the wait was
// finished or given up, finds closing false and just stops the timer.
void LinkedWindowsComponent::exitWithLinkedWindows() {
  if (!linkedState_ || !linkedState_->closing) {
    exitPollTimer_.stop();
    return;
  }
  LinkedWindowState& state = *linkedState_;
  sweepEndedLinkedWindows();
  if (state.peers.empty()) {
    exitPollTimer_.stop();
    // Cleared before the exit is resumed, because decideExitWithLinkedWindows refuses while it is
    // set and peers remain.
    state.closing = false;
    host_.exitApplication(state.exitInteractive);
    return;
  }
  // Until 5 seconds have passed, remaining windows just mean another look at the next tick, about
  // 20 in all.
  if (std::chrono::steady_clock::now() - state.closeStart < kExitGrace) return;
  // Stopped before the dialog, so that a tick during the question cannot open a second one.
  exitPollTimer_.stop();
  const std::size_t left = state.peers.size();
  ui::MessageDlgOptions options;
  options.title = u"Exit Varnek";
  options.icon = 2;
  options.heading = left == 1 ? format(u"Window {} has not closed", state.peers.peers().front().window)
                              : format(u"{} linked windows have not closed", left);
  options.text =
      describeLinkedWindows(linkedWindowsSnapshot()) +
      u"\n\nA window may be busy or waiting for an answer. Force Close ends it at once - what it was "
      u"doing is lost.";
  options.buttons = {
      {kFirstButton, u"&Wait"}, {kSecondButton, u"&Force Close"}, {kThirdButton, u"&Leave Running"}};
  options.defaultButton = kFirstButton;
  options.addCancel = false;
  const int answer = ui::showMessageDlg(&host_.window(), options).button;
  if (answer == kFirstButton) {
    // Waiting grants a new full grace period but does not send the close request again.
    state.closeStart = std::chrono::steady_clock::now();
    exitPollTimer_.start(kExitPollMs);
    return;
  }
  // Cleared for a cancelled exit as well: windows that close later then only leave the list and no
  // longer end this process.
  state.closing = false;
  if (answer != kSecondButton && answer != kThirdButton) {
    status_.setStatus(format(u"Exit cancelled - {} linked window(s) are still open", left), false);
    return;
  }
  if (answer == kSecondButton) {
    for (const auto& [instance, watched] : state.watches) {
      const LinkedPeer* peer = state.peers.find(instance);
      // A window is logged as force-closed only when terminate() succeeded; an entry without a
      // watch cannot be ended from here.
      if (watched.watch && watched.watch->terminate() && peer != nullptr)
        logToOutput(LogCategory::Application,
                    format(u"Linked window {} was force-closed on exit", peer->window));
    }
  }
  // Both for force-closed windows and for those left running, the lists are emptied, so that the
  // resumed exit finds no linked windows to ask about. Dropping an entry does not end its process.
  state.watches.clear();
  while (!state.peers.empty()) state.peers.remove(state.peers.peers().front().instance);
  host_.exitApplication(state.exitInteractive);
}

}  // namespace qv::app
