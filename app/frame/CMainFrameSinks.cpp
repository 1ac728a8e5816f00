// The window's status and problem sinks, its file-manager road and its bottom panel, as the features
// reach them: each goes to the component that keeps it.

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"

namespace qv::app {

void CMainFrame::setStatus(const std::u16string& text, bool problem) {
  components_->status_->setStatus(text, problem);
}

void CMainFrame::setStatusAtCaret(const std::u16string& text, bool problem, std::uint64_t caret) {
  components_->status_->setStatus(text, problem);
  components_->status_->keepStatusAtCaret(caret);
}

void CMainFrame::updateStatusStrip() {
  components_->status_->updateStatusStrip();
}

void CMainFrame::requestStatusStripRefresh() {
  components_->status_->requestStatusStripRefresh();
}

void CMainFrame::setProblem(FrameProblem problem, bool onlyIfAbsent) {
  components_->problems_->setProblem(std::move(problem), onlyIfAbsent);
}

void CMainFrame::clearProblem(const std::u16string& key) {
  components_->problems_->clearProblem(key);
}

}  // namespace qv::app
