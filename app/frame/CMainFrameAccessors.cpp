#include "app/frame/CMainFrame.h"

#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"

// The window's accessors: its state and components are defined in app/frame/ only.

namespace qv::app {

WindowRole CMainFrame::windowRole() const {
  return state_->role_;
}

std::uint32_t CMainFrame::dpi() const {
  return state_->dpi_;
}

const std::u16string& CMainFrame::mainPipeName() const {
  return state_->mainPipeName_;
}

Workspace* CMainFrame::workspace() {
  return state_->workspace_.get();
}

const RenderContext* CMainFrame::renderContext() const {
  return state_->renderContext_.get();
}

const Settings& CMainFrame::settings() const {
  return state_->settings_;
}

Settings& CMainFrame::settings() {
  return state_->settings_;
}

TaskExecutor* CMainFrame::backgroundExecutor() const {
  return state_->backgroundExecutor_.get();
}

TaskExecutor* CMainFrame::normalExecutor() const {
  return state_->normalExecutor_.get();
}

const std::u16string& CMainFrame::instanceId() const {
  return state_->windowId_;
}

const std::u16string& CMainFrame::groupId() const {
  return state_->groupId_;
}

TabTransferComponent& CMainFrame::tabTransfer() const {
  return *components_->tabTransfer_;
}

bool CMainFrame::windowActive() const {
  return state_->windowActive_;
}

const QFont& CMainFrame::frameFont() const {
  return state_->frameFont_;
}

CommandTable& CMainFrame::commandTable() {
  return state_->commandTable_;
}

HelpComponent& CMainFrame::help() const {
  return *components_->help_;
}

FormatStudioComponent& CMainFrame::formatStudio() const {
  return *components_->formatStudio_;
}

LiveSourcesComponent& CMainFrame::liveSources() const {
  return *components_->liveSources_;
}

MonitoringComponent& CMainFrame::monitoring() const {
  return *components_->monitoring_;
}

AlertsComponent& CMainFrame::alerts() const {
  return *components_->alerts_;
}

EvidenceComponent& CMainFrame::evidence() const {
  return *components_->evidence_;
}

FileHashComponent& CMainFrame::fileHashes() const {
  return *components_->fileHashes_;
}

ConditionalMonitoringComponent& CMainFrame::conditionalMonitoring() const {
  return *components_->conditionalMonitoring_;
}

SeriesComponent& CMainFrame::series() const {
  return *components_->series_;
}

ProblemsComponent& CMainFrame::problems() const {
  return *components_->problems_;
}

SessionComponent& CMainFrame::session() const {
  return *components_->session_;
}

ArchiveMemberJobs* CMainFrame::archiveJobs() const {
  return state_->archiveJobs_.get();
}

StatusComponent& CMainFrame::status() const {
  return *components_->status_;
}

bool CMainFrame::exiting() const {
  return state_->exiting_;
}

const std::shared_ptr<std::atomic<bool>>& CMainFrame::aliveFlag() const {
  return state_->alive_;
}

RecentComponent& CMainFrame::recent() const {
  return *components_->recent_;
}

JobList& CMainFrame::jobList() {
  return state_->jobList_;
}

JobsComponent& CMainFrame::jobs() const {
  return *components_->jobs_;
}

TerminalComponent& CMainFrame::terminal() const {
  return *components_->terminal_;
}

SearchesComponent& CMainFrame::searches() const {
  return *components_->searches_;
}

ExplorerComponent& CMainFrame::explorer() const {
  return *components_->explorer_;
}

CopyComponent& CMainFrame::copy() const {
  return *components_->copy_;
}

TopChromeComponent& CMainFrame::chrome() const {
  return *components_->chrome_;
}

TabDragComponent& CMainFrame::tabDrags() const {
  return *components_->tabDrags_;
}

SourceDropComponent& CMainFrame::sourceDrops() const {
  return *components_->sourceDrops_;
}

ToolPanelComponent& CMainFrame::bottomPanel() const {
  return *components_->bottomPanel_;
}

MetricsComponent& CMainFrame::metrics() const {
  return *components_->metrics_;
}

OutputComponent& CMainFrame::output() const {
  return *components_->output_;
}

CCenterPane* CMainFrame::centerPane() const {
  return state_->centerPane_;
}

CShellLayout* CMainFrame::shellLayout() const {
  return state_->shellLayout_;
}

InspectorComponent& CMainFrame::inspector() const {
  return *components_->inspector_;
}

EventTabsComponent& CMainFrame::eventTabs() const {
  return *components_->eventTabs_;
}

FindBarComponent& CMainFrame::findBar() const {
  return *components_->findBar_;
}

InvestigationComponent& CMainFrame::investigation() const {
  return *components_->investigation_;
}

CWorkspaceView* CMainFrame::workspaceView() const {
  return state_->workspaceView_;
}

CStatusStrip* CMainFrame::statusStrip() const {
  return state_->statusStrip_;
}

const WindowStartRequest& CMainFrame::startRequest() const {
  return *state_->start_;
}

FrameServices CMainFrame::frameServices() {
  return FrameServices{.status = *this,
                       .strip = *this,
                       .problems = *this,
                       .activeView = *this,
                       .settings = *this,
                       .executors = *this,
                       .start = *state_->start_,
                       .window = *this};
}

AiAccessComponent& CMainFrame::aiAccess() const {
  return *components_->aiAccess_;
}

McpCallsComponent& CMainFrame::mcpCalls() const {
  return *components_->mcpCalls_;
}

McpHttpComponent& CMainFrame::mcpHttp() const {
  return *components_->mcpHttp_;
}

}  // namespace qv::app
