/*
 * Answers the settings window about its numbered host items from the frame's settings and start
 * request, and keeps no state but the reference to the frame. canChange() gives the reason a row
 * is locked, statusText() and pathOf() give what a row shows, and runAction() starts the work
 * behind a button. An empty string means there is nothing to show. Changing the data folder either
 * records a choice for the next start or requests a move, which needs the window to close first,
 * so that path ends with a queued exit of the frame.
 */
#include "app/frame/hosts/windows/SettingsHostAdapter.h"

#include <QDialog>
#include <QWidget>

#include <algorithm>

#include "app/commands/CommandIds.h"
#include "app/datafolder/DataFolderChoice.h"
#include "app/datafolder/DataFolderMove.h"
#include "app/frame/CMainFrame.h"
#include "app/settings/SettingsPages.h"
#include "cli/run/PathChecks.h"
#include "cli/start/DataFolder.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/text/paths/PathText.h"
#include "mcp/identity/NodeRecord.h"
#include "os/integration/IntegrationPlaces.h"
#include "ui/dialogs/FileChooser.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {
namespace {

// The buttons of the data folder question.
constexpr int kUseButton = 1001;
constexpr int kMoveButton = 1002;

bool isAnyOf(int item, std::initializer_list<int> numbers) {
  return std::find(numbers.begin(), numbers.end(), item) != numbers.end();
}

}  // namespace

std::u16string SettingsHostAdapter::mcpCommand(std::u16string_view executablePath) {
  // The quotes keep a path with spaces in one piece: /opt/My Tools/varnek becomes "/opt/My
  // Tools/varnek" mcp --stdio.
  return u"\"" + std::u16string(executablePath) + u"\" mcp --stdio";
}

const Settings& SettingsHostAdapter::settings() const {
  return frame_.settings();
}

const std::u16string& SettingsHostAdapter::executablePath() const {
  return frame_.startRequest().paths.executablePath;
}

bool SettingsHostAdapter::mainWindow() const {
  // Linked and standalone windows both count as not main; the rules that treat the two differently
  // ask for the role itself.
  return frame_.windowRole() == WindowRole::Main;
}

std::u16string SettingsHostAdapter::statusText(int item) {
  const Settings& settings = frame_.settings();
  const WindowStartRequest& start = frame_.startRequest();
  switch (item) {
    case 0:
      // The first condition that holds gives the text, from the strongest limit down: a separate
      // instance in safe mode reads the safe mode line, since telling it that changes are saved
      // would be wrong there.
      if (forensicSession().active)
        return u"Forensic Mode: changes apply to this session only - nothing is saved on this computer.";
      if (start.global.safeMode) return u"Safe mode: changes apply now, but are not saved.";
      if (!mainWindow()) return u"A separate Varnek instance: its changes are saved for every Varnek window.";
      return {};
    case 5:
      // The sandbox is asked first, so a portable copy in a sandboxed run reads about the test
      // folder.
      if (integrationSandboxFolder())
        return u"(A sandboxed test run: entries go to a test folder, not your desktop.)";
      if (start.paths.portable)
        return u"A portable copy: the entries point to this folder - after moving it, Repair.";
      return {};
    case 15: {
      const std::size_t count = settings.favoriteFormats.size();
      if (count == 0) return u"No favorite formats yet.";
      // One format gives "1 favorite format.", three give "3 favorite formats."; zero has its own
      // sentence above.
      return format(u"{} favorite format{}.", count, count == 1 ? u"" : u"s");
    }
    case 17:
      return u"System counters from /proc, collected while something shows them (Tools > Metrics).";
    case 18:
      return settings.mcp.allowWindow ? u"AI access is on."
                                      : u"AI access is off: AI clients get no data from Varnek.";
    case 19: {
      const auto& rules = settings.mcp.accessRules;
      if (rules.empty())
        return u"No AI access rules: AI clients see what is open in Varnek - nothing more from disk.";
      const auto enabled =
          std::count_if(rules.begin(), rules.end(), [](const auto& rule) { return rule.enabled; });
      // Counts a subset of the enabled rules: a disabled rule that denies is in neither number.
      // Three rules, two of them enabled and one of those denying, read "3 AI access rules, 2
      // enabled (1 excluding)."
      const auto excluding = std::count_if(rules.begin(), rules.end(),
                                           [](const auto& rule) { return rule.enabled && rule.deny; });
      return format(u"{} AI access rule{}, {} enabled ({} excluding).", rules.size(),
                    rules.size() == 1 ? u"" : u"s", enabled, excluding);
    }
    case 21:
      return mcpCommand(executablePath());
    case 26: {
      std::u16string host = u"127.0.0.1";
      // Only a bind value of 1 shows the computer's name; any other value keeps the loopback
      // address.
      if (settings.mcp.httpBind == 1) host = computerName();
      return format(u"http://{}:{}/mcp", host, settings.mcp.httpPort);
    }
    case 32: {
      const std::size_t count = settings.monitoredSources.size();
      if (count == 0)
        return u"No file is monitored in the background. A tab's menu or the Explorer: Monitor in "
               u"Background.";
      // The second placeholder carries both the plural and the verb: "1 file is monitored", "2
      // files are monitored".
      return format(
          u"{} file{} monitored in the background (alerts keep watching them while no tab shows them). A "
          u"tab's menu or `varnek monitor` changes the list.",
          count, count == 1 ? u" is" : u"s are");
    }
    case 33:
      return dataFolderText(start.paths);
    case 58: {
      if (settings.terminal.custom.empty()) return u"No custom shells in settings.ini.";
      std::u16string text;
      for (const CustomTerminalProfile& profile : settings.terminal.custom) {
        // The break goes before every line but the first, so the text does not end with an empty
        // line.
        if (!text.empty()) text += u"\n";
        text +=
            profile.name + (isValidShellProfile(profile)
                                ? u": accepted."
                                : u": refused - it needs a plain name, an absolute executable path without "
                                  u"quotes and plain arguments.");
      }
      return text;
    }
    default:
      return {};
  }
}

std::u16string SettingsHostAdapter::pathOf(int item) {
  // An item that is no data file has no index and gives an empty path.
  const std::optional<int> index = dataItemIndex(item);
  return index ? dataFilePath(frame_.startRequest().paths, *index) : std::u16string();
}

// The checks run in order and the first that applies gives the reason shown, so their order
// decides the wording when several hold. An item that passes them all may change. Some rules go by
// the item's key, the others by its host number.
Checked<void> SettingsHostAdapter::canChange(const SettingsItem& item) {
  const bool main = mainWindow();
  const bool safe = frame_.startRequest().global.safeMode;
  const bool portable = frame_.startRequest().paths.portable;
  const int host = item.host;
  if ((item.key == u"general.restoreWorkspace" || item.key == u"general.linkedWindowsOnExit") && !main)
    return Refusal{u"The main Varnek window's setting (this is a separate instance)."};
  if (item.key.starts_with(u"mcp.") && !main) return Refusal{u"The main Varnek window answers AI clients."};
  if ((item.key == u"mcp.allowFormatSave" || item.key == u"mcp.allowSearchSave" ||
       item.key == u"mcp.allowAlertManage" || item.key.starts_with(u"mcp.http.")) &&
      safe)
    return Refusal{u"Not in safe mode."};
  // Comes before the rules for single host items: host 56 in a session that is both forensic and
  // in safe mode is refused with the Forensic Mode text.
  if (forensicSession().active && isAnyOf(host, {2, 3, 4, 6, 7, 8, 9, 11, 12, 34, 35, 56}))
    return Refusal{u"Not in Forensic Mode: Varnek changes nothing on this computer."};
  if ((host == 13 || host == 14) && safe) return Refusal{u"Not in safe mode."};
  // Asks for the linked role, not for !main: a standalone window passes here, while the host items
  // 20, 27, 28 and 29 below need the main window.
  if (host == 16 && (frame_.windowRole() == WindowRole::Linked || safe))
    return Refusal{u"Alerts run in the main Varnek window, not in safe mode."};
  if (isAnyOf(host, {20, 27, 28, 29}) && (!main || safe))
    return Refusal{u"The main Varnek window's, not in safe mode."};
  if ((host == 34 || host == 35) && portable)
    return Refusal{u"A portable copy keeps its data beside the Varnek executable (Varnek.portable)."};
  // Reached only by a copy that is not portable. Without a chosen folder there is nothing to go
  // back from.
  if (host == 35 && chosenDataFolder(frame_.startRequest().paths).empty())
    return Refusal{u"Varnek uses the default data folder."};
  if (host == 56 && (frame_.windowRole() == WindowRole::Linked || safe))
    return Refusal{u"The main Varnek window cleans up (not in safe mode)."};
  return {};
}

// Returns the line to show under the setting. It is empty when the user cancels, and also when a
// message box has told the problem already, so that nothing is reported twice.
std::u16string SettingsHostAdapter::changeDataFolder(QWidget* parent) {
  const DataPaths& paths = frame_.startRequest().paths;
  const std::optional<std::u16string> folder =
      ui::chooseFolder(parent, u"Folder for Varnek's data", paths.dataFolder);
  if (!folder) return {};
  if (const Checked<void> usable = checkDataFolderChoice(*folder, paths.dataFolder); !usable) {
    ui::showOkMessage(parent, u"Change Data Folder", u"This folder cannot hold Varnek's data",
                      usable.problem(), 2);
    return {};
  }
  // Compared without trailing separators, so /data/varnek/ and /data/varnek count as one folder
  // and no move of a folder onto itself is offered.
  if (trimTrailingSeparators(*folder) == trimTrailingSeparators(paths.dataFolder))
    return u"This is the data folder Varnek uses now.";
  ui::MessageDlgOptions options;
  options.title = u"Change Data Folder";
  options.heading = u"Keep Varnek's data in this folder from the next start?";
  options.text =
      *folder +
      u"\n\nMove Data and Restart: Varnek closes, copies your settings, workspace, alerts, incidents, custom "
      u"formats, Saved Searches, metric sets and logs from\n" +
      paths.dataFolder +
      u"\ninto this folder and starts again with them there. The old folder keeps its copy until you remove "
      u"it.\n\nUse This Folder: Varnek moves nothing and starts with its defaults there from the next start.";
  options.icon = 2;
  options.buttons = {{kMoveButton, u"&Move Data and Restart"}, {kUseButton, u"&Use This Folder"}};
  // Cancel is the default, so either change needs its own button to be picked.
  options.defaultButton = ui::kIdCancel;
  const int answer = ui::showMessageDlg(parent, options).button;
  if (answer == kMoveButton) return moveDataFolder(*folder, parent);
  // Any answer but the two buttons, closing the box included, leaves the data folder as it is.
  if (answer != kUseButton) return {};
  if (Status chosen = chooseDataFolder(paths, *folder); !chosen)
    return u"The data folder could not be changed: " + errorText(chosen.error());
  appLog(LogCategory::Application, u"Data folder chosen for the next start", *folder);
  return u"From the next start Varnek keeps its data in " + *folder + u".";
}

std::u16string SettingsHostAdapter::moveDataFolder(const std::u16string& folder, QWidget* parent) {
  // The move has a check of its own, on top of the one the choice of the folder has passed. It
  // must come before the request, since nothing later in this function stops the move.
  const DataPaths& paths = frame_.startRequest().paths;
  if (const Checked<void> movable = checkDataFolderMove(paths, folder); !movable) {
    ui::showOkMessage(parent, u"Change Data Folder", u"Varnek's data cannot be moved there",
                      movable.problem(), 2);
    return {};
  }
  // The copy waits until the window has closed and saved everything it keeps in the data folder. The
  // window closes from its own loop, once the settings window has gone.
  requestDataFolderMove(
      {paths, std::u16string(trimTrailingSeparators(folder)), frame_.startRequest().productName});
  appLog(LogCategory::Application, u"Varnek closes to move its data folder", folder);
  // The frame is the context object, so Qt drops the queued call if the frame is destroyed first.
  // The lambda holds the frame and not this adapter.
  QMetaObject::invokeMethod(
      &frame_,
      [&frame = frame_] {
        frame.exitApplication(true);
        // The exit can come back with the window still open. The request is then taken out again,
        // so that it does not stay pending for a later close.
        if (frame.exiting()) return;
        static_cast<void>(takeDataFolderMove());
        frame.setStatus(u"The data folder was not moved: Varnek stays open.");
      },
      Qt::QueuedConnection);
  // What the settings window changed is kept first, as OK does; a value it refuses stays behind.
  if (auto* dialog = qobject_cast<QDialog*>(parent != nullptr ? parent->window() : nullptr)) {
    dialog->accept();
    // Still visible after accept() means the dialog did not close; reject() then closes it,
    // because the frame's exit is already queued.
    if (dialog->isVisible()) dialog->reject();
  }
  // No line to show, as the dialog is closing; a move that does not happen is reported on the
  // frame's status strip.
  return {};
}

std::u16string SettingsHostAdapter::useTheDefaultDataFolder() {
  const DataPaths& paths = frame_.startRequest().paths;
  if (Status removed = useDefaultDataFolder(paths); !removed)
    return u"The data folder could not be changed: " + errorText(removed.error());
  appLog(LogCategory::Application, u"Default data folder chosen for the next start", paths.defaultDataFolder);
  // The start request's paths stay as they are, so this run goes on with its current folder.
  return u"From the next start Varnek keeps its data in " + paths.defaultDataFolder +
         u" (the data in the chosen folder stays there).";
}

std::u16string SettingsHostAdapter::runAction(int item, QWidget* parent) {
  switch (item) {
    case 13:
      // Posted: the studio is a window of its own that stays open after the settings window closes.
      QMetaObject::invokeMethod(
          &frame_, [&frame = frame_] { frame.dispatchCommand(cmd::kCustomFormatStudio); },
          Qt::QueuedConnection);
      return {};
    case 34:
      return changeDataFolder(parent);
    case 35:
      return useTheDefaultDataFolder();
    default:
      // An item without an action here does nothing and reports nothing.
      return {};
  }
}

}  // namespace qv::app
