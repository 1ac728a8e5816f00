// A settings record read from the file takes the place of this window's, and what changed takes
// effect: the theme, the view font, the series and metrics options, MCP over HTTP for a changed "mcp."
// key, the workspace's record for new tabs, and the views laid out again.

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ai/trace/InvestigationTraceService.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/investigation/InvestigationComponent.h"
#include "app/jobsview/JobsComponent.h"
#include "app/metricspanel/CMetricsPanel.h"
#include "app/recent/RecentComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/views/render/RenderContext.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/settings/SettingsText.h"
#include "jobs/history/JobHistoryStore.h"
#include "sources/watch/TailMonitor.h"
#include "ui/fonts/ViewFonts.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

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
  read.window.placement = state_->settings_.window.placement;
  const std::vector<std::string> changed =
      changedSettingKeys(writeSettingsText(state_->settings_), writeSettingsText(read));
  if (changed.empty()) return 0;
  const Settings before = std::move(state_->settings_);
  state_->settings_ = std::move(read);
  if (JobHistoryStore* history = components_->jobs_->jobHistory();
      before.privacy.searchHistory != state_->settings_.privacy.searchHistory && history != nullptr)
    history->setKeepSearchText(state_->jobList_, state_->settings_.privacy.searchHistory);
  const Settings::Appearance& look = state_->settings_.appearance;
  if (state_->renderContext_ &&
      (before.appearance.fontFamily != look.fontFamily || before.appearance.fontSize != look.fontSize ||
       before.appearance.lineSpacing != look.lineSpacing)) {
    if (auto fonts =
            ui::createViewFonts(*state_->renderContext_, look.fontFamily, look.fontSize, look.lineSpacing);
        !fonts)
      setStatus(u"Font could not be applied: " + errorText(fonts.error()), true);
  }
  if (before.general.trayIcon != state_->settings_.general.trayIcon ||
      before.general.minimizeToTray != state_->settings_.general.minimizeToTray)
    updateTrayIcon();
  const Settings::Monitoring& monitoring = state_->settings_.monitoring;
  if (state_->tailMonitor_ && (before.monitoring.pollInterval != monitoring.pollInterval ||
                               before.monitoring.pollIntervalHidden != monitoring.pollIntervalHidden))
    state_->tailMonitor_->setPollInterval(isVisible() ? monitoring.pollInterval
                                                      : monitoring.pollIntervalHidden);
  if (before.metrics.counterNames != state_->settings_.metrics.counterNames &&
      state_->workspaceView_ != nullptr)
    state_->workspaceView_->repaintMetricsViews();
  // The workspace opens new tabs and answers the AI tools with the record in force.
  if (state_->workspace_) state_->workspace_->setSettings(state_->settings_);
  state_->events_.settingsApplied.notify(SettingsChange{before, state_->settings_, changed});
  if (state_->workspaceView_ != nullptr) {
    state_->workspaceView_->arrange();
    for (const std::uint32_t documentId :
         state_->workspace_ ? state_->workspace_->fileDocumentIds() : std::vector<std::uint32_t>{})
      state_->workspaceView_->refreshViewsOfDocument(documentId);
  }
  refreshWorkspaceView();
  return changed.size();
}

}  // namespace qv::app
