// The Terminal view's menus and the commands behind them: a tab's right-click menu, the new-terminal
// menu of the + button's arrow, renaming a tab, and shells started in their own window or as
// administrator.

#include <QAction>
#include <QMenu>

#include <algorithm>

#include "app/dialogs/TextPromptDlg.h"
#include "app/terminal/CTerminalView.h"
#include "app/transfer/TransferTargets.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "terminal/profiles/ShellProfiles.h"
#include "terminal/session/ConsoleProcess.h"
#include "terminal/session/LaunchText.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {
namespace {

// Item numbers of a terminal tab's menu.
enum TerminalTabItem : int {
  kTerminalTabNew = 1,
  kTerminalTabNewHere = 2,
  kTerminalTabRename = 3,
  kTerminalTabRestart = 4,
  kTerminalTabClose = 5,
  kTerminalTabCloseOthers = 6,
  kTerminalTabCloseAll = 7,
  kTerminalTabCopyFolder = 8,
  kTerminalTabRevealFolder = 9,
};

constexpr int kTerminalProfileItemBase = 100;
constexpr int kTerminalElevatedItemBase = 200;
constexpr int kMaxTerminalTabNameUnits = 64;
constexpr int kMaxTerminalDestinationUnits = 255;

QAction* addTerminalMenuItem(QMenu& menu, int id, std::u16string_view text, bool enabled) {
  QAction* action = ui::addMenuCommand(menu, id, text);
  action->setEnabled(enabled);
  return action;
}

// The four groups of the new-terminal menu, in their order.
int terminalProfileGroup(const ShellProfile& profile) {
  if (profile.ownWindow) return 3;
  switch (profile.kind) {
    case ShellKind::shell:
      return 0;
    case ShellKind::wsl:
      return 1;
    default:
      return 2;
  }
}

}  // namespace

void CTerminalView::tabMenu(std::int32_t id, QPoint screen) {
  TerminalEntry* entry = findEntry(id);
  if (entry == nullptr) return;
  const bool room = entries_.size() < kMaxTerminals;
  const bool running = entry->session && entry->session->state() == TerminalSession::State::running;
  QMenu menu(this);
  addTerminalMenuItem(menu, kTerminalTabNew, u"&New Terminal\tCtrl+Shift+`", room);
  addTerminalMenuItem(menu, kTerminalTabNewHere, u"New Terminal &Here", room);
  menu.addSeparator();
  addTerminalMenuItem(menu, kTerminalTabRename, u"Re&name...", true);
  addTerminalMenuItem(menu, kTerminalTabRestart, running ? u"Re&start Terminal" : u"Re&start Terminal\tEnter",
                      true);
  menu.addSeparator();
  addTerminalMenuItem(menu, kTerminalTabClose, u"&Close\tCtrl+Shift+W", true);
  addTerminalMenuItem(menu, kTerminalTabCloseOthers, u"Close &Others", entries_.size() >= 2);
  addTerminalMenuItem(menu, kTerminalTabCloseAll, u"Close &All Terminals", true);
  menu.addSeparator();
  addTerminalMenuItem(menu, kTerminalTabCopyFolder, u"Copy Start &Folder", true);
  addTerminalMenuItem(menu, kTerminalTabRevealFolder, u"Reveal Start Folder in &Explorer",
                      static_cast<bool>(revealFolder));
  const int chosen = ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  if (chosen == 0 || !ui::isEnabledMenuCommand(menu, chosen)) return;
  // The menu ran its own event loop: the tab may have gone meanwhile.
  entry = findEntry(id);
  if (entry == nullptr) return;
  switch (chosen) {
    case kTerminalTabNew:
      return openTerminal({}, {}, {});
    case kTerminalTabNewHere:
      return openTerminal(entry->startFolder, {}, {});
    case kTerminalTabRename:
      return renameTerminal(*entry);
    case kTerminalTabRestart:
      return restartTerminal(*entry);
    case kTerminalTabClose:
      return closeTerminals({id});
    case kTerminalTabCloseOthers: {
      std::vector<std::int32_t> others;
      for (const auto& other : entries_) {
        if (other->id != id) others.push_back(other->id);
      }
      return closeTerminals(others);
    }
    case kTerminalTabCloseAll: {
      std::vector<std::int32_t> all;
      for (const auto& each : entries_) all.push_back(each->id);
      return closeTerminals(all);
    }
    case kTerminalTabCopyFolder:
      ui::copyTextToClipboard(entry->startFolder, u"the folder", true, false);
      return;
    case kTerminalTabRevealFolder:
      if (revealFolder) revealFolder(entry->startFolder);
      return;
    default:
      return;
  }
}

void CTerminalView::renameTerminal(TerminalEntry& entry) {
  const std::int32_t id = entry.id;
  const std::u16string initial = entry.customTitle.empty() ? entry.title : entry.customTitle;
  const std::optional<std::u16string> name =
      promptText(this, u"Rename Terminal", u"Name shown on the tab (empty: shell and folder):", initial,
                 kMaxTerminalTabNameUnits);
  // The prompt ran its own event loop: the tab may have been closed meanwhile.
  TerminalEntry* renamed = findEntry(id);
  if (!name || renamed == nullptr) return;
  renamed->customTitle = name->substr(0, kMaxTerminalTabNameUnits);
  refreshTabs();
}

void CTerminalView::newTerminalMenu(QPoint screen) {
  static const Settings::Terminal kDefaults;
  const Settings::Terminal& options = settings ? settings() : kDefaults;
  const std::vector<ShellProfile> profiles = detectShells(options.custom);
  if (profiles.empty()) return;
  const std::u16string defaultName = shellForSetting(options.profile);
  const bool canOpenTab = entries_.size() < kMaxTerminals && !unavailable_ && !pseudoTerminalsDisabled();
  QMenu menu(this);
  int lastGroup = -1;
  for (int group = 0; group < 4; ++group) {
    for (std::size_t i = 0; i < profiles.size(); ++i) {
      const ShellProfile& profile = profiles[i];
      if (terminalProfileGroup(profile) != group) continue;
      if (lastGroup >= 0 && lastGroup != group) menu.addSeparator();
      lastGroup = group;
      std::u16string text = escapeMenuAmpersands(profile.name);
      if (profile.needsDestination) text += u"...";
      if (profile.ownWindow) {
        text += u"\t(own window)";
      } else if (profile.kind == ShellKind::shell &&
                 (defaultName.empty() ? i == 0 : profile.name == defaultName)) {
        text += u"\t(default)";
      }
      addTerminalMenuItem(menu, kTerminalProfileItemBase + static_cast<int>(i), text,
                          profile.ownWindow || canOpenTab);
    }
  }
  auto* elevated = new QMenu(QStringLiteral("Run as &Administrator (own window)"), &menu);
  bool anyShell = false;
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    anyShell = anyShell || profiles[i].kind == ShellKind::shell;
    if (profiles[i].elevatable)
      addTerminalMenuItem(*elevated, kTerminalElevatedItemBase + static_cast<int>(i),
                          escapeMenuAmpersands(profiles[i].name), true);
  }
  if (!elevated->isEmpty()) {
    menu.addSeparator();
    menu.addMenu(elevated);
  } else if (anyShell) {
    // Without pkexec nothing can start as administrator: the item stays, greyed, and says why.
    menu.addSeparator();
    addTerminalMenuItem(menu, kTerminalElevatedItemBase - 1,
                        u"Run as &Administrator (own window)\tpkexec is not installed", false);
  }
  const int chosen = ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  if (chosen == 0 || !ui::isEnabledMenuCommand(menu, chosen)) return;
  if (chosen >= kTerminalElevatedItemBase) {
    const auto position = static_cast<std::size_t>(chosen - kTerminalElevatedItemBase);
    if (position < profiles.size()) launchOutside(profiles[position], true);
  } else if (chosen >= kTerminalProfileItemBase) {
    const auto position = static_cast<std::size_t>(chosen - kTerminalProfileItemBase);
    if (position < profiles.size()) openProfile(profiles, position);
  }
}

void CTerminalView::openProfile(const std::vector<ShellProfile>& profiles, std::size_t position) {
  const ShellProfile& profile = profiles[position];
  if (profile.ownWindow) return launchOutside(profile, false);
  if (!profile.needsDestination) return openTerminal({}, profile.name, {});
  const std::optional<std::u16string> typed =
      promptText(this, u"SSH", u"Connect to (user@host, [IPv6] or ssh://user@host:port):", lastDestination_,
                 kMaxTerminalDestinationUnits);
  if (!typed || typed->empty()) return;
  if (!isValidSshDestination(*typed)) {
    if (status)
      status(
          u"That is not a valid SSH destination (letters, digits and . _ - @ : [ ] % / only; not starting "
          u"with -).",
          true);
    return;
  }
  lastDestination_ = *typed;
  openTerminal({}, profile.name, *typed);
}

void CTerminalView::launchOutside(const ShellProfile& profile, bool elevated) {
  ProgramLaunch launch = profile.launch;
  launch.workingDirectory = startFolderForLaunch();
  const Status started = elevated ? launchElevated(launch) : launchExternal(launch);
  if (!status) return;
  if (elevated) {
    if (started) {
      status(format(u"{} opened as administrator in its own window.", profile.name), false);
    } else if (started.error().kind == ErrorKind::Cancelled) {
      status(u"Run as Administrator was cancelled.", false);
    } else {
      status(u"Could not start it as administrator: " + errorText(started.error()), true);
    }
  } else if (started) {
    status(format(u"{} opened in its own window.", profile.name), false);
  } else {
    status(format(u"Could not start {}: {}", profile.name, errorText(started.error())), true);
  }
}

}  // namespace qv::app
