/*
 * Turns a click on a status field into a request for the frame, and builds popup menus for the
 * frame to show. Nothing here runs a command: statusFieldClick returns a kind and, for
 * StatusClickKind::Command, an id, while the menu actions made by addCommand hold their id as data
 * for whoever handles the menu. Enabled and checked states come from the arguments at the moment a
 * menu is built and don't follow later changes.
 */
#include "app/status/StatusFieldClicks.h"

#include <QAction>
#include <QMenu>
#include <QString>

#include "app/commands/CommandIds.h"
#include "app/commands/ShortcutTable.h"
#include "app/status/StatusField.h"
#include "documents/inspector/InspectorTexts.h"

namespace qv::app {

namespace {

// The menu owns the new action, and the label is copied into a QString, so the local text may go
// when this returns. A handler gets the command back from the action's data, not from its text, so
// labels can change freely.
QAction* addCommand(QMenu* menu, std::u16string_view label, std::uint32_t id, bool withShortcut,
                    bool enabled) {
  const std::u16string text = withShortcut ? menuTextWithShortcut(label, id) : std::u16string(label);
  QAction* action = menu->addAction(QString::fromUtf16(text.data(), qsizetype(text.size())));
  action->setData(id);
  action->setEnabled(enabled);
  return action;
}

StatusClick command(std::uint32_t id) {
  return {StatusClickKind::Command, id};
}

}  // namespace

// The position and forensic fields tell the right button from the left; every other field answers
// both alike. Ids without a case, such as kFieldMessage and kFieldLineEndings, give kind None,
// which asks for nothing.
StatusClick statusFieldClick(std::int32_t fieldId, bool rightButton, const StatusStripState& state) {
  const bool fileTab = state.tab == StatusTabKind::File;
  switch (fieldId) {
    case kFieldMonitoringPaused:
      return command(cmd::kPauseAllMonitoring);
    case kFieldLive:
      return command(cmd::kToggleLive);
    case kFieldPosition:
      if (!fileTab) return {};
      return rightButton ? StatusClick{StatusClickKind::PositionMenu} : command(cmd::kGoToLine);
    case kFieldSize:
      return {StatusClickKind::ShowInspector};
    case kFieldEncoding:
      return {StatusClickKind::EncodingMenu};
    case kFieldFormat:
      // An event log tab gets its filter and a file tab its format popup; on a tab of another kind
      // the click does nothing.
      if (state.tab == StatusTabKind::EventLog) return {StatusClickKind::EventFilter};
      return fileTab ? StatusClick{StatusClickKind::FormatMenu} : StatusClick{};
    case kFieldLineIndex:
      return command(cmd::kBuildFullLineIndex);
    case kFieldTimeRange:
      // Not read (1) or only partly read (3): read them; otherwise they are there to go to.
      return state.file.timeIndexState == 1 || state.file.timeIndexState == 3 ? command(cmd::kReadFileTimes)
                                                                              : command(cmd::kGoToTime);
    case kFieldAlerts:
      return {StatusClickKind::AlertsMenu};
    case kFieldProblems:
      return command(cmd::kShowProblems);
    case kFieldForensic:
      return rightButton ? StatusClick{StatusClickKind::ForensicMenu}
                         : StatusClick{StatusClickKind::ForensicReport};
    default:
      return {};
  }
}

QMenu* buildPositionMenu(bool lineKnown, bool hasDocument, QWidget* parent) {
  auto* menu = new QMenu(parent);
  addCommand(menu, u"&Go To Line or Offset...", cmd::kGoToLine, true, true);
  menu->addSeparator();
  // The line number needs lineKnown as well as a document, while the byte offset needs the
  // document alone.
  addCommand(menu, u"Copy Line &Number", cmd::kCopyLineNumber, false, hasDocument && lineKnown);
  addCommand(menu, u"Copy &Byte Offset", cmd::kCopyByteOffset, false, hasDocument);
  addCommand(menu, u"Copy Current &Line", cmd::kCopyCurrentLine, false, hasDocument);
  menu->addSeparator();
  addCommand(menu, u"&Show Full Line", cmd::kShowFullLine, false, hasDocument);
  return menu;
}

QMenu* buildAlertsMenu(bool hasDocument, bool anyUnread, bool monitoringPaused, QWidget* parent) {
  auto* menu = new QMenu(parent);
  addCommand(menu, u"Show &Alerts", cmd::kShowAlerts, false, true);
  addCommand(menu, u"&Add Alert...", cmd::kAddAlert, true, hasDocument);
  addCommand(menu, u"&Mark All Alerts as Read", cmd::kMarkAlertsRead, false, anyUnread);
  menu->addSeparator();
  QAction* pause = addCommand(menu, u"&Pause All Monitoring", cmd::kPauseAllMonitoring, false, true);
  pause->setCheckable(true);
  pause->setChecked(monitoringPaused);
  return menu;
}

QMenu* buildForensicMenu(bool hasOutputRoot, QWidget* parent) {
  auto* menu = new QMenu(parent);
  addCommand(menu, u"Forensic Session &Report...", cmd::kForensicReport, false, true);
  // This action carries no id in its data, so a handler must recognise it by object name before it
  // reads the data as a command.
  if (hasOutputRoot)
    menu->addAction(QStringLiteral("&Copy Output Root Path"))->setObjectName(kCopyOutputRootItem);
  addCommand(menu, u"Generate Forensic &Launch Command...", cmd::kForensicLaunchCommand, false, true);
  menu->addSeparator();
  addCommand(menu, u"Forensic Mode &Help", cmd::kForensicModeHelp, false, true);
  return menu;
}

QMenu* buildRotationFollowMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  // The elements of a braced list are evaluated from left to right, so the menu shows the two
  // items in the order written here.
  for (QAction* action :
       {addCommand(menu, u"Follow the &pathname (tail -F)", cmd::kFollowPathname, false, true),
        addCommand(menu, u"Follow the original &file (tail -f)", cmd::kFollowOriginalFile, false, true)})
    action->setCheckable(true);
  return menu;
}

QMenu* buildRefreshModeMenu(const RefreshMode& mode, QWidget* parent) {
  constexpr std::int64_t kUnsetPollMs = 5000;
  auto* menu = new QMenu(parent);
  QAction* automatic =
      addCommand(menu, u"&Auto - notifications; network files also checked, faster after a change",
                 kRefreshAuto, false, true);
  QAction* event = addCommand(menu, u"&Event - notifications only", kRefreshEvent, false, true);
  auto* poll = new QMenu(QStringLiteral("&Poll - check at a fixed interval"), menu);
  // An interval of zero or less counts as unset: mode.intervalMs 0 is compared as 5000, so under
  // Poll an entry of 5000 ms is the one ticked.
  const std::int64_t interval = mode.intervalMs > 0 ? mode.intervalMs : kUnsetPollMs;
  // Entry i gets the id kRefreshPollFirst + i, so the third interval is kRefreshPollFirst + 2.
  // Reordering kPollIntervalsMs therefore changes what each id means to its handler.
  for (std::size_t i = 0; i < std::size(kPollIntervalsMs); ++i) {
    QAction* every = addCommand(poll, u"Every " + formatDurationMs(kPollIntervalsMs[i]),
                                kRefreshPollFirst + static_cast<std::uint32_t>(i), false, true);
    every->setCheckable(true);
    // An interval that is not in the table ticks no entry, though the Poll item itself is still
    // checked below.
    every->setChecked(mode.kind == RefreshKind::Poll && interval == kPollIntervalsMs[i]);
  }
  // addMenu returns the action that stands for the submenu, which lets Poll carry a check mark
  // like its two siblings.
  QAction* pollItem = menu->addMenu(poll);
  for (QAction* action : {automatic, event, pollItem}) action->setCheckable(true);
  automatic->setChecked(mode.kind == RefreshKind::Auto);
  event->setChecked(mode.kind == RefreshKind::Event);
  pollItem->setChecked(mode.kind == RefreshKind::Poll);
  return menu;
}

}  // namespace qv::app
