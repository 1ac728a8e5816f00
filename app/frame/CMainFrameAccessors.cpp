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

bool CMainFrame::windowActive() const {
  return state_->windowActive_;
}

const QFont& CMainFrame::frameFont() const {
  return state_->frameFont_;
}

CommandTable& CMainFrame::commandTable() {
  return state_->commandTable_;
}

ArchiveMemberJobs* CMainFrame::archiveJobs() const {
  return state_->archiveJobs_.get();
}

bool CMainFrame::exiting() const {
  return state_->exiting_;
}

const std::shared_ptr<std::atomic<bool>>& CMainFrame::aliveFlag() const {
  return state_->alive_;
}

JobList& CMainFrame::jobList() {
  return state_->jobList_;
}

CCenterPane* CMainFrame::centerPane() const {
  return state_->centerPane_;
}

CShellLayout* CMainFrame::shellLayout() const {
  return state_->shellLayout_;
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

}  // namespace qv::app
