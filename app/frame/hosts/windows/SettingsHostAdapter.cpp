#include "app/frame/hosts/windows/SettingsHostAdapter.h"

#include <QDialog>
#include <QWidget>

#include <algorithm>

#include "app/aiaccess/AiAccessComponent.h"
#include "app/commands/CommandIds.h"
#include "app/datafolder/DataFolderChoice.h"
#include "app/datafolder/DataFolderMove.h"
#include "app/formats/FormatCommands.h"
#include "app/formats/FormatsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/help/HelpComponent.h"
#include "app/managealerts/ManageAlertsComponent.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "app/mcphttp/McpHttpComponent.h"
#include "app/mcphttp/McpHttpRuntime.h"
#include "app/recent/RecentComponent.h"
#include "app/settings/SettingsPages.h"
#include "app/settings/SettingsWindowComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "cli/run/PathChecks.h"
#include "cli/start/DataFolder.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "mcp/identity/NodeRecord.h"
#include "os/integration/IntegrationPlaces.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/dialogs/FileChooser.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {
namespace {

// The buttons of the data folder question.
constexpr int kUseButton = 1001;
constexpr int kMoveButton = 1002;

std::u16string jsonQuote(std::u16string_view text) {
  std::u16string quoted = u"\"";
  for (const char16_t c : text) {
    if (c == u'\\' || c == u'"') quoted += u'\\';
    quoted += c;
  }
  return quoted + u"\"";
}

bool isAnyOf(int item, std::initializer_list<int> numbers) {
  return std::find(numbers.begin(), numbers.end(), item) != numbers.end();
}

// The token text is a password: nothing of it stays in memory once copied.
void wipe(std::u16string& text) {
  std::fill(text.begin(), text.end(), u'\0');
  text.clear();
}

bool copied(std::u16string_view text, std::u16string_view what) {
  return ui::copyTextToClipboard(text, what, false, true);
}

}  // namespace

std::u16string SettingsHostAdapter::mcpCommand(std::u16string_view executablePath) {
  return u"\"" + std::u16string(executablePath) + u"\" mcp --stdio";
}

std::u16string SettingsHostAdapter::stdioClientConfiguration(std::u16string_view executablePath) {
  return u"{\r\n  \"mcpServers\": {\r\n    \"varnek\": {\r\n      \"command\": " + jsonQuote(executablePath) +
         u",\r\n      \"args\": [\"mcp\", \"--stdio\"]\r\n    }\r\n  }\r\n}\r\n";
}

std::u16string SettingsHostAdapter::httpClientConfiguration(std::u16string_view address,
                                                            std::string_view token) {
  return u"{\r\n  \"mcpServers\": {\r\n    \"varnek\": {\r\n      \"type\": \"http\",\r\n      \"url\": " +
         jsonQuote(address) + u",\r\n      \"headers\": {\r\n        \"Authorization\": \"Bearer " +
         utf8ToUtf16(token) + u"\"\r\n      }\r\n    }\r\n  }\r\n}\r\n";
}

const Settings& SettingsHostAdapter::settings() const {
  return frame_.settings();
}

void SettingsHostAdapter::apply(const Settings& settings) {
  frame_.settingsWindow().commitSettings(settings);
}

const std::u16string& SettingsHostAdapter::executablePath() const {
  return frame_.startRequest().paths.executablePath;
}

void SettingsHostAdapter::openHelp(std::u16string_view topic) {
  frame_.help().openHelpTopic(topic);
}

bool SettingsHostAdapter::mainWindow() const {
  return frame_.windowRole() == WindowRole::Main;
}

std::u16string SettingsHostAdapter::statusText(int item) {
  const Settings& settings = frame_.settings();
  const WindowStartRequest& start = frame_.startRequest();
  switch (item) {
    case 0:
      if (forensicSession().active)
        return u"Forensic Mode: changes apply to this session only - nothing is saved on this computer.";
      if (start.global.safeMode) return u"Safe mode: changes apply now, but are not saved.";
      if (!mainWindow()) return u"A separate Varnek instance: its changes are saved for every Varnek window.";
      return {};
    case 5:
      if (integrationSandboxFolder())
        return u"(A sandboxed test run: entries go to a test folder, not your desktop.)";
      if (start.paths.portable)
        return u"A portable copy: the entries point to this folder - after moving it, Repair.";
      return {};
    case 15: {
      const std::size_t count = settings.favoriteFormats.size();
      if (count == 0) return u"No favorite formats yet.";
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
      const auto excluding = std::count_if(rules.begin(), rules.end(),
                                           [](const auto& rule) { return rule.enabled && rule.deny; });
      return format(u"{} AI access rule{}, {} enabled ({} excluding).", rules.size(),
                    rules.size() == 1 ? u"" : u"s", enabled, excluding);
    }
    case 21:
      return mcpCommand(executablePath());
    case 25:
      return frame_.settingsWindow().mcpHttpStatusText();
    case 26: {
      std::u16string host = u"127.0.0.1";
      if (settings.mcp.httpBind == 1) host = computerName();
      return format(u"http://{}:{}/mcp", host, settings.mcp.httpPort);
    }
    case 30: {
      std::u16string id = frame_.mcpCalls().windowSource().nodeId;
      if (!pathExists(joinPath(start.paths.dataFolder, u"node.id"))) id += u" (this run only - not saved)";
      return id;
    }
    case 32: {
      const std::size_t count = settings.monitoredSources.size();
      if (count == 0)
        return u"No file is monitored in the background. A tab's menu or the Explorer: Monitor in "
               u"Background.";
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
  const std::optional<int> index = dataItemIndex(item);
  return index ? dataFilePath(frame_.startRequest().paths, *index) : std::u16string();
}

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
  if (forensicSession().active && isAnyOf(host, {2, 3, 4, 6, 7, 8, 9, 11, 12, 34, 35, 56}))
    return Refusal{u"Not in Forensic Mode: Varnek changes nothing on this computer."};
  if ((host == 13 || host == 14) && (safe || frame_.formats().formatCommands() == nullptr))
    return Refusal{u"Not in safe mode."};
  if (host == 16 && (frame_.windowRole() == WindowRole::Linked || safe))
    return Refusal{u"Alerts run in the main Varnek window, not in safe mode."};
  if (isAnyOf(host, {20, 27, 28, 29}) && (!main || safe))
    return Refusal{u"The main Varnek window's, not in safe mode."};
  if ((host == 34 || host == 35) && portable)
    return Refusal{u"A portable copy keeps its data beside the Varnek executable (Varnek.portable)."};
  if (host == 35 && chosenDataFolder(frame_.startRequest().paths).empty())
    return Refusal{u"Varnek uses the default data folder."};
  if (host == 56 && (frame_.windowRole() == WindowRole::Linked || safe))
    return Refusal{u"The main Varnek window cleans up (not in safe mode)."};
  return {};
}

std::u16string SettingsHostAdapter::copyHttpPart(int item) {
  const std::optional<std::string> token = frame_.mcpHttp().mcpHttpToken();
  if (!token)
    return u"The token could not be read or made (the data folder) - Output > Application says why.";
  if (item == 28) {
    std::u16string text = utf8ToUtf16(*token);
    const bool done = copied(text, u"the MCP HTTP token");
    wipe(text);
    if (!done) return {};
    return u"Copied the token (" + maskedToken(*token) +
           u"). It is a password: paste it only into your AI client.";
  }
  std::u16string configuration = httpClientConfiguration(statusText(26), *token);
  const bool done = copied(configuration, u"the MCP HTTP client configuration");
  wipe(configuration);
  if (!done) return {};
  if (frame_.settings().mcp.httpEnabled)
    return u"Copied the HTTP client configuration (with the token) - see AI Access Help for where your "
           u"client reads "
           u"it.";
  return u"Copied the HTTP client configuration - turn on \"Accept AI clients over HTTP\" and Apply before "
         u"connecting.";
}

std::u16string SettingsHostAdapter::confirmClear(int item, QWidget* parent) {
  ui::MessageDlgOptions options;
  options.title = u"Settings";
  options.icon = 2;
  options.buttons = {{1001, u"C&lear"}};
  options.defaultButton = ui::kIdCancel;
  if (item == 53) {
    options.heading = u"Clear the recent files?";
    options.text = u"File > Recent Files and the Explorer's Recent Files start empty. The files stay.";
  } else if (item == 54) {
    options.heading = u"Clear the recent folders?";
    options.text = u"File > Recent Folders and the Explorer's Recent Folders start empty. The folders stay.";
  } else {
    options.heading = u"Clear the search history?";
    options.text =
        u"The search terms the find bar and the toolbar remember. Search Results sessions stay until you "
        u"close them there.";
  }
  if (ui::showMessageDlg(parent, options).button != 1001) return {};
  if (item == 55) {
    frame_.settingsWindow().clearSearchHistory();
    return u"Search history cleared.";
  }
  frame_.recent().clearRecentList(item == 54);
  return item == 54 ? u"Recent folders cleared." : u"Recent files cleared.";
}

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
  options.defaultButton = ui::kIdCancel;
  const int answer = ui::showMessageDlg(parent, options).button;
  if (answer == kMoveButton) return moveDataFolder(*folder, parent);
  if (answer != kUseButton) return {};
  if (Status chosen = chooseDataFolder(paths, *folder); !chosen)
    return u"The data folder could not be changed: " + errorText(chosen.error());
  appLog(LogCategory::Application, u"Data folder chosen for the next start", *folder);
  return u"From the next start Varnek keeps its data in " + *folder + u".";
}

std::u16string SettingsHostAdapter::moveDataFolder(const std::u16string& folder, QWidget* parent) {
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
  QMetaObject::invokeMethod(
      &frame_,
      [&frame = frame_] {
        frame.exitApplication(true);
        if (frame.exiting()) return;
        static_cast<void>(takeDataFolderMove());
        frame.setStatus(u"The data folder was not moved: Varnek stays open.");
      },
      Qt::QueuedConnection);
  // What the settings window changed is kept first, as OK does; a value it refuses stays behind.
  if (auto* dialog = qobject_cast<QDialog*>(parent != nullptr ? parent->window() : nullptr)) {
    dialog->accept();
    if (dialog->isVisible()) dialog->reject();
  }
  return {};
}

std::u16string SettingsHostAdapter::useTheDefaultDataFolder() {
  const DataPaths& paths = frame_.startRequest().paths;
  if (Status removed = useDefaultDataFolder(paths); !removed)
    return u"The data folder could not be changed: " + errorText(removed.error());
  appLog(LogCategory::Application, u"Default data folder chosen for the next start", paths.defaultDataFolder);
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
    case 14:
      frame_.formats().formatCommands()->manageFavoriteFormats();
      return {};
    case 16:
      frame_.manageAlerts().showManageAlerts(parent, {}, {});
      return {};
    case 20:
      frame_.aiAccess().editAiAccessRules(parent);
      return {};
    case 22:
      if (!copied(mcpCommand(executablePath()), u"the MCP command")) return {};
      return u"Copied the command an AI client starts.";
    case 23:
      if (!copied(stdioClientConfiguration(executablePath()), u"the MCP client configuration")) return {};
      return u"Copied a client configuration (JSON) - see AI Access Help for where your client reads it.";
    case 24:
      frame_.help().openHelpTopic(u"mcp");
      return {};
    case 27:
    case 28:
      return copyHttpPart(item);
    case 29: {
      ui::MessageDlgOptions options;
      options.title = u"Regenerate Token";
      options.heading = u"Make a new token for MCP over HTTP?";
      options.text =
          u"Every AI client that uses the current token is refused from now on; give your clients the new "
          u"one (Copy HTTP Client Configuration).";
      options.icon = 2;
      options.buttons = {{1001, u"&Regenerate"}};
      options.defaultButton = ui::kIdCancel;
      if (ui::showMessageDlg(parent, options).button != 1001) return {};
      if (const Checked<void> made = frame_.mcpHttp().regenerateMcpHttpToken(); !made) return made.problem();
      const std::optional<std::string> token = frame_.mcpHttp().mcpHttpToken();
      return u"A new token is in use (" + maskedToken(token.value_or(std::string())) +
             u"); the old one is refused.";
    }
    case 31:
      if (!copied(frame_.mcpCalls().windowSource().nodeId, u"the node ID")) return {};
      return u"Copied this Varnek node's ID - every AI answer's source.nodeId.";
    case 34:
      return changeDataFolder(parent);
    case 35:
      return useTheDefaultDataFolder();
    case 53:
    case 54:
    case 55:
      return confirmClear(item, parent);
    case 56:
      frame_.settingsWindow().cleanTemporaryFilesNow();
      return u"Clean Now runs in the background; the status bar says what it removed.";
    case 57:
      frame_.bottomPanel().showToolView(u"output", true);
      return {};
    default:
      return {};
  }
}

}  // namespace qv::app
