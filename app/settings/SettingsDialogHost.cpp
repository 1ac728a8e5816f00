/*
 * Answers the settings window's requests by item number: some numbers are handled here or by other
 * parts of the main window, and the rest go to the window's own items. runAction picks the work,
 * and its text ends up in the status line, empty when there is nothing to say, as after a
 * cancelled question. The same numbers stand in the row tables of SettingsPages.cpp, so a row and
 * its case here have to change together. The window, the peers, the component and the start
 * request are held by reference and must outlive this object.
 */
#include "app/settings/SettingsDialogHost.h"

#include <algorithm>
#include <optional>

#include "app/aiaccess/IAiAccessRulesEditor.h"
#include "app/formats/IFavoriteFormats.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/IManageAlertsWindow.h"
#include "app/framehost/peers/INodeIdentity.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/help/IHelpTopics.h"
#include "app/mcphttp/IMcpHttpAccess.h"
#include "app/mcphttp/McpHttpRuntime.h"
#include "app/recent/IRecentClearing.h"
#include "app/settings/ISettingsWindowItems.h"
#include "app/settings/SettingsPages.h"
#include "cli/run/PathChecks.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {
namespace {

// Puts a backslash before each backslash and quote, so a\b becomes "a\\b" and a quote inside the
// text does not end the JSON string early.
std::u16string jsonQuote(std::u16string_view text) {
  std::u16string quoted = u"\"";
  for (const char16_t c : text) {
    if (c == u'\\' || c == u'"') quoted += u'\\';
    quoted += c;
  }
  return quoted + u"\"";
}

// The token text is a password: nothing of it stays in memory once copied.
void wipe(std::u16string& text) {
  // Has to come before clear(): on an emptied string begin() equals end() and nothing would be
  // overwritten.
  std::fill(text.begin(), text.end(), u'\0');
  text.clear();
}

// A false result makes the callers return an empty status text, so no message claims a copy that
// did not happen.
bool copied(std::u16string_view text, std::u16string_view what) {
  return ui::copyTextToClipboard(text, what, false, true);
}

// The JSON "mcpServers" entry a client reads for MCP over stdio.
std::u16string stdioClientConfiguration(std::u16string_view executablePath) {
  return u"{\r\n  \"mcpServers\": {\r\n    \"varnek\": {\r\n      \"command\": " + jsonQuote(executablePath) +
         u",\r\n      \"args\": [\"mcp\", \"--stdio\"]\r\n    }\r\n  }\r\n}\r\n";
}

}  // namespace

SettingsDialogHost::SettingsDialogHost(ISettingsWindowItems& window,
                                       const SettingsWindowComponent::Peers& peers,
                                       SettingsWindowComponent& component, const WindowStartRequest& start)
    : window_(window), peers_(peers), component_(component), start_(start) {}

std::u16string SettingsDialogHost::httpClientConfiguration(std::u16string_view address,
                                                           std::string_view token) {
  // The address is escaped by jsonQuote, but the token goes between the literal quotes as it
  // stands, so it must not contain a quote or a backslash.
  return u"{\r\n  \"mcpServers\": {\r\n    \"varnek\": {\r\n      \"type\": \"http\",\r\n      \"url\": " +
         jsonQuote(address) + u",\r\n      \"headers\": {\r\n        \"Authorization\": \"Bearer " +
         utf8ToUtf16(token) + u"\"\r\n      }\r\n    }\r\n  }\r\n}\r\n";
}

const Settings& SettingsDialogHost::settings() const {
  return window_.settings();
}

void SettingsDialogHost::apply(const Settings& settings) {
  component_.commitSettings(settings);
}

const std::u16string& SettingsDialogHost::executablePath() const {
  return window_.executablePath();
}

void SettingsDialogHost::openHelp(std::u16string_view topic) {
  peers_.help.openHelpTopic(topic);
}

std::u16string SettingsDialogHost::pathOf(int item) {
  return window_.pathOf(item);
}

std::u16string SettingsDialogHost::statusText(int item) {
  switch (item) {
    case 25:
      return component_.mcpHttpStatusText();
    case 30: {
      std::u16string id = peers_.node.nodeId();
      // The file is looked for on each call, so the suffix goes away once node.id exists in the
      // data folder.
      if (!pathExists(joinPath(start_.paths.dataFolder, u"node.id"))) id += u" (this run only - not saved)";
      return id;
    }
    default:
      return window_.statusText(item);
  }
}

Checked<void> SettingsDialogHost::canChange(const SettingsItem& item) {
  // The window's own refusal comes first and keeps its reason; the check below only adds to it.
  if (Checked<void> own = window_.canChange(item); !own) return own;
  if ((item.host == 13 || item.host == 14) && !peers_.formats.favoriteFormatsEditable())
    return Refusal{u"Not in safe mode."};
  return {};
}

std::u16string SettingsDialogHost::copyHttpPart(int item) {
  // Fetched before the two buttons part ways, so without a token both give the same message and
  // the clipboard is left alone.
  const std::optional<std::string> token = peers_.mcpHttp.mcpHttpToken();
  if (!token)
    return u"The token could not be read or made (the data folder) - Output > Application says why.";
  if (item == 28) {
    std::u16string text = utf8ToUtf16(*token);
    const bool done = copied(text, u"the MCP HTTP token");
    // Wiped before the result is looked at, so that a failed copy clears the text too.
    wipe(text);
    if (!done) return {};
    return u"Copied the token (" + maskedToken(*token) +
           u"). It is a password: paste it only into your AI client.";
  }
  // Item 26 has no case in statusText, so the address comes from the window: the same text the
  // Address row is given.
  std::u16string configuration = httpClientConfiguration(statusText(26), *token);
  const bool done = copied(configuration, u"the MCP HTTP client configuration");
  wipe(configuration);
  if (!done) return {};
  // Reads the settings in force: a tick that has not been applied yet still gives the second
  // message.
  if (settings().mcp.httpEnabled)
    return u"Copied the HTTP client configuration (with the token) - see AI Access Help for where your "
           u"client reads "
           u"it.";
  return u"Copied the HTTP client configuration - turn on \"Accept AI clients over HTTP\" and Apply before "
         u"connecting.";
}

std::u16string SettingsDialogHost::regenerateToken(QWidget* parent) {
  ui::MessageDlgOptions options;
  options.title = u"Regenerate Token";
  options.heading = u"Make a new token for MCP over HTTP?";
  options.text =
      u"Every AI client that uses the current token is refused from now on; give your clients the new "
      u"one (Copy HTTP Client Configuration).";
  options.icon = 2;
  options.buttons = {{1001, u"&Regenerate"}};
  // Cancel is the default, and any result but 1001, the one button listed above, leaves the
  // current token in use.
  options.defaultButton = ui::kIdCancel;
  if (ui::showMessageDlg(parent, options).button != 1001) return {};
  if (const Checked<void> made = peers_.mcpHttp.regenerateMcpHttpToken(); !made) return made.problem();
  // The call above reports only success or a problem, so the new token is read back to show its
  // masked form.
  const std::optional<std::string> token = peers_.mcpHttp.mcpHttpToken();
  return u"A new token is in use (" + maskedToken(token.value_or(std::string())) +
         u"); the old one is refused.";
}

std::u16string SettingsDialogHost::confirmClear(int item, QWidget* parent) {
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
    // Stands for item 55: runAction sends only 53, 54 and 55 here.
    options.heading = u"Clear the search history?";
    options.text =
        u"The search terms the find bar and the toolbar remember. Search Results sessions stay until you "
        u"close them there.";
  }
  if (ui::showMessageDlg(parent, options).button != 1001) return {};
  if (item == 55) {
    component_.clearSearchHistory();
    return u"Search history cleared.";
  }
  // The flag picks the list: true for the folders (54), false for the files (53).
  peers_.recent.clearRecentList(item == 54);
  return item == 54 ? u"Recent folders cleared." : u"Recent files cleared.";
}

std::u16string SettingsDialogHost::runAction(int item, QWidget* parent) {
  switch (item) {
    case 14:
      peers_.formats.manageFavoriteFormats();
      return {};
    case 16:
      peers_.manageAlerts.showManageAlerts(parent, {}, {});
      return {};
    case 20:
      peers_.aiAccess.editAiAccessRules(parent);
      return {};
    case 22:
      // The command the window's row 21 shows.
      if (!copied(window_.statusText(21), u"the MCP command")) return {};
      return u"Copied the command an AI client starts.";
    case 23:
      if (!copied(stdioClientConfiguration(executablePath()), u"the MCP client configuration")) return {};
      return u"Copied a client configuration (JSON) - see AI Access Help for where your client reads it.";
    case 24:
      peers_.help.openHelpTopic(u"mcp");
      return {};
    case 27:
    case 28:
      return copyHttpPart(item);
    case 29:
      return regenerateToken(parent);
    case 31:
      if (!copied(peers_.node.nodeId(), u"the node ID")) return {};
      return u"Copied this Varnek node's ID - every AI answer's source.nodeId.";
    case 53:
    case 54:
    case 55:
      return confirmClear(item, parent);
    case 56:
      component_.cleanTemporaryFilesNow();
      return u"Clean Now runs in the background; the status bar says what it removed.";
    case 57:
      peers_.toolViews.showToolView(u"output", true);
      return {};
    default:
      // Item 13 ends up here although canChange treats it like 14: its action is the window's,
      // while 14 goes to the formats part.
      return window_.runAction(item, parent);
  }
}

}  // namespace qv::app
