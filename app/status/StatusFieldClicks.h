#pragma once
// What a click on a status field asks for, and the field menus the frame shows itself (the position
// menu of a file tab, the alerts menu and the rotation follow menu).

#include <cstdint>

#include "app/framehost/reports/StatusStripState.h"
#include "core/settings/records/RefreshMode.h"

class QMenu;
class QWidget;

namespace qv::app {

enum class StatusClickKind {
  None,
  Command,         // run `command` through the dispatcher
  PositionMenu,    // buildPositionMenu
  AlertsMenu,      // buildAlertsMenu
  ShowInspector,   // show, refresh and focus the Inspector panel
  EncodingMenu,    // the encoding popup
  FormatMenu,      // the View As format popup
  EventFilter,     // the event filter dialog
  ForensicReport,  // the forensic session report
  ForensicMenu,    // the forensic menu
};

struct StatusClick {
  StatusClickKind kind = StatusClickKind::None;
  std::uint32_t command = 0;
};

StatusClick statusFieldClick(std::int32_t fieldId, bool rightButton, const StatusStripState& state);

// "&Go To Line or Offset..." with its shortcut, then the copy items and "&Show Full Line"; each
// action carries its command id as data.
QMenu* buildPositionMenu(bool lineKnown, bool hasDocument, QWidget* parent);
// "Show &Alerts", "&Add Alert...", "&Mark All Alerts as Read", and "&Pause All Monitoring".
QMenu* buildAlertsMenu(bool hasDocument, bool anyUnread, bool monitoringPaused, QWidget* parent);
// "Forensic Session &Report...", "&Copy Output Root Path" (only with an output root; it runs no
// command: its object name is kCopyOutputRootItem), "Generate Forensic &Launch Command...", and
// "Forensic Mode &Help".
inline constexpr const char* kCopyOutputRootItem = "copyOutputRoot";
QMenu* buildForensicMenu(bool hasOutputRoot, QWidget* parent);
// How the document follows its file through a rotation: "Follow the &pathname (tail -F)" and "Follow the
// original &file (tail -f)". Both are checkable; their grayed and checked states are the frame's, set
// when the menu opens.
QMenu* buildRotationFollowMenu(QWidget* parent);
// How the document notices new data: "&Auto - ...", "&Event - ..." and the "&Poll - ..." submenu of
// intervals. The document's mode is checked; under Poll its interval (5 s when unset), and the submenu.
QMenu* buildRefreshModeMenu(const RefreshMode& mode, QWidget* parent);

}  // namespace qv::app
