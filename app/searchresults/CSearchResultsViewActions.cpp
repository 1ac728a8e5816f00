// The commands of the Search Results view on the shown session: the tool panel's header actions, and
// copying the selected results.

#include <QItemSelectionModel>
#include <QMenu>

#include <algorithm>

#include "app/searchresults/CSearchResultsView.h"
#include "app/searchresults/ResultTexts.h"
#include "app/searchresults/ResultsTable.h"
#include "core/base/Format.h"
#include "search/service/SearchService.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/lists/ListSelection.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {
namespace {

// Decides which commands the shown session allows, carries them out, and builds the text of copied
// results. The header's action list is worked out from a fresh session summary on each call, and
// running an action reads the summary again, because the session may have ended or closed between
// the two. The context menu hands its expand, evidence and pin commands to the same runner, so
// they share its checks and its closing refresh. Session 0 means that none is shown. A session
// counts as finished in every state except notRun and running.
bool sessionFinished(SessionState state) {
  return state != SessionState::notRun && state != SessionState::running;
}

// Leaves checked, menuOnly and menuText at their defaults; the pin and the menu-only actions set
// them on the returned value before it goes into the list.
HeaderAction resultsAction(std::int32_t id, char16_t glyph, std::u16string tooltip, bool enabled) {
  HeaderAction made;
  made.id = id;
  made.glyph = glyph;
  made.tooltip = std::move(tooltip);
  made.enabled = enabled;
  return made;
}

}  // namespace

// Caches nothing: enabled states hold only for the moment of the call. An unavailable action is
// mostly kept and disabled; only Cancel and the two sequence actions come and go, so an action is
// known by its id and not by its position.
std::vector<HeaderAction> CSearchResultsView::headerActions() const {
  const SearchService* searches = service();
  // Without a service or a shown session the summary stays empty, and the flags below then turn
  // off whatever needs a session.
  const std::optional<SessionSummary> summary =
      searches != nullptr && shownSession_ != 0 ? searches->summaryText(shownSession_) : std::nullopt;
  // Guards each use of the summary below: the && chains test it first, so an empty optional is
  // never dereferenced.
  const bool shown = summary.has_value();
  const bool running = shown && summary->state == SessionState::running;
  const bool finished = shown && sessionFinished(summary->state);
  // A search for file names has no definition and the folderNames scope; both are tested, so a
  // request with a definition does not count whatever its scope says. Such a session can be
  // neither searched within nor kept as evidence.
  const bool fileNames =
      shown && !summary->request.definition && summary->request.scope == SearchRequest::Scope::folderNames;
  // Chooses between the two save commands: with parent 0 only Save Search can be enabled, with
  // parent 4 only Save Effective Search, and that one also waits until the session has finished.
  const bool refinement = shown && summary->parent != 0;
  std::vector<HeaderAction> actions;
  if (running)
    actions.push_back(resultsAction(kActionCancel, 0xE71A,
                                    u"Cancel this search (Esc) - the results found so far stay", true));
  // Tests for not running instead of finished, so that a session in the notRun state can be
  // started from here too.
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
  // The parent can be closed while its refinement lives on, so a non-zero id is not enough and the
  // service must still hold it. The service pointer needs no test here, because a summary can only
  // have come from it.
  actions.push_back(
      resultsAction(kActionParent, 0xE74A, u"Back to the Parent Search",
                    shown && summary->parent != 0 && searches->findSession(summary->parent) != nullptr));
  // Goes by the rows in the model and not by the session's state, so export is possible while a
  // search still runs. The model is null until the view has been created.
  actions.push_back(
      resultsAction(kActionExport, 0xEDE1, u"Export the results (all or the selected ones)...",
                    model_ != nullptr && model_->rowCount() > 0 && static_cast<bool>(hooks.exportTable)));
  HeaderAction pin =
      resultsAction(kActionPin, 0xE718,
                    u"Pin this search: Varnek never closes it to make room and keeps it across restarts "
                    u"(its references). Save as Evidence keeps the bytes.",
                    shown);
  // Must be set before the push, which stores a copy.
  pin.checked = shown && summary->pinned;
  actions.push_back(pin);
  actions.push_back(resultsAction(kActionSaveAsEvidence, 0xE74E,
                                  u"Save as Evidence - the records of these results with their context, "
                                  u"redacted, kept before the logs rotate (selected results, or all)",
                                  finished && !fileNames && static_cast<bool>(hooks.saveAsEvidence)));
  actions.push_back(resultsAction(kActionClose, 0xE711, u"Close this search", shown));
  // Adds an action that is marked menu-only and has a text of its own. These follow the others, in
  // the order of the calls below.
  const auto menuAction = [&actions](std::int32_t id, char16_t glyph, std::u16string tooltip,
                                     std::u16string menuText, bool enabled) {
    HeaderAction made = resultsAction(id, glyph, std::move(tooltip), enabled);
    made.menuOnly = true;
    made.menuText = std::move(menuText);
    actions.push_back(std::move(made));
  };
  menuAction(kActionSaveSearch, 0xE74E,
             u"Save this search's criteria as a Saved Search (the question - run it again any time)",
             u"Save Search...", shown && !refinement && static_cast<bool>(hooks.saveSearch));
  menuAction(kActionSaveEffectiveSearch, 0xE74E,
             u"Save the combined criteria of this refinement and its parents as one Saved Search",
             u"Save Effective Search...",
             refinement && finished && static_cast<bool>(hooks.saveEffectiveSearch));
  menuAction(kActionSaveResults, 0xE74E, u"Save what this search found (the answer) to a file",
             u"Save Results...", finished && static_cast<bool>(hooks.saveResults));
  menuAction(kActionOpenSavedResults, 0xE838, u"Open saved results", u"Open Saved Results...",
             static_cast<bool>(hooks.openSavedResults));
  // Depends on the service's whole list, so it stays available when no session is shown.
  menuAction(kActionCloseAll, 0xE74D, u"Close all searches", u"Close All Searches",
             searches != nullptr && !searches->sessions().empty());
  if (sequenceMode_) {
    menuAction(kActionExpandAll, 0xE70D, u"Show every sequence's members", u"Expand All Sequences",
               !sequences_.empty());
    menuAction(kActionCollapseAll, 0xE70E, u"Show the sequences only", u"Collapse All Sequences",
               !sequences_.empty());
  }
  return actions;
}

// Does not rely on the enabled states of headerActions(): each case tests its session or hook
// again and does nothing when it is missing. Every known id ends in refresh(), even if nothing was
// done; an unknown id returns before it.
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
        // Running again starts a session with a new id and leaves the shown id as it was, so the
        // view has to switch over. Id 0 means that nothing started, and the message then goes to
        // the status as an error.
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
      // The view still holds the closed id at this point; the refresh() at the end brings it in
      // line with the service.
      if (summary) searches->closeSearch(shownSession_, ClosureReason::closed);
      break;
    case kActionCloseAll:
      searches->closeAllUnpinned();
      break;
    case kActionExport:
      exportRows();
      break;
    case kActionSaveSearch:
      if (summary && hooks.saveSearch) hooks.saveSearch(shownSession_);
      break;
    case kActionSaveEffectiveSearch:
      if (summary && hooks.saveEffectiveSearch) hooks.saveEffectiveSearch(shownSession_);
      break;
    case kActionSaveResults:
      if (summary && hooks.saveResults) hooks.saveResults(shownSession_);
      break;
    case kActionOpenSavedResults:
      if (hooks.openSavedResults) hooks.openSavedResults();
      break;
    case kActionExpandAll:
    case kActionCollapseAll:
      // One comparison serves both ids: it is true for Expand All and false for Collapse All. The
      // flags are all set first and the display is rebuilt once, with no sequence singled out for
      // the focus.
      for (ResultSequence& sequence : sequences_) sequence.expanded = id == kActionExpandAll;
      rebuildDisplay(std::nullopt);
      break;
    case kActionSaveAsEvidence:
      // The evidence store does not exist in this window, so the hook is never set.
      if (summary && hooks.saveAsEvidence) hooks.saveAsEvidence(shownSession_, {});
      break;
    case kActionPin:
      if (summary) {
        // The summary was taken before this call and still holds the old pin state. That is why
        // the new state is its negation, and why a summary that says pinned leads to the
        // "unpinned" message below.
        const auto pinning =
            searches->setPinned(shownSession_, !summary->pinned, SearchRequest::Requester::user);
        if (pinning) {
          if (hooks.setStatus)
            hooks.setStatus(summary->pinned
                                ? qv::format(u"Search #{} unpinned.", shownSession_)
                                : qv::format(u"Search #{} pinned: never closed to make room, kept "
                                             u"across restarts. Save as Evidence keeps its records if "
                                             u"the logs may rotate.",
                                             shownSession_),
                            false);
        } else if (hooks.setStatus) {
          hooks.setStatus(pinning.problem(), true);
        }
      }
      break;
    default:
      return;
  }
  refresh();
}

std::vector<int> CSearchResultsView::selectedRows() const {
  return ui::selectedListRows(table_);
}

// Returns true with nothing selected as well, and then leaves the clipboard untouched.
bool CSearchResultsView::copy() {
  const std::vector<int> selected = selectedRows();
  if (selected.empty()) return true;
  // The spelled-out return type matters: without it the lambda would return a copy of the source
  // on each call.
  const auto sourceFor = [this](std::int32_t index) -> const ResultSource& { return sourceOf(index); };
  std::vector<std::u16string> texts;
  // One flag per sequence, set when its header is copied. This relies on the selection being in
  // list order with a header ahead of its members: a header selected with its three members gives
  // one text, while the three members without the header give three lines.
  std::vector<bool> copiedSequence(sequences_.size(), false);
  for (const int index : selected) {
    const ResultRow* row = model_->rowAt(index);
    if (row == nullptr) continue;
    if (row->isSequenceHeader || row->isSequenceMember) {
      // A sequence is copied whole, once, from its header.
      if (row->sequenceIndex >= sequences_.size()) continue;
      // The bounds test above must come first, since the same index is used for the flags and for
      // sequences_.
      if (row->isSequenceMember && copiedSequence[row->sequenceIndex]) continue;
      if (row->isSequenceHeader) {
        copiedSequence[row->sequenceIndex] = true;
        texts.push_back(sequenceCopyText(sequences_[row->sequenceIndex], sourceFor));
        continue;
      }
    }
    texts.push_back(resultCopyLine(*row, sourceOf(row->source)));
  }
  std::u16string text;
  // The line break goes between the texts, so the copied text does not end with one.
  for (const std::u16string& part : texts) {
    if (!text.empty()) text += u"\r\n";
    text += part;
  }
  // Counts texts and not selected rows: a header and its three members, copied whole, are "the
  // result" and not "4 results".
  const std::u16string label =
      texts.size() == 1 ? std::u16string(u"the result") : qv::format(u"{} results", texts.size());
  ui::copyTextToClipboard(text, label, false, false);
  return true;
}

void CSearchResultsView::OnContextMenu(QPoint screen) {
  if (table_ == nullptr || table_->selectionModel() == nullptr) return;
  // The current row can lie outside the selection, and the menu should act on what is highlighted.
  // It then falls back to the first selected row; with none the index is -1, no row is found and
  // no menu appears.
  int index = table_->currentIndex().row();
  if (index < 0 || !table_->selectionModel()->isRowSelected(index, QModelIndex())) {
    const std::vector<int> selected = selectedRows();
    index = selected.empty() ? -1 : selected.front();
  }
  const ResultRow* found = model_->rowAt(index);
  if (found == nullptr) return;
  // A copy, because the menu runs its own event loop, in which pending pages can load and change
  // the model. The pointer into the model may not outlive that.
  const ResultRow row = *found;
  QMenu menu(this);
  if (row.isSequenceHeader) {
    const bool expanded = row.sequenceIndex < sequences_.size() && sequences_[row.sequenceIndex].expanded;
    menu.setDefaultAction(
        ui::addMenuCommand(menu, kMenuToggleSequence, expanded ? u"&Collapse\tEnter" : u"&Expand\tEnter"));
    ui::addMenuCommand(menu, kMenuExpandAll, u"Expand &All");
    ui::addMenuCommand(menu, kMenuCollapseAll, u"C&ollapse All");
    menu.addSeparator();
    ui::addMenuCommand(menu, kMenuCopy, u"&Copy Sequence\tCtrl+C");
    ui::addMenuCommand(menu, kMenuSelectAll, u"&Select All\tCtrl+A");
    ui::addMenuCommand(menu, kMenuExport, u"E&xport...")->setEnabled(static_cast<bool>(hooks.exportTable));
  } else {
    const ResultSource& source = sourceOf(row.source);
    // The same conditions as the guard of copyFromSource(), so Copy Line is enabled just when that
    // method would go on.
    const bool lineResult = row.hasLine && !row.isEvent && static_cast<bool>(hooks.copyFromFile);
    SearchService* searches = service();
    const std::optional<SessionSummary> summary =
        searches != nullptr && shownSession_ != 0 ? searches->summaryText(shownSession_) : std::nullopt;
    // Matches the condition of the header's evidence action, which carries out these commands.
    const bool evidence =
        summary && sessionFinished(summary->state) &&
        !(!summary->request.definition && summary->request.scope == SearchRequest::Scope::folderNames) &&
        static_cast<bool>(hooks.saveAsEvidence);
    // An event is tested first, as it opens at its record whatever its match length. A result with
    // match length 0, such as a file name, has no place to jump to and is just opened.
    QAction* open = ui::addMenuCommand(menu, kMenuOpen,
                                       row.isEvent            ? u"&Open at Event\tEnter"
                                       : row.matchLength != 0 ? u"&Open at Match\tEnter"
                                                              : u"&Open\tEnter");
    menu.setDefaultAction(open);
    ui::addMenuCommand(menu, kMenuOpenSplit, u"Open in Split &Right\tCtrl+Enter")->setEnabled(!row.isEvent);
    ui::addMenuCommand(menu, kMenuRevealInExplorer, u"Reveal in &Explorer")
        ->setEnabled(!row.isEvent && static_cast<bool>(hooks.revealInExplorer));
    ui::addMenuCommand(menu, kMenuOpenContainingFolder, u"Open Containing &Folder")
        ->setEnabled(!row.isEvent && static_cast<bool>(hooks.openContainingFolder));
    menu.addSeparator();
    ui::addMenuCommand(menu, kMenuCopy, u"&Copy\tCtrl+C");
    ui::addMenuCommand(menu, kMenuSelectAll, u"&Select All\tCtrl+A");
    // The match comes either from the source, which needs a line result with a length, or from the
    // text the row already holds. A row with length 0 and no matched text has neither.
    ui::addMenuCommand(menu, kMenuCopyMatch, u"Copy Ma&tch")
        ->setEnabled((lineResult && row.matchLength != 0) || !row.matchedText.empty());
    ui::addMenuCommand(menu, kMenuCopyLine, u"Copy &Line")->setEnabled(lineResult);
    ui::addMenuCommand(menu, kMenuCopyPreview, u"Copy Pre&view")->setEnabled(!row.preview.empty());
    ui::addMenuCommand(menu, kMenuCopyPath, row.isEvent ? u"Copy Source &URI" : u"Copy Full &Path");
    ui::addMenuCommand(menu, kMenuCopyPathLine, u"Copy Path an&d Line")->setEnabled(row.lineNumber >= 0);
    ui::addMenuCommand(menu, kMenuCopyName, row.isEvent ? u"Copy Log &Name" : u"Copy File &Name");
    ui::addMenuCommand(menu, kMenuExport, u"E&xport...")->setEnabled(static_cast<bool>(hooks.exportTable));
    menu.addSeparator();
    ui::addMenuCommand(menu, kMenuSaveSelectedAsEvidence, u"Save Selected as E&vidence...")
        ->setEnabled(evidence && !sequenceMode_);
    ui::addMenuCommand(menu, kMenuSaveAllAsEvidence, u"Save All as Evi&dence...")->setEnabled(evidence);
    // The check mark only displays the state. Choosing the command makes runHeaderAction() negate
    // the pin state it reads at that time.
    QAction* pin = ui::addMenuCommand(menu, kMenuPin, u"P&in Search");
    pin->setCheckable(true);
    pin->setChecked(summary && summary->pinned);
    pin->setEnabled(summary.has_value());
    (void)source;
  }
  // Menu and header ids are separate number ranges that overlap: 16 is Collapse All here but the
  // evidence action in the header. A chosen id must therefore be mapped by the cases below and
  // never passed on directly. 0, for nothing chosen, ends in the default case.
  const int chosen = menuRunner
                         ? menuRunner(menu, screen)
                         : ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  // A header row gets an empty source, as its menu offers no command that reads one. For other
  // rows the source is copied, so its path and name stay valid while the command runs.
  const ResultSource source = row.isSequenceHeader ? ResultSource{} : sourceOf(row.source);
  switch (chosen) {
    case kMenuOpen:
    case kMenuOpenSplit:
      openResult(index, chosen == kMenuOpenSplit);
      break;
    case kMenuRevealInExplorer:
    case kMenuOpenContainingFolder: {
      // An entry of an archive is shown as its archive file.
      const std::u16string path = source.member ? source.member->archivePath : source.fullPath;
      const auto& hook =
          chosen == kMenuRevealInExplorer ? hooks.revealInExplorer : hooks.openContainingFolder;
      // Tested again although the menu item was disabled for events, because menuRunner can return
      // any id.
      if (!row.isEvent && hook && !path.empty()) hook(path);
      break;
    }
    case kMenuToggleSequence:
      toggleSequence(row.sequenceIndex);
      break;
    case kMenuExpandAll:
      runHeaderAction(kActionExpandAll);
      break;
    case kMenuCollapseAll:
      runHeaderAction(kActionCollapseAll);
      break;
    case kMenuCopy:
      copy();
      break;
    case kMenuSelectAll:
      selectAll();
      break;
    case kMenuCopyMatch:
      // Text held in the row is preferred, as it needs no read; otherwise the match is fetched
      // from the source.
      if (!row.matchedText.empty()) {
        ui::copyTextToClipboard(row.matchedText, u"the match", true, false);
      } else {
        copyFromSource(row, false);
      }
      break;
    case kMenuCopyLine:
      copyFromSource(row, true);
      break;
    case kMenuCopyPreview:
      ui::copyTextToClipboard(row.preview, u"the preview", true, false);
      break;
    case kMenuCopyPath:
      ui::copyTextToClipboard(source.fullPath, row.isEvent ? u"the source URI" : u"the path", true, false);
      break;
    case kMenuCopyPathLine:
      // Path /logs/a.log with line number 42 gives "/logs/a.log:42"; the number is written as the
      // row holds it.
      ui::copyTextToClipboard(qv::format(u"{}:{}", source.fullPath, row.lineNumber), u"the path and line",
                              true, false);
      break;
    case kMenuCopyName:
      ui::copyTextToClipboard(source.name, row.isEvent ? u"the log name" : u"the file name", true, false);
      break;
    case kMenuExport:
      exportRows();
      break;
    case kMenuSaveSelectedAsEvidence:
    case kMenuSaveAllAsEvidence:
      runHeaderAction(kActionSaveAsEvidence);
      break;
    case kMenuPin:
      runHeaderAction(kActionPin);
      break;
    default:
      break;
  }
}

// Only starts the copy: the hook reads the source and fills the clipboard, so nothing is reported
// back here. Events and rows without a line are ignored.
void CSearchResultsView::copyFromSource(const ResultRow& row, bool wholeLine) {
  if (!hooks.copyFromFile || !row.hasLine || row.isEvent) return;
  const ResultSource& source = sourceOf(row.source);
  // Document id 0 means that no tab holds the source. An archive entry with id 0 is read from its
  // archive; with id 7 the call goes to copyFromFile below, which is given the open document's id
  // and generation.
  if (source.member && source.documentId == 0 && hooks.copyFromMember) {
    hooks.copyFromMember(*source.member, row.matchOffset, row.matchLength, wholeLine);
    return;
  }
  hooks.copyFromFile(source.documentId, source.documentGeneration, source.fullPath, source.identity,
                     row.matchOffset, row.matchLength, wholeLine);
}

// Returns true even before the table exists, as copy() does with an empty selection.
bool CSearchResultsView::selectAll() {
  if (table_ != nullptr) table_->selectAll();
  return true;
}

}  // namespace qv::app
