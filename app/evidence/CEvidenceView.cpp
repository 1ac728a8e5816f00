/*
 * Shows captures, failed captures and packages as one filtered list with a details box, and turns
 * buttons, keys and menu choices into callbacks. Data flows one way: reload fills rows_ from the
 * list callbacks, applyFilter rebuilds the tree items from it, and updateDetails and the header
 * actions then follow the selection. Every tree item carries its index into rows_, so the two must
 * be rebuilt together, and a pointer from selectedRow lasts only until the next reload. The
 * widgets exist only after createWindow, which is why most methods first test list_ or details_.
 */
#include "app/evidence/CEvidenceView.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/lists/JoinedText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/LocalTime.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/lists/ColumnFit.h"
#include "ui/lists/EmptyTextTree.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

// Widths and titles run in parallel by column index. Moving a column also means changing
// kRightAligned, kStatusColumn, kNoteColumn and the fixed cell numbers in cellTexts.
constexpr int kEvidenceColumnWidths[CEvidenceView::kColumnCount] = {130, 180, 150, 210, 190,
                                                                    70,  48,  66,  66,  150};
constexpr const char16_t* kEvidenceColumnTitles[CEvidenceView::kColumnCount] = {
    u"Created",  u"Note", u"Sources", u"Completeness and scope", u"Time range", u"Size", u"Hits",
    u"Redacted", u"By",   u"Status"};
constexpr int kRightAligned[] = {5, 6, 7};
constexpr int kStatusColumn = 9;
constexpr int kNoteColumn = 1;
// The item data role, kept on column 0, that holds the row's index into rows_.
constexpr int kRowRole = Qt::UserRole + 1;
constexpr int kFilterBarHeight = 28;

// These two texts fill the details box when nothing is selected: this one while there are no rows
// at all, the next while there are some. The two after them are the list's own empty texts.
constexpr char16_t kNoEvidenceDetails[] =
    u"No evidence saved yet. In Search Results, Save as Evidence keeps the records of the results with "
    u"their context - redacted, verifiable, and kept after the logs rotate.";
constexpr char16_t kSelectPackageDetails[] =
    u"Select a package to see what it holds; Enter opens its records.";
constexpr char16_t kNoPackagesList[] =
    u"No evidence packages yet. Evidence keeps search results, records or a whole file with their SHA-256 "
    u"before the logs rotate - Search Results > Save as Evidence, or right-click a file tab > Save Whole "
    u"File as Evidence.";
constexpr char16_t kNoPackageMatches[] = u"No package matches the filter.";

std::u16string joinedSources(const EvidenceEntry& package) {
  std::u16string text;
  for (const std::u16string& name : package.sources) text += (text.empty() ? u"" : u", ") + name;
  return text;
}

// A bound of zero or less means the time is unknown, and one unknown bound turns the whole range
// into a dash.
std::u16string timeRangeText(const EvidenceEntry& package) {
  if (package.from <= 0 || package.to <= 0) return u"-";
  return formatLocalTime(package.from, true, true) + u" - " + formatLocalTime(package.to, false, true);
}

// Anything but the two known values, an empty text included, reads as the user.
std::u16string byText(std::u16string_view by) {
  if (by == u"aiClient") return u"AI client";
  if (by == u"varnek") return u"Varnek";
  return u"You";
}

// Tabs and line breaks inside a cell would break the copied line into more cells or lines.
std::u16string flatCell(std::u16string text) {
  std::replace_if(
      text.begin(), text.end(), [](char16_t c) { return c == u'\t' || c == u'\r' || c == u'\n'; }, u' ');
  return text;
}

// Every line feed gets its carriage return, so the box shows the text's own lines.
std::u16string withCarriageReturns(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A line feed that already follows a carriage return is left alone, so mixed text comes out
    // even: "a\nb\r\nc" becomes "a\r\nb\r\nc". The i == 0 test keeps text[i - 1] from reading
    // before the start.
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out += u'\r';
    out += text[i];
  }
  return out;
}

// A menu text makes the action menuOnly; without one, menuOnly stays false and only the glyph and
// tooltip describe it.
HeaderAction headerAction(std::int32_t id, char16_t glyph, std::u16string tooltip, bool enabled,
                          std::u16string menuText = {}) {
  HeaderAction made;
  made.id = id;
  made.glyph = glyph;
  made.tooltip = std::move(tooltip);
  made.enabled = enabled;
  made.menuOnly = !menuText.empty();
  made.menuText = std::move(menuText);
  return made;
}

}  // namespace

// A capture and a package with the same id have equal keys, so a selected capture stays selected
// when a reload brings its package in its place.
const std::u16string& EvidenceRow::key() const {
  if (isCapture) return capture.packageId;
  if (isFailure) return failure.id;
  return package.id;
}

CEvidenceView::CEvidenceView() = default;
CEvidenceView::~CEvidenceView() = default;

std::u16string CEvidenceView::description() const {
  return u"Evidence packages you or an AI assistant saved - search results, records or a whole file kept "
         u"with their SHA-256, so they survive rotation and can be verified and shared - and the captures "
         u"running now. What an alert kept when it fired is its incident (Incidents).";
}

// Failures and deletion requests take precedence over running captures: one failure, one requested
// deletion and three captures give "2!", while three captures alone give "3". With neither, the
// badge is empty.
std::u16string CEvidenceView::badge() const {
  std::size_t attention = 0;
  std::size_t captures = 0;
  for (const EvidenceRow& row : rows_) {
    if (row.isFailure || (row.isPackage() && !row.package.delReq.empty())) ++attention;
    if (row.isCapture) ++captures;
  }
  if (attention != 0) return format(u"{}!", attention);
  return captures != 0 ? format(u"{}", captures) : std::u16string();
}

// The vector has kColumnCount cells for every kind of row, since applyFilter reads each column
// without a check. Cells that a capture or failure does not set stay empty.
std::vector<std::u16string> CEvidenceView::cellTexts(const EvidenceRow& row) {
  std::vector<std::u16string> cells(kColumnCount);
  if (row.isCapture) {
    cells[0] = row.capture.packageId;
    cells[1] = row.capture.phase;
    // Progress is a fraction: 0.42 reads "Capturing - 42 %".
    cells[kStatusColumn] = format(u"Capturing - {:.0f} %", row.capture.progress * 100);
    return cells;
  }
  if (row.isFailure) {
    cells[0] = formatLocalTime(row.failure.ended, true, false);
    cells[1] = row.failure.reason;
    cells[6] = formatThousands(row.failure.hits);
    cells[8] = byText(row.failure.by);
    cells[kStatusColumn] =
        row.failure.state == u"cancelled" ? u"Cancelled - not saved" : u"Failed - not saved";
    return cells;
  }
  const EvidenceEntry& p = row.package;
  cells[0] = formatLocalTime(p.created, true, false);
  // A package without a note shows its id, so the cell still tells it from others.
  cells[1] = p.note.empty() ? p.id : p.note;
  cells[2] = joinedSources(p);
  // The entry may name fewer sources than it counts: with three names and nSources 5 the cell ends
  // in ", +2 more". The comparison also keeps the subtraction from going below zero.
  if (p.nSources > p.sources.size())
    cells[2] += u", +" + formatThousands(p.nSources - p.sources.size()) + u" more";
  // An empty state gives a dash and drops the scope numbers. Otherwise any value but "complete"
  // reads as partial: a scope of 12 with 3 matched and 1 failed gives "Partial - 12 in scope, 3
  // with matches, 1 not read".
  if (p.complete.empty()) {
    cells[3] = u"-";
  } else {
    cells[3] = p.complete == u"complete" ? u"Complete" : u"Partial";
    if (p.scope != 0)
      cells[3] += u" - " + formatThousands(p.scope) + u" in scope, " + formatThousands(p.scopeMatched) +
                  u" with matches";
    if (p.scopeFailed != 0) cells[3] += u", " + formatThousands(p.scopeFailed) + u" not read";
  }
  cells[4] = timeRangeText(p);
  cells[5] = formatByteSize(p.bytes);
  cells[6] = formatThousands(p.hits);
  cells[7] = p.redacted ? formatThousands(p.replacements) : u"no";
  cells[8] = byText(p.by);
  // The first condition that holds wins, so a package with a missing archive shows that even when
  // its deletion was also asked for. colourRow marks those first two states in the error colour.
  cells[kStatusColumn] = p.archiveMissing    ? u"Archive missing"
                         : !p.delReq.empty() ? u"AI asks to delete - decide"
                         : p.shareable       ? u"Shareable copy"
                                             : u"Saved";
  return cells;
}

// Unlike the list's cells, bytes and hits are written as plain digits, and the note stays empty
// when there is none instead of giving way to the id. Texts pass through flatCell so that the line
// keeps its eight cells whatever a note or source name contains.
std::u16string CEvidenceView::copyLine(const EvidenceEntry& package) {
  const std::u16string cells[] = {flatCell(package.id),
                                  flatCell(formatLocalTime(package.created, true, true)),
                                  flatCell(package.note),
                                  flatCell(joinedSources(package)),
                                  flatCell(timeRangeText(package)),
                                  format(u"{}", package.bytes),
                                  format(u"{}", package.hits),
                                  flatCell(package.sha256)};
  return joinTabSeparated({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6], cells[7]});
}

// A second call changes nothing and returns the same widget. The callbacks are best set before the
// first call, because the reload at its end does nothing without listPackages and the list then
// stays empty until a later reload.
QWidget* CEvidenceView::createWindow(QWidget* parent) {
  if (list_ != nullptr) return this;
  setParent(parent);
  hide();
  setObjectName(QStringLiteral("Varnek.Evidence"));
  const ui::Theme& theme = ui::currentTheme();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setFixedHeight(theme.scale(kFilterBarHeight));
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(theme.scale(8), theme.scale(4), theme.scale(8), theme.scale(4));
  filter_ = new QLineEdit(bar);
  filter_->setObjectName(QStringLiteral("evidenceFilter"));
  filter_->setPlaceholderText(QStringLiteral("Filter by note, source or package..."));
  filter_->setMaxLength(255);
  filter_->setFixedWidth(theme.scale(260));
  barLayout->addWidget(filter_);
  barLayout->addStretch(1);
  layout->addWidget(bar);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  list_ = new ui::EmptyTextTree(splitter);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setColumnCount(kColumnCount);
  QStringList titles;
  for (const char16_t* title : kEvidenceColumnTitles) titles << ui::toQString(title);
  list_->setHeaderLabels(titles);
  for (int column = 0; column < kColumnCount; ++column)
    list_->header()->resizeSection(column, theme.scale(kEvidenceColumnWidths[column]));
  for (int column : kRightAligned)
    list_->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  // Both objects are watched because context menu events can reach the viewport or the tree
  // itself, while key presses go to the tree, which has the focus.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  details_ = new QPlainTextEdit(splitter);
  details_->setReadOnly(true);
  details_->setLineWrapMode(QPlainTextEdit::NoWrap);
  splitter->addWidget(list_);
  splitter->addWidget(details_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter, 1);
  // The selected key is copied before applyFilter clears the items, so the row stays selected as
  // long as it passes the new filter. If it does not, the selection is gone and clearing the
  // filter later does not bring it back.
  QObject::connect(filter_, &QLineEdit::textChanged, this, [this] {
    const EvidenceRow* row = selectedRow();
    applyFilter(row != nullptr ? row->key() : std::u16string());
  });
  // Covers selection changes by the user and by selectRow. applyFilter blocks the list's signals
  // and makes the same two calls itself.
  QObject::connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    updateDetails();
    notifyActionsChanged();
  });
  // Enter and a double click take the same path as the Open button.
  QObject::connect(list_, &QTreeWidget::itemActivated, this, [this] { runHeaderAction(kEvidenceOpen); });
  ui::currentTheme().registerThemedWindow(this);
  applyTheme();
  reload();
  return this;
}

// The package actions are listed for every selection and merely disabled where they do not apply;
// Keep, Cancel and Dismiss appear only for the rows they belong to. Actions that need the archive
// depend on present, whereas Verify, Link, the original file and Delete stay enabled when it is
// missing.
std::vector<HeaderAction> CEvidenceView::headerActions() const {
  const EvidenceRow* row = selectedRow();
  const bool package = row != nullptr && row->isPackage();
  const bool present = package && !row->package.archiveMissing;
  const bool requested = package && !row->package.delReq.empty();
  std::vector<HeaderAction> actions = {
      headerAction(kEvidenceOpen, 0xE8A7, u"Open the evidence's records as log tabs (Enter)", present),
      headerAction(kEvidenceVerify, 0xE73E, u"Verify: the archive's hash, every file's hash, the manifest",
                   package),
      headerAction(kEvidenceReveal, 0xE838, u"Reveal the package in the file manager", present),
      headerAction(kEvidenceShareable, 0xEDE1,
                   u"Create a shareable copy (no local paths or node identity) in a folder...", present),
      headerAction(kEvidenceLink, 0xE718, u"Link to an incident...", package, u"Link to Incident..."),
      headerAction(kEvidenceSourceLog, 0xE8A5, u"Open the original file (while it still holds the evidence)",
                   package, u"Open the Original File"),
      headerAction(kEvidenceDelete, 0xE74D,
                   requested ? u"Delete the package - an AI client asked for it" : u"Delete the package...",
                   package, requested ? u"Delete (Confirm the Request)..." : u"Delete..."),
  };
  if (requested)
    actions.push_back(headerAction(kEvidenceKeep, 0xE73E,
                                   u"Keep the package: reject the AI client's deletion request", true,
                                   u"Keep (Reject the Request)"));
  if (row != nullptr && row->isCapture)
    actions.push_back(
        headerAction(kEvidenceCancelCapture, 0xE71A, u"Cancel the capture - nothing is saved", true));
  if (row != nullptr && row->isFailure)
    actions.push_back(headerAction(kEvidenceDismiss, 0xE74D,
                                   u"Dismiss this failed capture (nothing was saved; save again to retry)",
                                   true));
  return actions;
}

// Buttons, menu choices, Enter and the Delete key all end here. The keys do not pass through the
// enabled flags of headerActions, so the kind of row is tested again before a callback runs.
void CEvidenceView::runHeaderAction(std::int32_t id) {
  // A copy: what the action does (a dialog, a status) may reload the rows under it.
  const EvidenceRow* selected = selectedRow();
  if (selected == nullptr) return;
  const EvidenceRow row = *selected;
  // Does nothing for a capture, a failure or an unset callback, which is what makes the Delete key
  // harmless on a row that is no package.
  const auto onPackage = [&](const std::function<void(const std::u16string&)>& callback) {
    if (row.isPackage() && callback) callback(row.package.id);
  };
  switch (id) {
    case kEvidenceOpen:
      return onPackage(openPackage);
    case kEvidenceReveal:
      return onPackage(revealPackage);
    case kEvidenceVerify:
      return onPackage(verifyPackage);
    case kEvidenceShareable:
      return onPackage(makeShareable);
    case kEvidenceLink:
      return onPackage(linkPackage);
    case kEvidenceSourceLog:
      return onPackage(openSourceLog);
    case kEvidenceDelete:
      return onPackage(deletePackage);
    case kEvidenceKeep:
      return onPackage(keepPackage);
    case kEvidenceCancelCapture:
      // A capture is cancelled by its job id, not by the package id that serves as its key.
      if (row.isCapture && cancelCapture) cancelCapture(row.capture.jobId);
      return;
    case kEvidenceDismiss:
      if (row.isFailure && dismissFailure) dismissFailure(row.failure.id);
      return;
    default:
      return;
  }
}

// Item colours are stored in the items, so a theme change has to set them again row by row. The
// columns are fitted after the fonts, because the text widths depend on them.
void CEvidenceView::applyTheme() {
  const ui::Theme& theme = ui::currentTheme();
  if (list_ == nullptr) return;
  if (theme.uiFont) {
    list_->setFont(*theme.uiFont);
    filter_->setFont(*theme.uiFont);
  }
  if (theme.monoFont) details_->setFont(*theme.monoFont);
  fitColumns();
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    const auto index = static_cast<std::size_t>(item->data(0, kRowRole).toULongLong());
    // Guards against an item whose index no longer fits rows_.
    if (index < rows_.size()) colourRow(*item, rows_[index]);
  }
  update();
}

void CEvidenceView::focus() {
  if (list_ != nullptr) list_->setFocus(Qt::OtherFocusReason);
}

// markStale only sets a flag; the reading waits until the tab becomes active. As stale_ starts out
// true, the first activation reloads even if nothing was marked.
void CEvidenceView::setActive(bool active) {
  active_ = active;
  if (active && stale_) reload();
}

// The details box copies its own selection while it has the focus. Otherwise the selected
// package's line is copied; captures and failures have none. The answer is true even when nothing
// was copied.
bool CEvidenceView::copy() {
  if (details_ != nullptr && details_->hasFocus()) {
    details_->copy();
    return true;
  }
  const EvidenceRow* row = selectedRow();
  if (row != nullptr && row->isPackage())
    ui::copyTextToClipboard(copyLine(row->package), u"the evidence package", false, false);
  return true;
}

// The list allows a single selection, so only the focused details box has anything to select.
bool CEvidenceView::selectAll() {
  if (details_ != nullptr && details_->hasFocus()) details_->selectAll();
  return true;
}

void CEvidenceView::reload() {
  // Returning before stale_ is cleared keeps the request pending: a view without its window or its
  // package callback still reloads on a later activation.
  if (list_ == nullptr || !listPackages) return;
  stale_ = false;
  const EvidenceRow* selected = selectedRow();
  // A copy of the key, since rows_.clear() destroys the row that selected points to.
  const std::u16string keep = selected != nullptr ? selected->key() : shownPackageId_;
  rows_.clear();
  // The order of the three loops is the order on screen: running captures, then failures, then
  // packages. The first two callbacks may be unset and then add no rows.
  if (listCaptures)
    for (EvidenceJobStatus& status : listCaptures()) {
      EvidenceRow row;
      row.isCapture = true;
      row.capture = std::move(status);
      rows_.push_back(std::move(row));
    }
  if (listFailures)
    for (EvidenceFailureRecord& failure : listFailures()) {
      EvidenceRow row;
      row.isFailure = true;
      row.failure = std::move(failure);
      rows_.push_back(std::move(row));
    }
  for (EvidenceEntry& entry : listPackages()) {
    EvidenceRow row;
    row.package = std::move(entry);
    rows_.push_back(std::move(row));
  }
  applyFilter(keep);
}

void CEvidenceView::refresh() {
  reload();
  if (list_ != nullptr && !list_->selectedItems().isEmpty())
    list_->scrollToItem(list_->selectedItems().front());
}

// Rebuilds the tree from rows_ without reading the store again, then selects the row whose key is
// selectKey. An empty key, or one whose row the filter hides, leaves nothing selected.
void CEvidenceView::applyFilter(const std::u16string& selectKey) {
  if (list_ == nullptr) return;
  // Both sides are lowered, so the search ignores case.
  const std::u16string needle = toLowerCopy(ui::fromQString(filter_->text()));
  const auto contains = [&](std::u16string_view field) {
    return toLowerCopy(field).find(needle) != std::u16string::npos;
  };
  visible_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const EvidenceRow& row = rows_[i];
    // An empty filter passes every row, and a running capture passes any filter. Failures are
    // matched on reason and id; packages on note, named sources and id, so sources that are only
    // counted as "more" are not found.
    bool passes = needle.empty() || row.isCapture;
    if (!passes && row.isFailure) passes = contains(row.failure.reason) || contains(row.failure.id);
    if (!passes && row.isPackage())
      passes = contains(row.package.note) || contains(joinedSources(row.package)) || contains(row.package.id);
    if (passes) visible_.push_back(i);
  }
  {
    // Clearing and selecting would otherwise emit selection changes while the tree is half built,
    // each fetching details and renewing the actions. The block ends before the calls below, which
    // do this once for the finished list.
    const QSignalBlocker block(list_);
    list_->clear();
    QTreeWidgetItem* chosen = nullptr;
    for (std::size_t index : visible_) {
      const EvidenceRow& row = rows_[index];
      auto* item = new QTreeWidgetItem(list_);
      const std::vector<std::u16string> texts = cellTexts(row);
      for (int column = 0; column < kColumnCount; ++column)
        item->setText(column, ui::toQString(texts[static_cast<std::size_t>(column)]));
      for (int column : kRightAligned) item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
      // The index into rows_, not the position in the tree: if the filter keeps rows 1 and 3, the
      // items at 0 and 1 carry 1 and 3.
      item->setData(0, kRowRole, QVariant::fromValue<qulonglong>(index));
      colourRow(*item, row);
      // If two rows had the same key, the first one listed would be chosen.
      if (chosen == nullptr && !selectKey.empty() && row.key() == selectKey) chosen = item;
    }
    if (chosen != nullptr) {
      chosen->setSelected(true);
      // NoUpdate moves the current item, from which the arrow keys continue, without touching the
      // selection just made.
      list_->setCurrentItem(chosen, 0, QItemSelectionModel::NoUpdate);
    }
  }
  // The choice goes by rows_, not visible_: rows that exist but are all filtered out must not be
  // reported as a store without packages.
  list_->setEmptyText(ui::toQString(rows_.empty() ? kNoPackagesList : kNoPackageMatches));
  fitColumns();
  updateDetails();
  notifyActionsChanged();
}

void CEvidenceView::fitColumns() {
  // The Linux fonts are wider than the widths were drawn for: a cut column takes what others spare.
  ui::fitColumnsWithin(*list_, *list_->header(), kEvidenceColumnWidths);
}

// updateDetails skips a package whose entry is unchanged, and a new details text need not change
// the entry. Dropping the flag forces the fetch.
void CEvidenceView::detailsChanged() {
  shownPackageValid_ = false;
  updateDetails();
}

// Searches the items in the tree, so a row hidden by the filter is not found; showRow deals with
// that case. The list's signals are not blocked here, so the details and actions follow through
// itemSelectionChanged.
bool CEvidenceView::selectRow(const std::u16string& id) {
  if (list_ == nullptr) return false;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    const auto index = static_cast<std::size_t>(item->data(0, kRowRole).toULongLong());
    if (index >= rows_.size() || rows_[index].key() != id) continue;
    list_->clearSelection();
    list_->setCurrentItem(item);
    item->setSelected(true);
    list_->scrollToItem(item);
    return true;
  }
  return false;
}

bool CEvidenceView::showRow(const std::u16string& id) {
  if (list_ == nullptr) return false;
  reload();
  if (selectRow(id)) return true;
  // Without a filter nothing can be hidden, so the row does not exist. With one, clear() emits
  // textChanged, whose handler rebuilds the list before clear() returns; the second search
  // therefore sees every row.
  if (filter_->text().isEmpty()) return false;
  filter_->clear();  // the filter hid it; clearing lists every row again
  return selectRow(id);
}

// The pointer leads into rows_ and is invalid after a reload; keep a copy of the row or its key
// across anything that may cause one. Null means no window, no selection or an index beyond rows_.
const EvidenceRow* CEvidenceView::selectedRow() const {
  if (list_ == nullptr) return nullptr;
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return nullptr;
  const auto index = static_cast<std::size_t>(selected.front()->data(0, kRowRole).toULongLong());
  return index < rows_.size() ? &rows_[index] : nullptr;
}

// Captures and failures are written anew on each call, so a capture's progress follows every
// reload, and they clear shownPackageValid_ so that the next package is fetched. shownPackageId_
// records the key of the row on display, which reload falls back on when nothing is selected.
void CEvidenceView::updateDetails() {
  if (details_ == nullptr) return;
  const EvidenceRow* row = selectedRow();
  if (row == nullptr) {
    shownPackageId_.clear();
    shownPackageValid_ = false;
    details_->setPlainText(ui::toQString(rows_.empty() ? kNoEvidenceDetails : kSelectPackageDetails));
    return;
  }
  if (row->isCapture) {
    shownPackageId_ = row->capture.packageId;
    shownPackageValid_ = false;
    details_->setPlainText(ui::toQString(
        format(u"Capturing {}: {} ({:.0f} %). It becomes a package when it has been written and verified.",
               row->capture.packageId, row->capture.phase, row->capture.progress * 100)));
    return;
  }
  if (row->isFailure) {
    const EvidenceFailureRecord& f = row->failure;
    shownPackageId_ = f.id;
    shownPackageValid_ = false;
    // The message is built with bare line feeds, and the reason may bring its own;
    // withCarriageReturns evens out both.
    details_->setPlainText(ui::toQString(withCarriageReturns(
        format(u"NOT SAVED - capture {} {} at {}.\n\nReason: {}\nCode: {}\nHits asked for: {}\n\nNothing was "
               u"preserved: no package exists. Save the evidence again (a new capture); Dismiss removes this "
               u"line.",
               f.id, f.state, formatLocalTime(f.ended, true, false), f.reason, f.code, f.hits))));
    return;
  }
  // A reload that brings the same entry leaves the box alone. Setting the text again would lose
  // the reader's selection and scroll position and call packageDetails for nothing. The whole
  // entry is compared, so any changed field fetches the text again.
  if (shownPackageValid_ && row->package.id == shownPackageId_ && row->package == shownPackage_) return;
  shownPackageId_ = row->package.id;
  shownPackage_ = row->package;
  shownPackageValid_ = true;
  details_->setPlainText(ui::toQString(
      withCarriageReturns(packageDetails ? packageDetails(row->package.id) : std::u16string())));
}

// The base colour goes on every column first and the error colour over it, so the order matters.
// It also resets cells coloured under an earlier theme.
void CEvidenceView::colourRow(QTreeWidgetItem& item, const EvidenceRow& row) const {
  const ui::Theme& theme = ui::currentTheme();
  for (int column = 0; column < kColumnCount; ++column)
    item.setForeground(column, row.isCapture ? theme.textMuted : theme.listText);
  if (row.isFailure) {
    item.setForeground(kNoteColumn, theme.error);
    item.setForeground(kStatusColumn, theme.error);
  }
  if (row.isPackage() && (row.package.archiveMissing || !row.package.delReq.empty()))
    item.setForeground(kStatusColumn, theme.error);
}

// Acts on the selected row, wherever the point lies. With nothing selected the package menu still
// opens, with its items disabled.
void CEvidenceView::showContextMenu(QPoint screen) {
  if (list_ == nullptr) return;
  const EvidenceRow* row = selectedRow();
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("evidenceMenu"));
  const auto item = [&](int id, std::u16string_view text, bool enabled) {
    ui::addMenuCommand(menu, id, text)->setEnabled(enabled);
  };
  if (row != nullptr && row->isCapture) {
    item(kEvidenceCancelCapture, u"&Cancel Capture", true);
  } else if (row != nullptr && row->isFailure) {
    item(kEvidenceDismiss, u"&Dismiss (Nothing Was Saved)", true);
  } else {
    // Captures and failures were handled above, so any row that gets here is a package.
    const bool package = row != nullptr;
    const bool present = package && !row->package.archiveMissing;
    const bool requested = package && !row->package.delReq.empty();
    item(kEvidenceOpen, u"&Open Evidence\tEnter", present);
    item(kEvidenceReveal, u"Reveal in &File Manager", present);
    item(kMenuCopy, u"&Copy\tCtrl+C", package);
    menu.addSeparator();
    item(kEvidenceVerify, u"&Verify", package);
    item(kEvidenceShareable, u"Create &Shareable Copy...", present);
    item(kEvidenceLink, u"&Link to Incident...", package);
    item(kEvidenceSourceLog, u"Open the Original &File", package);
    menu.addSeparator();
    if (requested) item(kEvidenceKeep, u"&Keep (Reject the AI Client's Request)", true);
    item(kEvidenceDelete, requested ? u"&Delete (Confirm the Request)..." : u"&Delete...", package);
  }
  // The row pointer must not be used from here on: events may be handled while the menu is open,
  // and a reload would replace rows_. copy and runHeaderAction look the selection up again.
  const int chosen = ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  if (chosen == 0 || !ui::isEnabledMenuCommand(menu, chosen)) return;
  // kMenuCopy lies outside the action ids and would fall through runHeaderAction's default, so it
  // is handled here.
  if (chosen == kMenuCopy) {
    copy();
    return;
  }
  runHeaderAction(chosen);
}

// Sees the events of the list and its viewport before they do; returning true keeps them from the
// tree.
bool CEvidenceView::eventFilter(QObject* watched, QEvent* event) {
  const bool onList = list_ != nullptr && (watched == list_ || watched == list_->viewport());
  if (onList && event->type() == QEvent::ContextMenu) {
    const auto* menu = static_cast<QContextMenuEvent*>(event);
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // The selected row's cell in column 1 is passed along as an anchor for the menu; with no
    // selection the index is invalid.
    showContextMenu(ui::listContextMenuPoint(
        *menu, *list_,
        selected.isEmpty() ? QModelIndex()
                           : list_->model()->index(list_->indexOfTopLevelItem(selected.front()), 1)));
    return true;
  }
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    // The key is consumed whatever is selected, and the deletion itself is left to the
    // deletePackage callback.
    runHeaderAction(kEvidenceDelete);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qv::app
