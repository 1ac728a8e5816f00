/*
 * Shows one search session at a time as a table, filled from the search service in short slices so
 * that the window stays responsive. showSession chooses the session, and refresh then brings the
 * selector, the rows and the status lines up to date; until OnCreate has built the controls, the
 * choice is merely noted. loadedCount_ is the place reached in the session's results, and it must
 * be reset together with the rows and the cached sources, which forgetRows does. Opening a text
 * result first checks that its file is still the one that was searched.
 */
#include "app/searchresults/CSearchResultsView.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/searchresults/ResultSort.h"
#include "app/searchresults/ResultsTable.h"
#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "documents/index/LineIndexState.h"
#include "documents/session/DocumentSession.h"
#include "search/describe/RequestDescription.h"
#include "search/service/SearchService.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/file/FileIdentity.h"
#include "ui/base/ElidedLabel.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// One width for each column in column order, before scaling; OnCreate passes them through
// theme.scale.
constexpr int kResultColumnWidths[kResultColumnCount] = {170, 64, 160, 440, 300};
// A bit that openResult adds to the open command's flags when the result was activated with Ctrl
// held.
constexpr std::uint32_t kResultOpenInSplit = 4;

// Letter case is ignored, but nothing else is evened out: "C:\Logs\a.log" equals "c:\logs\A.LOG",
// while the same path with forward slashes does not.
bool sameResultPath(std::u16string_view a, std::u16string_view b) {
  return toLowerCopy(a) == toLowerCopy(b);
}

}  // namespace

CSearchResultsView::CSearchResultsView() = default;
CSearchResultsView::~CSearchResultsView() = default;

std::u16string CSearchResultsView::description() const {
  return u"The results of every search - Find in All Open Files, Advanced Search, folder searches, an AI "
         u"assistant's searches - each kept as a search session: open a result, search within it, export, "
         u"pin, "
         u"or save it as Evidence.";
}

// A single search gets no badge; from two on the badge is their number.
std::u16string CSearchResultsView::badge() const {
  const SearchService* searches = service();
  if (searches == nullptr || searches->sessions().size() < 2) return {};
  return qv::format(u"{}", searches->sessions().size());
}

// Null while the hook is not set or there is no workspace. It is asked anew at each use and not
// stored, so callers test it each time.
SearchService* CSearchResultsView::service() const {
  Workspace* workspace = hooks.workspace ? hooks.workspace() : nullptr;
  return workspace != nullptr ? &workspace->searchService() : nullptr;
}

// The controls are built once. A later call returns the same widget and leaves its first parent in
// place.
QWidget* CSearchResultsView::createWindow(QWidget* parent) {
  if (!created_) {
    setParent(parent);
    OnCreate();
  }
  return this;
}

void CSearchResultsView::OnCreate() {
  // Set at the start because applyTheme and showSession, both called further down, do nothing to
  // the controls while it is false.
  created_ = true;
  const ui::Theme& theme = ui::currentTheme();
  selector_ = new QComboBox(this);
  selector_->setObjectName(QStringLiteral("searchSelector"));
  selector_->setMaxVisibleItems(20);
  // Two fifths of the row beside the description, at most 440 and at least 200 pixels.
  selector_->setMinimumWidth(theme.scale(200));
  selector_->setMaximumWidth(theme.scale(440));
  closeButton_ = new QToolButton(this);
  closeButton_->setText(QStringLiteral("✕"));
  closeButton_->setToolTip(QStringLiteral("Close this search"));
  // Both lines are cut with an ellipsis; their tooltips hold the whole text.
  description_ = new ui::ElidedLabel(this);
  status_ = new ui::ElidedLabel(this);
  table_ = new ResultsTable(this);
  model_ = new ResultsModel(this);
  // The model asks this view for sources, line numbers and sequences, so the caches stay in one
  // place and are emptied by one method.
  model_->sourceOf = [this](std::int32_t index) -> const ResultSource& { return sourceOf(index); };
  model_->lookUpLine = [this](ResultRow& row) { lookUpLine(row); };
  model_->sequenceOf = [this](std::uint32_t index) -> const ResultSequence* {
    // An index past the end gives null, which can happen once sequences_ has been cleared.
    return index < sequences_.size() ? &sequences_[index] : nullptr;
  };
  table_->setModel(model_);
  for (int column = 0; column < kResultColumnCount; ++column)
    table_->setColumnWidth(column, theme.scale(kResultColumnWidths[column]));
  // Rows start in the service's order, so no arrow is shown until sortByColumn puts one there.
  table_->horizontalHeader()->setSortIndicatorShown(false);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(theme.scale(8), theme.scale(4), theme.scale(8), 0);
  top->setSpacing(theme.scale(4));
  top->addWidget(selector_, 2);
  top->addWidget(closeButton_);
  top->addSpacing(theme.scale(8));
  top->addWidget(description_, 3);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(theme.scale(2));
  layout->addLayout(top);
  auto* statusRow = new QHBoxLayout;
  statusRow->setContentsMargins(theme.scale(8), 0, theme.scale(8), 0);
  statusRow->addWidget(status_);
  layout->addLayout(statusRow);
  layout->addWidget(table_, 1);

  QObject::connect(selector_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Clearing and refilling the selector also raises this signal, and without the flag each
    // refill would switch sessions. The range test covers the "No searches yet" entry, which has
    // no session behind it.
    if (fillingSelector_ || index < 0 || static_cast<std::size_t>(index) >= selectorSessions_.size()) return;
    showSession(selectorSessions_[static_cast<std::size_t>(index)]);
  });
  QObject::connect(closeButton_, &QToolButton::clicked, this, [this] { runHeaderAction(kActionClose); });
  QObject::connect(table_, &QAbstractItemView::activated, this,
                   [this](const QModelIndex& index) { onActivated(index.row()); });
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(table_, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { OnContextMenu(table_->viewport()->mapToGlobal(at)); });
  QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int column) { sortByColumn(column); });
  // Keys go to the table and mouse events to its viewport, so the filter is installed on both.
  table_->installEventFilter(this);
  table_->viewport()->installEventFilter(this);
  applyTheme();

  // A session asked for before the controls existed is kept. Otherwise the last one in the
  // service's list is taken, which is the top entry of the selector.
  if (SearchService* searches = service(); searches != nullptr && shownSession_ == 0) {
    const std::vector<SessionSummary> sessions = searches->listSessions();
    if (!sessions.empty()) shownSession_ = sessions.back().id;
  }
  showSession(shownSession_);
}

// Also run after each change of status text, because the colour of the status line depends on
// statusIsError_.
void CSearchResultsView::applyTheme() {
  if (!created_) return;
  const ui::Theme& theme = ui::currentTheme();
  if (theme.uiFont) {
    for (QWidget* control : {static_cast<QWidget*>(selector_), static_cast<QWidget*>(description_),
                             static_cast<QWidget*>(status_), static_cast<QWidget*>(table_)})
      control->setFont(*theme.uiFont);
  }
  QPalette statusPalette = status_->palette();
  statusPalette.setColor(QPalette::WindowText, statusIsError_ ? theme.error : theme.textMuted);
  status_->setPalette(statusPalette);
  update();
}

void CSearchResultsView::focus() {
  if (table_ != nullptr) table_->setFocus(Qt::OtherFocusReason);
}

// Source and sequence numbers belong to one session, so their caches must go with the rows; a
// source cached for one session would otherwise name the wrong file in the next. The sort column
// is left alone, so the next session is sorted the same way.
void CSearchResultsView::forgetRows() {
  loadedCount_ = 0;
  sources_.clear();
  sequences_.clear();
  sequenceMode_ = false;
  if (table_ != nullptr) table_->clearSelection();
  if (model_ != nullptr) model_->clear();
}

// Without a service or controls the number is just stored, and OnCreate picks it up. Showing the
// same session again keeps its loaded rows and refreshes them.
void CSearchResultsView::showSession(std::uint64_t session) {
  SearchService* searches = service();
  if (searches == nullptr || !created_) {
    shownSession_ = session;
    return;
  }
  if (session != shownSession_) {
    shownSession_ = session;
    forgetRows();
  }
  // The service never drops the shown session to make room.
  searches->setShownSession(shownSession_);
  // Makes the counter look out of date, so that refresh refills the selector and marks this
  // session even when the list of searches has not changed.
  seenChangeCount_ = 0;
  refresh();
}

void CSearchResultsView::refresh() {
  SearchService* searches = service();
  if (searches == nullptr || !created_) return;
  // The shown session may have been closed elsewhere. The last one in the list takes its place, or
  // 0 when none is left, and the service is told of the new choice.
  if (shownSession_ != 0 && !searches->findSession(shownSession_)) {
    const std::vector<SessionSummary> sessions = searches->listSessions();
    shownSession_ = sessions.empty() ? 0 : sessions.back().id;
    forgetRows();
    searches->setShownSession(shownSession_);
  }
  if (searches->changeCounter() != seenChangeCount_) fillSelector();
  loadRows();
  updateStatusTexts();
}

// Called from refresh, which has already made sure of the service and the controls.
void CSearchResultsView::fillSelector() {
  SearchService* searches = service();
  // Noted before the work starts, so a refresh that comes back through sessionsChanged at the end
  // does not fill the selector again for the same change.
  seenChangeCount_ = searches->changeCounter();
  fillingSelector_ = true;
  selector_->clear();
  selectorSessions_.clear();
  const std::vector<SessionSummary> sessions = searches->listSessions();
  int chosen = 0;
  // Listed from the end of the service's list: for sessions 11, 12 and 13 the selector shows 13,
  // 12, 11, and if 12 is shown, chosen becomes 1. selectorSessions_ is filled in step, so an index
  // in the selector is also an index there.
  for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
    if (it->id == shownSession_) chosen = static_cast<int>(selectorSessions_.size());
    selector_->addItem(ui::toQString(describeSearch(*it)));
    selectorSessions_.push_back(it->id);
  }
  if (sessions.empty()) {
    selector_->addItem(QStringLiteral("No searches yet"));
    selector_->setEnabled(false);
  } else {
    selector_->setCurrentIndex(chosen);
    selector_->setEnabled(true);
  }
  closeButton_->setEnabled(shownSession_ != 0);
  fillingSelector_ = false;
  // Called after the guard is lifted and the entries are complete, so the receiver finds the view
  // in a settled state.
  if (hooks.sessionsChanged) hooks.sessionsChanged();
}

// Each source is asked of the service once and then answered from sources_. One the service does
// not know is cached as an empty source, so it is not asked for at every paint. The reference
// points into sources_: do not hold it across forgetRows or a call with a higher index.
const ResultSource& CSearchResultsView::sourceOf(std::int32_t index) {
  if (index < 0) return unknownSource_;
  const auto at = static_cast<std::size_t>(index);
  if (at >= sources_.size()) sources_.resize(at + 1);
  if (!sources_[at]) {
    SearchService* searches = service();
    const std::optional<SourceRecord> record =
        searches != nullptr ? searches->sourceRecord(shownSession_, index) : std::nullopt;
    sources_[at] = record ? resultSourceOf(*record) : ResultSource{};
  }
  return *sources_[at];
}

// Gives the open document whose content is the one searched, or null. A result found in generation
// 3 of a document gets null once that document is at generation 4, because its offsets may no
// longer fit. Archive members are not looked up by path.
DocumentSession* CSearchResultsView::openDocumentOf(const ResultSource& source) {
  Workspace* workspace = hooks.workspace ? hooks.workspace() : nullptr;
  if (workspace == nullptr) return nullptr;
  DocumentSession* document = nullptr;
  if (source.documentId != 0) {
    document = workspace->findEntryById(source.documentId);
    if (document != nullptr && document->generation() != source.documentGeneration) document = nullptr;
  } else if (!source.member && isIdentityKnown(source.identity)) {
    // A file a folder search read from the disk is often open as well: the same file (by its identity)
    // has the same lines, and its tab's index numbers them.
    document = workspace->sessionByPath(source.fullPath);
    if (document != nullptr && !(document->identity() == source.identity)) document = nullptr;
  }
  return document;
}

void CSearchResultsView::lookUpLine(ResultRow& row) {
  // Stays this way at every return that finds no line, so a row without a matching open document
  // has no number.
  row.lineNumber = kNoLine;
  DocumentSession* document = openDocumentOf(sourceOf(row.source));
  if (document == nullptr) return;
  if (const std::optional<std::uint64_t> line = document->lineNumberAt(row.lineStart)) {
    row.lineNumber = static_cast<std::int64_t>(*line);
    return;
  }
  // The tab's index has not reached the line yet: it is asked again the next time the row is shown.
  const LineIndexState index = document->lineIndexState();
  // Asks again just while the index is wanted and unfinished. Once the head is complete and the
  // tail has been scanned to the end of the data, a line still not found keeps kNoLine, or it
  // would be looked up at each paint without end.
  if (index.headWanted && !(index.headComplete && index.tailScannedTo >= index.dataEnd))
    row.lineNumber = kLineNotLookedUp;
}

// Brings in results from loadedCount_ up to what the session now holds. It serves a running
// search, whose count grows between calls, as well as a finished one, and does nothing when all
// are loaded.
void CSearchResultsView::loadRows() {
  SearchService* searches = service();
  const std::optional<SessionSummary> summary =
      shownSession_ != 0 && searches != nullptr ? searches->summaryText(shownSession_) : std::nullopt;
  if (!summary) {
    forgetRows();
    return;
  }
  if (summary->sequenceSearch) {
    loadSequences(*searches, summary->stored);
    return;
  }
  // Rows left from a sequence search include headers that do not count as results, so loading
  // starts from an empty table.
  if (sequenceMode_) forgetRows();
  fileNameSession_ =
      !summary->request.definition && summary->request.scope == SearchRequest::Scope::folderNames;
  const std::uint64_t kept = summary->stored;
  // A smaller count than already loaded means the rows no longer match the service's list, so all
  // are loaded again from the first.
  if (loadedCount_ > kept) forgetRows();
  // The whole session's rows are made room for once, so that no slice pays for moving every row loaded.
  if (loadedCount_ == 0 && kept > model_->rows().capacity()) model_->rows().reserve(kept);
  const std::uint64_t before = loadedCount_;
  QElapsedTimer slice;
  slice.start();
  std::vector<ResultRow> batch;
  bool pageEmpty = false;
  while (loadedCount_ < kept) {
    SearchService::HitPage page = searches->viewPage(shownSession_, loadedCount_);
    if (page.hits.empty()) {
      pageEmpty = true;
      break;
    }
    batch.reserve(batch.size() + page.hits.size());
    for (const ResultEntry& hit : page.hits)
      batch.push_back(resultRowOf(hit, sourceOf(hit.source), fileNameSession_));
    loadedCount_ += page.hits.size();
    // The time is tested after a page is in, so each slice brings at least one page and loading
    // moves on even when a page takes longer than kLoadSliceMs.
    if (slice.elapsed() >= kLoadSliceMs) break;
  }
  // An empty page before the end stops the loading here. Going on would set the zero timer again
  // and again without progress; the next refresh tries once more.
  const bool more = loadedCount_ < kept && !pageEmpty;
  if (loadedCount_ != before) {
    if (sortColumn_ >= 0) {
      std::vector<ResultRow>& rows = model_->rows();
      // Sorted once the last slice is in, not at every slice.
      if (more) {
        // Until the last slice is in, rows stand in the service's order even with a sort column
        // set.
        model_->append(batch);
      } else {
        // The rows are moved out of the model, joined with the batch and handed back before
        // sortRows runs, because sortRows takes its rows from the model.
        std::vector<ResultRow> all = std::move(rows);
        all.insert(all.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        model_->replace(std::move(all));
        sortRows();
      }
    } else {
      model_->append(batch);
    }
  }
  if (more) scheduleLoad();
}

// At most one timer waits at a time, however often refresh is called meanwhile. A delay of 0 lets
// events already waiting, such as clicks and painting, be handled between slices. With this view
// as the context, the call is dropped if the view is destroyed first.
void CSearchResultsView::scheduleLoad() {
  if (loadPending_) return;
  loadPending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before loadRows, which may need to schedule the next slice; set still, it would stop
    // the loading after this one.
    loadPending_ = false;
    loadRows();
    updateStatusTexts();
  });
}

void CSearchResultsView::updateStatusTexts() {
  SearchService* searches = service();
  const std::optional<SessionSummary> summary =
      shownSession_ != 0 && searches != nullptr ? searches->summaryText(shownSession_) : std::nullopt;
  if (!summary) {
    description_->clear();
    description_->setToolTip({});
    status_->clear();
    status_->setToolTip({});
    // Reset along with the texts, so the error colour of the last session does not stay.
    statusIsError_ = false;
    table_->setEmptyText(ui::toQString(resultEmptyText(nullptr)));
    applyTheme();
    return;
  }
  const QString described = ui::toQString(describeQuery(summary->request, summary->regexDialect));
  description_->setText(described);
  description_->setToolTip(described);
  // The second argument tells whether the search this one was made within is still in the list.
  const StatusLine line =
      resultStatusLine(*summary, summary->parent != 0 && searches->findSession(summary->parent));
  status_->setText(ui::toQString(line.text));
  status_->setToolTip(ui::toQString(line.text));
  statusIsError_ = line.error;
  table_->setEmptyText(ui::toQString(resultEmptyText(&*summary)));
  applyTheme();
}

// The model is without its rows from the move until replace, so nothing in between may read them
// there.
void CSearchResultsView::sortRows() {
  if (sortColumn_ < 0 || model_->rows().empty()) return;
  std::vector<ResultRow> rows = std::move(model_->rows());
  // Line numbers are otherwise looked up when a row is shown, so rows not yet seen have none to
  // sort by. Other columns skip this cost. Rows the tab's index has not reached stay without a
  // number.
  if (sortColumn_ == static_cast<int>(ResultColumn::line))
    for (ResultRow& row : rows)
      if (row.lineNumber == kLineNotLookedUp) lookUpLine(row);
  sortResultRows(
      rows, [this](std::int32_t index) -> const ResultSource& { return sourceOf(index); },
      static_cast<ResultColumn>(sortColumn_), sortAscending_);
  model_->replace(std::move(rows));
}

void CSearchResultsView::sortByColumn(int column) {
  if (column < 0 || column >= kResultColumnCount) return;
  // A sequence's header and members must stay together in step order, so a click on a column just
  // explains this and leaves the sort settings as they were.
  if (sequenceMode_) {
    if (hooks.setStatus)
      hooks.setStatus(
          u"Sequences are listed in time order (their first member's time), their members in step "
          u"order",
          false);
    return;
  }
  // The first click on a column sorts it upwards and the next one turns it round; a click on
  // another column starts upwards again.
  if (column == sortColumn_) {
    sortAscending_ = !sortAscending_;
  } else {
    sortColumn_ = column;
    sortAscending_ = true;
  }
  // The header just draws the arrow; the order itself comes from sortRows.
  QHeaderView* header = table_->horizontalHeader();
  header->setSortIndicatorShown(true);
  header->setSortIndicator(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
  sortRows();
}

void CSearchResultsView::onActivated(int row) {
  const bool split = (QApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
  openResult(row, split);
}

// An empty answer means the result may be opened. For an archive member the archive file is
// judged, and a missing archive is refused; a missing plain file passes and is left to the open
// command.
Checked<void> CSearchResultsView::checkSourceUnchanged(const ResultSource& source) {
  if (source.member && source.documentId == 0) {
    const PathObservation now = fileIdentityOf(source.member->archivePath);
    if (!now.exists || (isIdentityKnown(source.member->identity) && now.identity != source.member->identity))
      return Refusal{std::u16string(fileNamePart(source.member->archivePath)) +
                     u" was replaced or removed since the search"};
    return {};
  }
  // A document still open is judged by its generation and the disk is not asked. If it has been
  // closed, the check goes on to the file's identity.
  if (source.documentId != 0) {
    Workspace* workspace = hooks.workspace ? hooks.workspace() : nullptr;
    const DocumentSession* document =
        workspace != nullptr ? workspace->findEntryById(source.documentId) : nullptr;
    if (document != nullptr && sameResultPath(document->path(), source.fullPath) &&
        document->generation() != source.documentGeneration)
      return Refusal{source.name + u" was rotated, truncated or reloaded since the search"};
    if (document != nullptr) return {};
  }
  if (isIdentityKnown(source.identity)) {
    // A file whose identity cannot be read now is not taken for stale.
    const PathObservation now = fileIdentityOf(source.fullPath);
    if (now.exists && now.identity != source.identity)
      return Refusal{source.name + u" was replaced by another file since the search"};
  }
  return {};
}

// The order of the cases matters: a sequence header has no source to open, and an event is found
// by its record number, so both are dealt with before the check for a stale file.
void CSearchResultsView::openResult(int index, bool split) {
  const ResultRow* row = model_ != nullptr ? model_->rowAt(index) : nullptr;
  if (row == nullptr || !hooks.openCommand) return;
  if (row->isSequenceHeader) {
    toggleSequence(row->sequenceIndex);
    return;
  }
  const ResultSource& source = sourceOf(row->source);
  if (row->isEvent) {
    if (hooks.navigateEvent) hooks.navigateEvent(source.fullPath, row->eventRecordId);
    return;
  }
  if (const Checked<void> unchanged = checkSourceUnchanged(source); !unchanged) {
    if (hooks.setStatus)
      hooks.setStatus(qv::format(u"This result is stale: {} - run the search again.", unchanged.problem()),
                      true);
    return;
  }
  // A match of no length is passed on as 1: an empty match at offset 120 inside an archive member
  // is opened with offset 120 and length 1.
  const std::uint32_t length = row->matchLength == 0 ? 1 : row->matchLength;
  // A member that was searched in an open document has a document number and goes on to the plain
  // open command below.
  if (source.member && source.documentId == 0) {
    if (hooks.openMember) hooks.openMember(*source.member, row->matchOffset, length, source.name);
    return;
  }
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(source.fullPath);
  if (split) open.flags |= kResultOpenInSplit;
  if (row->matchLength != 0 || !row->hasLine) {
    open.offset = row->matchOffset;
    open.length = length;
  }
  hooks.openCommand(open);
}

// Esc is taken just when the view is visible, holds the focus and shows a search that is still
// running. In every other case it returns false, so the key keeps its usual meaning elsewhere.
// isAncestorOf does not count the widget itself, hence the separate comparison.
bool CSearchResultsView::keyFilter(const QKeyEvent& key) {
  if (key.key() != Qt::Key_Escape || !created_ || !isVisible()) return false;
  const QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr || (focused != this && !isAncestorOf(focused))) return false;
  SearchService* searches = service();
  const std::shared_ptr<SearchSession> session =
      searches != nullptr ? searches->findSession(shownSession_) : nullptr;
  if (!session || !session->isRunning()) return false;
  searches->cancelSearch(shownSession_);
  return true;
}

void CSearchResultsView::keyPressEvent(QKeyEvent* event) {
  if (keyFilter(*event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace qv::app
