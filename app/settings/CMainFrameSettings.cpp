// The settings window's side of the main window: opening it (or asking the main window to), taking the
// record it applied, and the texts of its AI Access page.

#include <QApplication>

#include "app/findbar/FindBarComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/mcphttp/McpHttpComponent.h"
#include "app/mcphttp/McpHttpRuntime.h"
#include "app/settings/CSettingsDlg.h"
#include "app/frame/hosts/SettingsHostAdapter.h"
#include "app/topchrome/CTopChrome.h"
#include "app/topchrome/TopChromeComponent.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/settings/SettingsRegistry.h"
#include "ipc/message/IpcCommand.h"

namespace qv::app {
namespace {

constexpr std::int64_t kEntryTasksDelayMs = 2000;

}  // namespace

void CMainFrame::showSettings(std::u16string_view pageId) {
  if (role_ == WindowRole::Linked) {
    IpcCommand open;
    open.kind = IpcKind::OpenSettings;
    open.groupId = groupId_;
    if (forwardToPrimary(open)) setStatus(u"Settings are open in the main window.");
    return;
  }
  if (CSettingsDlg* open = CSettingsDlg::openDialog()) {
    open->raise();
    open->activateWindow();
    return;
  }
  SettingsHostAdapter host(*this);
  const std::u16string page = pageId.empty() ? settings_.window.settingsPage : std::u16string(pageId);
  const std::u16string last = runSettingsDialog(this, host, page);
  // An entry the window wrote gets the tasks the settings ask for with the next save of the recent lists.
  timers_.start(5, kEntryTasksDelayMs);
  if (last != settings_.window.settingsPage) {
    settings_.window.settingsPage = last;
    timers_.start(4, kSettingsSaveDelayMs);
  }
}

void CMainFrame::commitSettings(const Settings& settings) {
  const std::vector<std::u16string> changed = changedSettings(settings_, settings);
  // Only the entries of the settings table come from the window: the lists the window's actions change
  // meanwhile (a cleared search history, the favourite formats) and the page shown last stay the frame's.
  Settings taken = copySettings(settings_);
  for (const std::u16string& key : changed)
    if (const SettingEntry* entry = SettingsRegistry::find(key))
      static_cast<void>(entry->set(taken, entry->get(settings)));
  applySettings(std::move(taken));
  if (changed.empty()) return;
  std::u16string keys;
  for (const std::u16string& key : changed) keys += (keys.empty() ? u"" : u", ") + key;
  appLog(LogCategory::Application, format(u"Settings changed in the settings window: {}", keys));
  // Saved at once (a linked window hears of it after the save); safe mode keeps them for the session.
  saveSettings(true);
}

void CMainFrame::clearSearchHistory() {
  settings_.search.history.clear();
  settings_.search.globalHistory.clear();
  findBar_->setHistory(settings_.search.history);
  if (CTopChrome* topChrome = chrome_->topChrome())
    topChrome->setSearchHistory(settings_.search.globalHistory);
  timers_.start(4, kSettingsSaveDelayMs);
  appLog(LogCategory::Search, u"Search history cleared by the user");
}

std::u16string CMainFrame::mcpHttpStatusText() {
  const McpHttpStatus& status = mcpHttp_->mcpHttpStatus();
  switch (status.state) {
    case McpHttpStatus::NotAllowed:
      return status.text;
    case McpHttpStatus::Listening:
      if (status.network)
        return format(
            u"Listening on every network interface, port {} - plain HTTP (no encryption): a trusted "
            u"network, a VPN or a tunnel only. Every request needs the token.",
            status.port);
      return format(
          u"Listening on this computer only (127.0.0.1 and ::1), port {}. Every request needs the token.",
          status.port);
    case McpHttpStatus::Failed:
      return u"Not listening: " + status.text;
    case McpHttpStatus::Off:
      break;
  }
  return u"Off: no MCP client can connect over HTTP (stdio works as always).";
}

}  // namespace qv::app
