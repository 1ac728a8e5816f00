// A settings record read from the file takes the place of this window's, and what changed takes
// effect: the theme, the view font, the series and metrics options, MCP over HTTP for a changed "mcp."
// key, and the views laid out again.

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ai/trace/InvestigationTraceService.h"
#include "app/aitrace/InvestigationComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/jobsview/JobsComponent.h"
#include "app/mcphttp/McpHttpComponent.h"
#include "app/metricsframe/MetricsComponent.h"
#include "app/metricspanel/CMetricsPanel.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/topchrome/TopChromeComponent.h"
#include "app/views/render/RenderContext.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/settings/SettingsText.h"
#include "jobs/history/JobHistoryStore.h"
#include "sources/watch/TailMonitor.h"
#include "ui/fonts/ViewFonts.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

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
  if (JobHistoryStore* history = jobs_->jobHistory();
      before.privacy.searchHistory != settings_.privacy.searchHistory && history != nullptr)
    history->setKeepSearchText(jobList_, settings_.privacy.searchHistory);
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

}  // namespace qv::app
