// The window's status and problem sinks and its file-manager road, as the features reach them: each
// goes to the status strip's or the Problems list's component.

#include "app/frame/CMainFrame.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/StatusComponent.h"

namespace qv::app {

void CMainFrame::setStatus(const std::u16string& text, bool problem) {
  status_->setStatus(text, problem);
}

void CMainFrame::setProblem(FrameProblem problem, bool onlyIfAbsent) {
  problems_->setProblem(std::move(problem), onlyIfAbsent);
}

void CMainFrame::clearProblem(const std::u16string& key) {
  problems_->clearProblem(key);
}

bool CMainFrame::showInFileManager(const std::u16string& path) {
  return problems_->revealPath(path);
}

}  // namespace qv::app
