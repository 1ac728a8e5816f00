// The window's problem sink and file-manager road, as the features reach them: each goes to the
// Problems list.

#include "app/frame/CMainFrame.h"
#include "app/problems/ProblemsComponent.h"

namespace qv::app {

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
