/*
 * Turns a count of running work into the decision a close request gets: hide, exit at once, or ask
 * with finished dialog texts. closeChoice first joins the two text builders' results into one
 * block, then settles the exit path, the hide path and the question in that order, so an explicit
 * exit wins over a setting that hides. It only fills a CloseDecision; the caller acts on it.
 */
#include "app/closing/CloseChoice.h"

#include "core/base/Format.h"

namespace qv::app {
namespace {

// Other jobs and monitored files are left out on purpose of this test: with closeAction 0, a
// running search alone gives ExitNow, while one export leads to a question.
bool busyWithUnsavable(const RunningWork& work) {
  return work.terminalSessions > 0 || work.runningExports > 0 || work.unsavedDraft > 0;
}

void appendWorkLine(std::u16string& text, std::uint64_t count, std::u16string_view one,
                    std::u16string_view many) {
  if (count == 0) return;
  // The break goes before each later line, so the block neither starts nor ends with one.
  if (!text.empty()) text += u"\n";
  text += format(u"    {} {}", count, count == 1 ? one : many);
}

}  // namespace

std::u16string closingAlertsText(std::uint64_t activeAlerts) {
  return format(u"Closing Varnek stops {} active alert{}", activeAlerts, activeAlerts == 1 ? u"" : u"s");
}

std::u16string exitConsequencesText(const RunningWork& work) {
  std::u16string text = u"Exiting stops monitoring and alerts";
  if (work.terminalSessions > 0) text += u", ends every terminal and the programs started in it";
  if (work.runningExports == 1) {
    text += u", cancels the running export (its file is not written)";
  } else if (work.runningExports > 1) {
    text += u", cancels the running exports (their files are not written)";
  } else if (work.runningJobs > 0) {
    // Reached only without exports, so the sentence names exports or jobs, not both.
    text += u", cancels running jobs";
  }
  text += u".";
  if (work.unsavedDraft > 0) text += u" Unsaved changes are lost.";
  return text;
}

std::u16string runningWorkText(const RunningWork& work) {
  std::u16string lines;
  appendWorkLine(lines, work.monitoredFiles, u"monitored file", u"monitored files");
  appendWorkLine(lines, work.terminalSessions, u"terminal session", u"terminal sessions");
  appendWorkLine(lines, work.runningJobs, u"running job (search, export or index)",
                 u"running jobs (searches, exports, index builds)");
  appendWorkLine(lines, work.alertRules, u"alert rule", u"alert rules");
  appendWorkLine(lines, work.unsavedDraft, u"unsaved draft", u"unsaved drafts");
  return lines.empty() ? lines : u"\n\nVarnek is currently running:\n" + lines;
}

CloseDecision closeChoice(const RunningWork& work, std::uint8_t closeAction, bool explicitExit) {
  CloseDecision decision;
  const bool busy = busyWithUnsavable(work);
  const std::u16string consequences = exitConsequencesText(work) + runningWorkText(work);
  // Keeping running in the notification area needs an icon there.
  if (closeAction == 1 && !work.notificationIcon) closeAction = 0;
  // A closeAction of 1 without a notification icon has become 0 by now and is treated as an exit.
  if (explicitExit || closeAction == 0) {
    decision.icon = busy || work.alertRules > 0 ? 2 : 0;
    if (work.alertRules > 0) {
      decision.kind = CloseKind::Ask;
      decision.alertWording = true;
      decision.mainText = busy ? u"Exit Varnek?" : closingAlertsText(work.alertRules);
      decision.content =
          u"Alerts watch only while Varnek runs - hidden in the notification area they keep watching. " +
          consequences;
      decision.offerTray = decision.trayDefault = work.notificationIcon;
    } else if (busy) {
      decision.kind = CloseKind::Ask;
      decision.mainText = u"Exit Varnek?";
      decision.content = consequences;
      // An explicit exit gets no tray button here, and trayDefault stays false; with alert rules,
      // above, both follow the icon alone.
      decision.offerTray = !explicitExit && work.notificationIcon;
    } else {
      decision.kind = CloseKind::ExitNow;
    }
    return decision;
  }
  if (closeAction == 1) {
    decision.kind = CloseKind::HideToTray;
    return decision;
  }
  // Every closeAction above 1 ends here, so an unexpected value such as 7 asks instead of exiting.
  decision.kind = CloseKind::Ask;
  decision.icon = busy ? 2 : 0;
  decision.mainText =
      work.alertRules > 0 && !busy ? closingAlertsText(work.alertRules) : u"What should Varnek do?";
  decision.content =
      u"Varnek can continue monitoring files, alerts and other background activity while hidden in the "
      u"notification area. " +
      consequences;
  decision.offerTray = decision.trayDefault = work.notificationIcon;
  decision.offerRemember = true;
  return decision;
}

}  // namespace qv::app
