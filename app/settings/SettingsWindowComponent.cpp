/*
 * Opens the settings window, merges the record it applies into the frame's live settings, and
 * carries out the page actions that reach beyond that record. Control starts in showSettings,
 * which hands the dialog a host object pointing back at this component; the settings it reads and
 * changes belong to the shared settings source. Clean Now is split in two: a background task fills
 * a shared outcome, and a posted message brings control back to show its text. Peers have to be
 * taken before the dialog opens, the history is cleared or the MCP state is asked for.
 */
#include "app/settings/SettingsWindowComponent.h"

#include "app/aiaccess/IAiAccessRulesEditor.h"
#include "app/commands/CommandIds.h"
#include "app/findbar/IFindHistory.h"
#include "app/formats/IFavoriteFormats.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IManageAlertsWindow.h"
#include "app/framehost/peers/INodeIdentity.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/help/IHelpTopics.h"
#include "app/linkedwindows/IPrimaryWindow.h"
#include "app/mcphttp/IMcpHttpAccess.h"
#include "app/recent/IRecentClearing.h"
#include "app/recent/IRecentEntries.h"
#include "app/settings/CSettingsDlg.h"
#include "app/settings/ISettingsWindowHost.h"
#include "app/settings/SettingsDialogHost.h"
#include "app/topchrome/ITitleSearchHistory.h"
#include "cli/start/DataFolder.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/settings/SettingsRegistry.h"
#include "core/tasks/TaskExecutor.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "ipc/runtime/RuntimeFolder.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::int64_t kEntryTasksDelayMs = 2000;

}  // namespace

// Stores references only, so the services, host, recent lists and primary window must outlive this
// component. The peers are still unset here and arrive through takePeers.
SettingsWindowComponent::SettingsWindowComponent(const FrameServices& services, ISettingsWindowHost& host,
                                                 IRecentEntries& recentLists, IPrimaryWindow& primary)
    : start_(services.start),
      host_(host),
      recentLists_(recentLists),
      primary_(primary),
      status_(services.status),
      settings_(services.settings),
      executors_(services.executors) {}

void SettingsWindowComponent::registerCommands(CommandTable& table) {
  table.add(
      cmd::kSettings, [this](std::uint16_t) { showSettings({}); },
      [](std::uint16_t) { return CommandItemState{}; });
}

void SettingsWindowComponent::showSettings(std::u16string_view pageId) {
  if (host_.windowRole() == WindowRole::Linked) {
    // The request holds just its kind and the group id; pageId is not sent along. The status text
    // appears only if forwarding succeeded.
    IpcCommand open;
    open.kind = IpcKind::OpenSettings;
    open.groupId = host_.groupId();
    if (primary_.forwardToPrimary(open)) status_.setStatus(u"Settings are open in the main window.", false);
    return;
  }
  if (CSettingsDlg* open = CSettingsDlg::openDialog()) {
    open->raise();
    open->activateWindow();
    return;
  }
  // An owned copy, because commitSettings can replace the live record while the dialog is running.
  const std::u16string page =
      pageId.empty() ? settings_.settings().window.settingsPage : std::u16string(pageId);
  SettingsDialogHost dialogHost(host_.windowItems(), *peers_, *this, start_);
  const std::u16string last = host_.runSettingsDialog(page, dialogHost);
  // An entry the window wrote gets the tasks the settings ask for with the next save of the recent lists.
  recentLists_.scheduleRecentListSave(kEntryTasksDelayMs);
  // Compared with the record as it stands after the dialog, not with the page it opened at: opened
  // at B while A is stored and closed on B, B is stored and a save scheduled; closed on A, nothing
  // is written.
  if (last != settings_.settings().window.settingsPage) {
    settings_.settings().window.settingsPage = last;
    settings_.scheduleSettingsSave();
  }
}

void SettingsWindowComponent::commitSettings(const Settings& settings) {
  // Taken before applySettings, since afterwards the live record would already hold the new values
  // and no difference would be left to log or save.
  const std::vector<std::u16string> changed = changedSettings(settings_.settings(), settings);
  // Only the entries of the settings table come from the window: the lists the window's actions change
  // meanwhile (a cleared search history, the favourite formats) and the page shown last stay the frame's.
  Settings taken = copySettings(settings_.settings());
  // Copies value by value through the registry, so whatever has no entry there keeps its live
  // value. A key that find does not know is skipped, and the result of set is dropped.
  for (const std::u16string& key : changed)
    if (const SettingEntry* entry = SettingsRegistry::find(key))
      static_cast<void>(entry->set(taken, entry->get(settings)));
  host_.applySettings(std::move(taken));
  // With no changed key the record has still been applied above, but nothing is logged or saved.
  if (changed.empty()) return;
  std::u16string keys;
  for (const std::u16string& key : changed) keys += (keys.empty() ? u"" : u", ") + key;
  appLog(LogCategory::Application, format(u"Settings changed in the settings window: {}", keys));
  // Saved at once (a linked window hears of it after the save); safe mode keeps them for the session.
  host_.saveSettings(true);
}

void SettingsWindowComponent::clearSearchHistory() {
  // Edits the live record in place instead of going through commitSettings, so this method has to
  // refresh the boxes and schedule the save itself.
  settings_.settings().search.history.clear();
  settings_.settings().search.globalHistory.clear();
  // Both boxes offer the emptied lists at once.
  peers_->findBar.setHistory(settings_.settings().search.history);
  peers_->titleSearch.setSearchHistory(settings_.settings().search.globalHistory);
  settings_.scheduleSettingsSave();
  appLog(LogCategory::Search, u"Search history cleared by the user");
}

std::u16string SettingsWindowComponent::mcpHttpStatusText() {
  const McpHttpStatus& status = peers_->mcpHttp.mcpHttpStatus();
  // Off leaves the switch for the closing return, while the other states return their own text.
  // Listening on port 8080 without the network flag, for example, names this computer only and
  // port 8080.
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

void SettingsWindowComponent::cleanTemporaryFilesNow() {
  TaskExecutor* executor = executors_.backgroundExecutor();
  if (host_.windowRole() == WindowRole::Linked || start_.global.safeMode || executor == nullptr) return;
  CleanupPlaces places;
  places.dataFolder = start_.paths.dataFolder;
  places.evidenceFolder = dataFilePath(start_.paths, kEvidenceCopyFolderIndex);
  // If the runtime folder cannot be determined, the field keeps its default and the cleanup still
  // goes ahead.
  if (Result<std::u16string> runtime = ipcRuntimeFolder()) places.runtimeFolder = *runtime;
  places.evidenceMinAgeTicks = 0;
  // Paths of open documents are collected here, before posting, so the task works from a snapshot
  // and never touches the workspace. Ids that no longer resolve to a session are passed over.
  if (const Workspace* workspace = host_.workspace())
    for (const std::uint32_t id : workspace->fileDocumentIds())
      if (const DocumentSession* session = workspace->findEntryById(id))
        places.pathsInUse.push_back(session->path());
  // A new outcome: an earlier Clean Now still running reports into its own.
  cleanupOutcome_ = std::make_shared<CleanupOutcome>();
  // The task captures no pointer to this component: it owns the places, shares the outcome and
  // carries its own poster. The shared pointer keeps an earlier run's outcome alive after
  // cleanupOutcome_ is replaced.
  executor->post(
      [places = std::move(places), outcome = cleanupOutcome_, post = host_.cleanNowDonePoster()] {
        runCleanNow(places, *outcome, post);
        return false;
      },
      "clean now");
}

void SettingsWindowComponent::OnCleanupOutcome() {
  if (!cleanupOutcome_) return;
  std::u16string text;
  {
    // The text is copied under the lock and shown after its release, so the task never waits on
    // the status bar. A message from an earlier run reads the newest outcome; while that text is
    // empty, the status stays as it is.
    std::lock_guard lock(cleanupOutcome_->lock);
    text = cleanupOutcome_->text;
  }
  if (!text.empty()) status_.setStatus(text, false);
}

void SettingsWindowComponent::subscribe(FrameEvents& events) {
  events.messages.subscribe(FrameMessage::CleanNowDone, [this](std::uint64_t) { OnCleanupOutcome(); });
}

void SettingsWindowComponent::takePeers(const PeerDirectory& peers) {
  // Peers holds references, so each interface must be available by the time this runs. The
  // initializers have to follow the declaration order of the struct.
  peers_.take({.help = peers.take<IHelpTopics>(),
               .formats = peers.take<IFavoriteFormats>(),
               .manageAlerts = peers.take<IManageAlertsWindow>(),
               .aiAccess = peers.take<IAiAccessRulesEditor>(),
               .mcpHttp = peers.take<IMcpHttpAccess>(),
               .node = peers.take<INodeIdentity>(),
               .recent = peers.take<IRecentClearing>(),
               .toolViews = peers.take<IToolViews>(),
               .findBar = peers.take<IFindHistory>(),
               .titleSearch = peers.take<ITitleSearchHistory>()});
}

void SettingsWindowComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<ISettingsWindowRequests>(*this);
}

}  // namespace qv::app
