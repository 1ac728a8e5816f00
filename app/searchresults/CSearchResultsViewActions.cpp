// The commands of the Search Results view on the shown session: the tool panel's header actions, and
// copying the selected results.

#include <QItemSelectionModel>
#include <QMenu>

#include <algorithm>

#include "app/searchresults/CSearchResultsView.h"
#include "app/searchresults/ResultsTable.h"
#include "core/base/Format.h"
#include "search/service/SearchService.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {
namespace {

bool sessionFinished(SessionState state) {
  return state != SessionState::notRun && state != SessionState::running;
}

HeaderAction resultsAction(std::int32_t id, char16_t glyph, std::u16string tooltip, bool enabled) {
  HeaderAction made;
  made.id = id;
  made.glyph = glyph;
  made.tooltip = std::move(tooltip);
  made.enabled = enabled;
  return made;
}

}  // namespace

std::vector<HeaderAction> CSearchResultsView::headerActions() const {
  const SearchService* searches = service();
  const std::optional<SessionSummary> summary =
      searches != nullptr && shownSession_ != 0 ? searches->summaryText(shownSession_) : std::nullopt;
  const bool shown = summary.has_value();
  const bool running = shown && summary->state == SessionState::running;
  const bool finished = shown && sessionFinished(summary->state);
  const bool fileNames =
      shown && !summary->request.definition && summary->request.scope == SearchRequest::Scope::folderNames;
  std::vector<HeaderAction> actions;
  if (running)
    actions.push_back(resultsAction(kActionCancel, 0xE71A,
                                    u"Cancel this search (Esc) - the results found so far stay", true));
  actions.push_back(resultsAction(kActionRunAgain, 0xE72C, u"Run Again - exactly this search's request",
                                  shown && !running));
  actions.push_back(
      resultsAction(kActionEditSearch, 0xE70F,
                    u"Edit Search - this search in the ADVANCED SEARCH builder, to change and run again",
                    shown && static_cast<bool>(hooks.editSearch)));
  actions.push_back(
      resultsAction(kActionSearchWithin, 0xE71C,
                    summary && summary->sequenceSearch
                        ? u"Search Within These Sequences (ADVANCED SEARCH) - keeps each sequence with a "
                          u"member that satisfies the condition"
                        : u"Search Within These Results (ADVANCED SEARCH)",
                    finished && !fileNames));
  actions.push_back(
      resultsAction(kActionParent, 0xE74A, u"Back to the Parent Search",
                    shown && summary->parent != 0 && searches->findSession(summary->parent) != nullptr));
  HeaderAction pin =
      resultsAction(kActionPin, 0xE718,
                    u"Pin this search: Varnek never closes it to make room and keeps it across restarts "
                    u"(its references). Save as Evidence keeps the bytes.",
                    shown);
  pin.checked = shown && summary->pinned;
  actions.push_back(pin);
  actions.push_back(resultsAction(kActionClose, 0xE711, u"Close this search", shown));
  HeaderAction closeAll = resultsAction(kActionCloseAll, 0xE74D, u"Close all searches",
                                        searches != nullptr && !searches->sessions.empty());
  closeAll.menuOnly = true;
  closeAll.menuText = u"Close All Searches";
  actions.push_back(closeAll);
  return actions;
}

void CSearchResultsView::runHeaderAction(std::int32_t id) {
  SearchService* searches = service();
  if (searches == nullptr) return;
  const std::optional<SessionSummary> summary =
      shownSession_ != 0 ? searches->summaryText(shownSession_) : std::nullopt;
  switch (id) {
    case kActionCancel:
      if (summary) searches->cancelSearch(shownSession_);
      break;
    case kActionRunAgain:
      if (summary) {
        const SearchService::Started started = searches->runAgain(shownSession_);
        if (started.session != 0) {
          showSession(started.session);
        } else if (hooks.setStatus) {
          hooks.setStatus(started.message, true);
        }
      }
      break;
    case kActionEditSearch:
      if (summary && hooks.editSearch) hooks.editSearch(shownSession_);
      break;
    case kActionSearchWithin:
      if (summary && hooks.searchWithin) hooks.searchWithin(shownSession_);
      break;
    case kActionParent:
      if (summary && summary->parent != 0 && searches->findSession(summary->parent))
        showSession(summary->parent);
      break;
    case kActionClose:
      if (summary) searches->closeSearch(shownSession_, ClosureReason::closed);
      break;
    case kActionCloseAll:
      searches->closeAllUnpinned();
      break;
    case kActionPin:
      if (summary) {
        std::u16string message;
        if (searches->setPinned(shownSession_, !summary->pinned, SearchRequest::Requester::user, &message)) {
          if (hooks.setStatus)
            hooks.setStatus(summary->pinned
                                ? qv::format(u"Search #{} unpinned.", shownSession_)
                                : qv::format(u"Search #{} pinned: never closed to make room, kept "
                                             u"across restarts. Save as Evidence keeps its records if "
                                             u"the logs may rotate.",
                                             shownSession_),
                            false);
        } else if (hooks.setStatus) {
          hooks.setStatus(message, true);
        }
      }
      break;
    default:
      return;
  }
  refresh();
}

bool CSearchResultsView::copy() {
  if (table_ == nullptr || table_->selectionModel() == nullptr) return true;
  QModelIndexList selected = table_->selectionModel()->selectedRows();
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  if (selected.isEmpty()) return true;
  std::u16string text;
  for (const QModelIndex& index : selected) {
    const ResultRow* row = model_->rowAt(index.row());
    if (row == nullptr) continue;
    if (!text.empty()) text += u"\r\n";
    text += resultCopyLine(*row, sourceOf(row->source));
  }
  const std::u16string label =
      selected.size() == 1 ? std::u16string(u"the result") : qv::format(u"{} results", selected.size());
  ui::copyTextToClipboard(text, label, false, false);
  return true;
}

void CSearchResultsView::OnContextMenu(QPoint screen) {
  if (table_ == nullptr || table_->selectionModel() == nullptr) return;
  int index = table_->currentIndex().row();
  if (index < 0 || !table_->selectionModel()->isRowSelected(index, QModelIndex())) {
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    index = selected.isEmpty() ? -1 : selected.front().row();
  }
  const ResultRow* found = model_->rowAt(index);
  if (found == nullptr) return;
  const ResultRow row = *found;
  const ResultSource source = sourceOf(row.source);
  QMenu menu(this);
  QAction* open = ui::addMenuCommand(menu, kMenuOpen,
                                     row.isEvent            ? u"&Open at Event\tEnter"
                                     : row.matchLength != 0 ? u"&Open at Match\tEnter"
                                                            : u"&Open\tEnter");
  menu.setDefaultAction(open);
  ui::addMenuCommand(menu, kMenuOpenSplit, u"Open in Split &Right\tCtrl+Enter")->setEnabled(!row.isEvent);
  menu.addSeparator();
  ui::addMenuCommand(menu, kMenuCopy, u"&Copy\tCtrl+C");
  ui::addMenuCommand(menu, kMenuSelectAll, u"&Select All\tCtrl+A");
  ui::addMenuCommand(menu, kMenuCopyPreview, u"Copy Pre&view")->setEnabled(!row.preview.empty());
  ui::addMenuCommand(menu, kMenuCopyPath, row.isEvent ? u"Copy Source &URI" : u"Copy Full &Path");
  ui::addMenuCommand(menu, kMenuCopyPathLine, u"Copy Path an&d Line")->setEnabled(row.lineNumber >= 0);
  ui::addMenuCommand(menu, kMenuCopyName, row.isEvent ? u"Copy Log &Name" : u"Copy File &Name");
  const int chosen = menuRunner
                         ? menuRunner(menu, screen)
                         : ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  switch (chosen) {
    case kMenuOpen:
    case kMenuOpenSplit:
      openResult(index, chosen == kMenuOpenSplit);
      break;
    case kMenuCopy:
      copy();
      break;
    case kMenuSelectAll:
      selectAll();
      break;
    case kMenuCopyPreview:
      ui::copyTextToClipboard(row.preview, u"the preview", true, false);
      break;
    case kMenuCopyPath:
      ui::copyTextToClipboard(source.fullPath, row.isEvent ? u"the source URI" : u"the path", true, false);
      break;
    case kMenuCopyPathLine:
      ui::copyTextToClipboard(qv::format(u"{}:{}", source.fullPath, row.lineNumber), u"the path and line",
                              true, false);
      break;
    case kMenuCopyName:
      ui::copyTextToClipboard(source.name, row.isEvent ? u"the log name" : u"the file name", true, false);
      break;
    default:
      break;
  }
}

bool CSearchResultsView::selectAll() {
  if (table_ != nullptr) table_->selectAll();
  return true;
}

}  // namespace qv::app
