// Settings across the windows of a group: after each save the main window tells its linked windows,
// and a linked window reads the file and applies what changed (its own unsaved changes are saved and
// merged first). Applying settings also brings MCP over HTTP in line with them. The exit dialogs
// describe the linked windows with whether each still answers.

#include <algorithm>
#include <future>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ai/trace/InvestigationTraceService.h"
#include "app/aitrace/InvestigationComponent.h"
#include "app/linked/LinkedPipes.h"
#include "app/linked/LinkedWindowState.h"
#include "app/mcphttp/McpHttpComponent.h"
#include "app/metricsframe/MetricsComponent.h"
#include "app/metricspanel/CMetricsPanel.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/topchrome/TopChromeComponent.h"
#include "app/views/render/RenderContext.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/log/AppLog.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsSave.h"
#include "core/settings/SettingsText.h"
#include "core/tasks/TaskExecutor.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/pipe/PipeClient.h"
#include "ipc/pipe/PipePing.h"
#include "jobs/history/JobHistoryStore.h"
#include "sources/watch/TailMonitor.h"
#include "ui/fonts/ViewFonts.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kNoticeTimeoutMs = 2000;
// A linked window that has not answered a ping after this long counts as not responding; the same
// time-out as the exit request the main window sends it.
constexpr std::uint32_t kRespondingWaitMs = 2000;
constexpr std::uint64_t kMaxAdoptedSettingsBytes = 16ull << 20;
constexpr std::int64_t kShellSettingsDelayMs = 2000;

// key -> value of each line of a settings text.
std::map<std::string_view, std::string_view> settingLines(std::string_view text) {
  std::map<std::string_view, std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string_view::npos) continue;
    lines[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return lines;
}

// The keys whose lines differ between two settings texts, in key order.
std::vector<std::string> changedSettingKeys(const std::string& before, const std::string& after) {
  const auto old = settingLines(before);
  const auto now = settingLines(after);
  std::vector<std::string> changed;
  for (const auto& [key, value] : old) {
    const auto found = now.find(key);
    if (found == now.end() || found->second != value) changed.emplace_back(key);
  }
  for (const auto& [key, value] : now)
    if (old.count(key) == 0) changed.emplace_back(key);
  return changed;
}

}  // namespace

void CMainFrame::pushSettingsChanged() {
  if (role_ != WindowRole::Main || exiting_ || !linkedState_ || linkedState_->peers.empty() ||
      !backgroundExecutor_)
    return;
  std::vector<std::u16string> pipes;
  for (const LinkedPeer& peer : linkedState_->peers.peers())
    pipes.push_back(linkedWindowPipe(start_->productName, peer.instance));
  IpcCommand notice;
  notice.kind = IpcKind::SettingsNotice;
  notice.groupId = groupId_;
  postToLinkedWindows(*backgroundExecutor_, std::move(pipes), std::move(notice), kNoticeTimeoutMs,
                      "settings notice");
}

void CMainFrame::adoptMainWindowSettings(const IpcCommand& command) {
  if (role_ != WindowRole::Linked || command.groupId != groupId_) return;
  saveSettings(false);
  Result<std::string> text = readFileBytes(start_->paths.settingsFile, kMaxAdoptedSettingsBytes);
  if (!text) return;
  const std::size_t changed = applySettings(readSettings(*text, nullptr));
  settingsBaseline_ = writeSettingsText(settings_);
  settingsSaver().setBase(settingsBaseline_);
  if (changed != 0)
    appLog(LogCategory::Application, format(u"Settings adopted from the main window: {} changed", changed));
}

std::size_t CMainFrame::applySettings(Settings read) {
  // Where this window stands on the screen is its own.
  read.window.placement = settings_.window.placement;
  const std::vector<std::string> changed =
      changedSettingKeys(writeSettingsText(settings_), writeSettingsText(read));
  if (changed.empty()) return 0;
  const Settings before = std::move(settings_);
  settings_ = std::move(read);
  if (before.rotation.followDatedNames != settings_.rotation.followDatedNames &&
      series_->seriesTracker() != nullptr)
    series_->seriesTracker()->setFollowAutomatically(settings_.rotation.followDatedNames);
  if (before.rotation.seriesHistory != settings_.rotation.seriesHistory && series_->state()) {
    // Tabs that follow the default depth list their previous generations again at the new one.
    std::vector<std::uint32_t> documents;
    for (const auto& [seriesId, binding] : series_->state()->bindings)
      if (!binding.monitorOnly) documents.push_back(binding.documentKey);
    for (const auto& [documentId, entry] : series_->state()->histories) documents.push_back(documentId);
    std::sort(documents.begin(), documents.end());
    documents.erase(std::unique(documents.begin(), documents.end()), documents.end());
    for (const std::uint32_t documentId : documents) series_->requestRotationHistory(documentId);
  }
  if (before.privacy.searchHistory != settings_.privacy.searchHistory && jobHistory_)
    jobHistory_->setKeepSearchText(jobList_, settings_.privacy.searchHistory);
  const Settings::Appearance& look = settings_.appearance;
  if (renderContext_ &&
      (before.appearance.fontFamily != look.fontFamily || before.appearance.fontSize != look.fontSize ||
       before.appearance.lineSpacing != look.lineSpacing)) {
    if (auto fonts = ui::createViewFonts(*renderContext_, look.fontFamily, look.fontSize, look.lineSpacing);
        !fonts)
      setStatus(u"Font could not be applied: " + errorText(fonts.error()), true);
  }
  if (before.appearance.theme != look.theme) chrome_->applyTheme();
  if (before.general.trayIcon != settings_.general.trayIcon ||
      before.general.minimizeToTray != settings_.general.minimizeToTray)
    updateTrayIcon();
  const Settings::Monitoring& monitoring = settings_.monitoring;
  if (tailMonitor_ && (before.monitoring.pollInterval != monitoring.pollInterval ||
                       before.monitoring.pollIntervalHidden != monitoring.pollIntervalHidden))
    tailMonitor_->setPollInterval(isVisible() ? monitoring.pollInterval : monitoring.pollIntervalHidden);
  if (before.metrics.interval != settings_.metrics.interval) metrics_->refreshMetricsPanelCollection();
  if (before.metrics.counterNames != settings_.metrics.counterNames) {
    if (workspaceView_ != nullptr) workspaceView_->refreshMetricsViews();
    // Paused or not, the rows show the names in the chosen language.
    if (CMetricsPanel* panel = metrics_->metricsPanel()) panel->refresh(true);
  }
  // The menu entry's tasks follow "shell." settings with the next save of the recent lists.
  if (before.shell != settings_.shell) timers_.start(5, kShellSettingsDelayMs);
  if (investigation_->investigationTrace() && before.mcp.traceRecord != settings_.mcp.traceRecord)
    investigation_->investigationTrace()->setEnabled(settings_.mcp.traceRecord);
  // The listener follows its settings at once (it starts, stops or moves to the new port); a linked
  // window only records why it does not listen.
  if (std::any_of(changed.begin(), changed.end(),
                  [](const std::string& key) { return key.starts_with("mcp."); }))
    mcpHttp_->applyMcpHttp();
  if (workspaceView_ != nullptr) {
    workspaceView_->arrange();
    for (const std::uint32_t documentId :
         workspace_ ? workspace_->fileDocumentIds() : std::vector<std::uint32_t>{})
      workspaceView_->refreshViewsOfDocument(documentId);
  }
  refreshWorkspaceView();
  return changed.size();
}

std::vector<LinkedPeer> CMainFrame::linkedWindowsSnapshot() {
  std::vector<LinkedPeer> peers = linkedState_ ? linkedState_->peers.peers() : std::vector<LinkedPeer>{};
  // Asked all at once, so that the wait is one time-out however many windows do not answer.
  std::vector<std::future<PingOutcome>> answers;
  for (const LinkedPeer& peer : peers) {
    if (peer.window == 0) {
      answers.emplace_back();  // starting: not answering yet is no sign of a hang
      continue;
    }
    const std::u16string pipe = linkedWindowPipe(start_->productName, peer.instance);
    answers.push_back(std::async(std::launch::async, pingIpcPeer, pipe, groupId_, kRespondingWaitMs));
  }
  for (std::size_t i = 0; i < peers.size(); ++i)
    if (answers[i].valid()) peers[i].responding = answers[i].get() != PingOutcome::NoAnswer;
  return peers;
}

}  // namespace qv::app
