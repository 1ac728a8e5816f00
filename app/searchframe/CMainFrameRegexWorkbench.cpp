// Tools > Regular Expression Tester: the program's one tester, opened over the window as a search of
// one line at a time would use the pattern; nothing is given back to a field from here.

#include "app/frame/CMainFrame.h"
#include "app/regexworkbench/CRegexWorkbenchDlg.h"

namespace qv::app {

void CMainFrame::showRegexWorkbench() {
  RegexWorkbenchRequest request;
  request.target = RegexTestTarget::searchLine;
  request.replacement = u"***";
  runRegexWorkbench(this, request);
}

}  // namespace qv::app
