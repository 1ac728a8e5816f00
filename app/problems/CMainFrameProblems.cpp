// The main frame's side of the Problems view: its callbacks onto the frame's problem list.

#include "app/explorer/ExplorerComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/problems/CProblemsView.h"
#include "app/tableexport/ExportService.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {

void CMainFrame::addProblemsView() {
  auto view = std::make_unique<CProblemsView>();
  problemsView_ = view.get();
  view->problems = [this] { return &problems_; };
  view->onOpen = [this](const ProblemTarget& target) { openProblemTarget(target); };
  // The Explorer side panel, shown first when hidden; the file manager is the Reveal target's road.
  view->onReveal = [this](const std::u16string& path) { explorer_->revealPathInExplorer(path); };
  view->onDismiss = [this](std::uint64_t id) { dismissProblem(id); };
  view->copyText = [](const std::u16string& text, const std::u16string& what) {
    ui::copyTextToClipboard(text, what, true, false);
  };
  view->exportTable = [this](TableExportRequest request) { tableExport().exportTable(std::move(request)); };
  toolPanel_->addView(std::move(view));
}

}  // namespace qv::app
