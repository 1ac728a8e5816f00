/*
 * Shows the line or record at the caret as source text, plain text, pretty JSON, a field list or a
 * summary, and turns clicks in those views back into byte positions in the file. refresh pulls the
 * current target through the callbacks and reads again just what has changed. rebuildContent then
 * fills the visible child widgets, and updateMarks lays caret, selection and search marks over
 * them. showEventRecord feeds an event record into the same state instead of a file, with
 * eventMode_ telling the two apart. The display map made in rebuildContent links shown characters
 * to source text, so it has to be current before marks are drawn or clicks translated.
 */
#include "app/views/recordpane/CLineView.h"

#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>

#include <algorithm>

#include "app/views/recordpane/FieldListModel.h"
#include "app/views/recordpane/FieldListView.h"
#include "app/views/recordpane/RecordDisplayText.h"
#include "app/views/render/RenderContext.h"
#include "app/views/services/ViewTrace.h"
#include "app/views/state/FieldMark.h"
#include "app/views/summary/CSummaryView.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "ui/base/DpiScale.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

constexpr std::u16string_view kNoFileMessage = u"No file - the record at the caret appears here.";
// readLine compares problemText_ with this exact text to clear its own message after a good read,
// leaving a message about the record alone.
constexpr std::u16string_view kCannotReadLine = u"Cannot read the line.";
// Worded as a fragment because the field list and the summary placeholder put problemText_ between
// "The record is " and a full stop.
constexpr std::u16string_view kLongRecordNote =
    u"longer than 1 MB: Source and Text show the first 1 MB, fields are parsed for records up to 1 MB";
// Events are formatted as XML but look up their remembered view under this key, so a view chosen
// for XML files does not apply to them.
constexpr std::u16string_view kEventFormatKey = u"windows-event";
// Bounds the edit box and also the text given to setFilterText, which need not come from the box.
constexpr int kFilterMaxLength = 255;
constexpr int kDefaultColumnWidth = 300;
constexpr WholeLineLimits kRecordPaneLineLimits{1'048'576, 1'048'576, 16'777'216};

// One XML context for every event, made on first use.
std::shared_ptr<const FormatContext> eventXmlFormat() {
  static const std::shared_ptr<const FormatContext> context =
      std::make_shared<const FormatContext>(makeFormatContext(kFormatXml, u"", {}));
  return context;
}

}  // namespace

CLineView::CLineView(RenderContext& renderContext, Settings& settings)
    : renderContext_(renderContext), settings_(settings) {
  // The child widgets do not exist until OnCreate; the plain text layout gives lineNeeded and
  // recordNeeded something to read before the first target or event arrives.
  recordLayout_ = recordLayoutWithSummary(kFormatText);
  menuRunner = [this](const PaneMenu& menu, QPoint screen) { return runPaneMenu(menu, screen, this); };
}

CLineView::~CLineView() = default;

std::u16string CLineView::description() const {
  return u"The whole record at the caret - a multi-line entry with its stack trace or payload too - as a "
         u"summary, "
         u"its fields or its source text. It follows the caret in the file view.";
}

// A second call returns the same widget and ignores the parent it is given.
QWidget* CLineView::createWindow(QWidget* parent) {
  if (created_) return this;
  setParent(parent);
  // Has to be set before OnCreate, because rebuildColumns and clear, which OnCreate calls last,
  // skip their widget work while it is false.
  created_ = true;
  OnCreate();
  return this;
}

void CLineView::OnCreate() {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Keeps a stored number inside the range of the cast: a saved 7 becomes 2.
  layout_ = static_cast<PaneLayout>(std::min<std::uint8_t>(settings_.line.layout, 2));
  sourceSurface_ = makeLineSurface(renderContext_, this);
  textSurface_ = makeLineSurface(renderContext_, this);
  bindSurface(*sourceSurface_, false);
  bindSurface(*textSurface_, true);
  summaryView_ = new CSummaryView(renderContext_, this);
  summaryView_->onShowInSource = [this](const SummaryItem& item) { markSummaryItem(item); };
  summaryView_->onContextMenu = [this](const SummaryItem* item, QPoint screen) { messageMenu(item, screen); };
  summaryView_->onTab = [this](bool backwards) { headerFocusTo(backwards); };
  summaryView_->onCopy = [this](const std::u16string& text, const std::u16string& what) { copy(text, what); };

  fieldList_ = new FieldListView(this);
  fieldModel_ = new FieldListModel(fieldList_);
  fieldList_->setModel(fieldModel_);
  // The model is given a row count and no texts; each cell is worked out from record_ and
  // fieldRows_ when asked for. Anything that changes those two must therefore also update the row
  // count or repaint the list. A row with no field behind it gives an empty cell.
  fieldModel_->cellText = [this](int row, int column) -> std::u16string {
    const RecordField* field = fieldOfRow(row);
    const auto& columns = recordLayout_.columns;
    if (!field || column < 0 || column >= recordLayout_.columnCount) return {};
    return fieldListCellText(*field, columns[static_cast<std::size_t>(column)].role,
                             effectiveView_ == RecordViewKind::Tree);
  };
  fieldModel_->cellColour = [this](int column) {
    const ui::Theme& theme = ui::currentTheme();
    if (column < 0 || column >= recordLayout_.columnCount) return theme.text;
    const RecordColumnRole role = recordLayout_.columns[static_cast<std::size_t>(column)].role;
    if (role == RecordColumnRole::Tag || role == RecordColumnRole::Type) return theme.textMuted;
    return role == RecordColumnRole::Meaning ? theme.accent : theme.text;
  };
  // The order matters: a reading problem explains an empty list better than the filter does, and
  // the filter better than a record without fields.
  fieldList_->emptyText = [this]() -> std::u16string {
    if (!problemText_.empty()) return u"The record is " + problemText_ + u".";
    if (!filterText_.empty()) return u"No field matches the filter.";
    return recordParsed_ ? u"This record has no fields." : u"No record at the caret.";
  };
  fieldList_->onRowMenu = [this](int row, QPoint screen) { fieldMenu(row, screen); };
  fieldList_->onTabOut = [this](bool backwards) { headerFocusTo(backwards); };
  QObject::connect(fieldList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this](const QItemSelection& selected, const QItemSelection&) {
                     if (suppressFieldSync_) return;
                     const std::vector<int> rows = selectedFieldRows();
                     // Follows a row to the file only when it is the single selected row and was
                     // selected by this change. Taking row 5 out of a selection of 3 and 5 leaves
                     // row 3 alone, but row 3 is not newly selected, so the file selection stays.
                     if (rows.size() == 1 && selected.contains(fieldModel_->index(rows.front(), 0))) {
                       markField(rows.front());
                     }
                   });
  QObject::connect(fieldList_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    // Marks the field again because double-clicking a row that is already selected changes no
    // selection, and so would not reach the handler above.
    markField(index.row());
    if (callbacks_.showInViewer) callbacks_.showInViewer();
  });

  filterEdit_ = new QLineEdit(this);
  filterEdit_->setPlaceholderText(QStringLiteral("Find field..."));
  filterEdit_->setMaxLength(kFilterMaxLength);
  if (ui::currentTheme().uiFont) filterEdit_->setFont(*ui::currentTheme().uiFont);
  QObject::connect(filterEdit_, &QLineEdit::textChanged, this,
                   [this](const QString& text) { setFilterText(ui::fromQString(text)); });

  ui::currentTheme().registerThemedWindow(this);
  rebuildColumns();
  clear(std::u16string(kNoFileMessage));
}

// The ids 1 to 5 are the cases of runHeaderAction and must stay in step with it. Wrap and colorize
// depend on what is visible: outside the Record layout the source surface is shown, so both apply;
// within it wrap needs Text or Pretty, and colorize needs Text because Pretty gets no colour runs.
std::vector<HeaderAction> CLineView::headerActions() const {
  const bool recordLayout = layout_ == PaneLayout::Record;
  const bool text = effectiveView_ == RecordViewKind::Text;
  const bool documentShown = shownDocument_ != 0 || eventMode_;
  std::vector<HeaderAction> actions(5);
  actions[0] = {1,
                u'\xE751',
                u"Wrap long lines in this view (the line stays one line)",
                !recordLayout || text || effectiveView_ == RecordViewKind::Pretty,
                settings_.line.wrap,
                false,
                {}};
  actions[1] = {2,
                u'\xE790',
                u"Colorize the source with the viewer's syntax colours (display only)",
                !recordLayout || text,
                settings_.line.colorize,
                false,
                {}};
  actions[2] = {3, u'\xE8C8', u"Copy the source, the text or the fields...", true, false, false, {}};
  actions[3] = {4,
                u'\xEDE1',
                u"Export this line or record (or the selection, the file...) to a file...",
                documentShown && static_cast<bool>(callbacks_.exportScope),
                false,
                false,
                {}};
  actions[4] = {5, u'\xE890', u"Show the caret in the viewer", documentShown, false, false, {}};
  return actions;
}

void CLineView::runHeaderAction(std::int32_t id) {
  switch (id) {
    case 1:
      settings_.line.wrap = !settings_.line.wrap;
      // Before the surfaces exist just the setting flips; bindSurface reads it when they are made.
      if (created_) {
        sourceSurface_->setWrap(settings_.line.wrap);
        textSurface_->setWrap(settings_.line.wrap);
      }
      if (callbacks_.settingsChanged) callbacks_.settingsChanged();
      break;
    case 2:
      settings_.line.colorize = !settings_.line.colorize;
      if (callbacks_.settingsChanged) callbacks_.settingsChanged();
      // Colour runs are computed in rebuildContent, so unlike wrapping this cannot be switched on
      // the surfaces directly.
      if (created_) rebuildContent();
      break;
    case 3:
      copyMenu(QCursor::pos());
      break;
    case 4:
      if (callbacks_.exportScope) callbacks_.exportScope(recordLayout_.multiLine);
      break;
    case 5:
      if (callbacks_.showInViewer) callbacks_.showInViewer();
      break;
    default:
      break;
  }
}

void CLineView::applyTheme() {
  if (!created_) return;
  // The surfaces build their layouts again from the new fonts on their next paint.
  sourceSurface_->releaseTargets();
  textSurface_->releaseTargets();
  summaryView_->applyTheme();
  for (QWidget* child : {static_cast<QWidget*>(sourceSurface_), static_cast<QWidget*>(textSurface_),
                         static_cast<QWidget*>(summaryView_), static_cast<QWidget*>(fieldList_),
                         static_cast<QWidget*>(filterEdit_)}) {
    child->update();
  }
  update();
}

void CLineView::focus() {
  setFocus(Qt::OtherFocusReason);
}

void CLineView::setActive(bool active) {
  const bool wasActive = active_;
  active_ = active;
  // Fires on the change from inactive to active, not on repeated calls. active_ is already set by
  // then, so a refresh made from the callback is not turned away.
  if (active && !wasActive && callbacks_.activated) callbacks_.activated();
}

// True when the format keeps one record per line and raw text is visible, on the source surface or
// in the Text view. Both this and recordNeeded can hold: a single-line format with Fields beside
// the source needs the line for one side and the parsed record for the other.
bool CLineView::lineNeeded() const {
  return !recordLayout_.multiLine &&
         (layout_ != PaneLayout::Record || effectiveView_ == RecordViewKind::Text);
}

bool CLineView::recordNeeded() const {
  const bool structured =
      effectiveView_ == RecordViewKind::Fields || effectiveView_ == RecordViewKind::Tree ||
      effectiveView_ == RecordViewKind::Pretty || effectiveView_ == RecordViewKind::Summary;
  // The structured views draw on the record even for single-line formats, but not when the layout
  // shows the source alone.
  if (layout_ != PaneLayout::Source && structured) return true;
  return recordLayout_.multiLine && (layout_ != PaneLayout::Record || effectiveView_ == RecordViewKind::Text);
}

bool CLineView::fieldsShown() const {
  return layout_ != PaneLayout::Source &&
         (effectiveView_ == RecordViewKind::Fields || effectiveView_ == RecordViewKind::Tree);
}

// Pretty and the summary links ask this first: JSON cut in the middle would not parse, and an item
// range is not followed into a record that was cut.
bool CLineView::recordReadWhole() const {
  return recordOk_ && !record_->record.truncated;
}

void CLineView::forgetShown() {
  prettyText_.clear();
  prettyOk_ = false;
  caretLine_ = WholeLine();
  lineLoaded_ = false;
  record_.reset();
  recordOk_ = recordParsed_ = summaryOk_ = false;
  // Also scrolls the card to its top.
  if (summaryView_) summaryView_->setSummary(nullptr, {});
  // Comes after setSummary(nullptr), since the summary view points into summary_ and must let go
  // before it is replaced.
  summary_ = RecordSummary();
  problemText_.clear();
  fieldRows_.clear();
  // With no remembered caret, the next updateMarks counts as a move and scrolls the caret into
  // view.
  lastCaret_ = kNoCaret;
}

// Does nothing while the pane is inactive or not yet created. Otherwise it works in a fixed order:
// identify the target, settle format and view, read the line or take the record, rebuild the
// content, and place the marks last.
void CLineView::refresh() {
  if (!active_ || !created_) return;
  const RecordPaneTarget target = callbacks_.currentTarget ? callbacks_.currentTarget() : RecordPaneTarget();
  if (!target.present()) {
    // The pane is already in its empty state, so repeated calls without a target do not clear it
    // again.
    if (shownDocument_ == 0 && !eventMode_ && headerTitle_ == u"Record") return;
    clear(std::u16string(kNoFileMessage));
    // clear leaves the document id alone; zero lets the test above recognise the empty state and
    // stops the old document from passing as unchanged.
    shownDocument_ = 0;
    return;
  }
  const TabView& view = *target.view;
  bool changed = false;
  // Event mode rules out a match by itself, because showEventRecord keeps log and channel ids in
  // the same two members and they could equal a document and view id.
  const bool same = !eventMode_ && shownDocument_ == target.documentId && shownView_ == view.viewId &&
                    shownGeneration_ == target.generation && formatContext_ == target.format;
  if (!same) {
    eventMode_ = false;
    shownDocument_ = target.documentId;
    shownView_ = view.viewId;
    shownGeneration_ = target.generation;
    formatContext_ = target.format;
    forgetShown();
    const FormatKind kind = target.format ? target.format->kind : kFormatText;
    // Must precede the reads below: lineNeeded and recordNeeded depend on the layout and view
    // chosen here.
    applyFormat(kind, recordLayoutWithSummary(kind), builtinFormatInfo(kind).key);
    changed = true;
  }
  tabWidth_ = target.tabWidth;
  formatDisplayName_ = target.formatDisplayName;
  if (lineNeeded()) {
    const std::uint64_t caret = view.caret;
    // The loaded line is kept while the caret stays within its text. With text from 100 to 180,
    // moving from 120 to 150 reads nothing and moving to 200 reads again. A line without a
    // terminator is also read again when the end of the data moves, as it may have grown.
    if (!lineLoaded_ || caret < caretLine_.textStart || caret > caretLine_.textEnd ||
        (target.dataEnd != shownDataEnd_ && !caretLine_.terminated)) {
      readLine(target);
      changed = true;
    }
  }
  if (recordNeeded() && callbacks_.currentRecord) {
    std::shared_ptr<const CurrentRecord> current = callbacks_.currentRecord();
    // Compares pointers, not contents: the same object means the record has not changed, and a new
    // object is taken even if its text is equal.
    if (current != record_) {
      setRecord(std::move(current));
      changed = true;
      // The automatic view may have turned to Text, which shows the line.
      if (lineNeeded() && !lineLoaded_) readLine(target);
    }
  }
  shownDataEnd_ = target.dataEnd;
  if (changed) {
    rebuildContent();
    // Compared before updateMarks runs, because that call stores the new caret in lastCaret_.
    updateHeaderTexts();
  } else if (view.caret != lastCaret_) {
    updateHeaderTexts();
  }
  // Runs even when nothing was rebuilt, since the selection, the search hit or the field mark can
  // change while the caret stays put.
  updateMarks(&view);
}

void CLineView::readLine(const RecordPaneTarget& target) {
  const PerfScope scope = viewStepScope(RecordPaneStep::ReadLine);
  const std::uint64_t caret = target.view->caret;
  WholeLineHint hint;
  // The known bounds are passed on only if both ends are certain, the line is terminated and the
  // caret is still between them. This helps when the caret leaves the loaded text but not the
  // line, as in a line whose text was loaded in part.
  const bool useHint = lineLoaded_ && caretLine_.startKnown && caretLine_.endKnown && caretLine_.terminated &&
                       caret >= caretLine_.start && caret <= caretLine_.end;
  if (useHint) hint = {caretLine_.start, caretLine_.end, caretLine_.terminated};
  WholeLine line;
  const Status read =
      target.readWholeLine
          ? target.readWholeLine(caret, kRecordPaneLineLimits, line, useHint ? &hint : nullptr)
          : Status(makeError(ErrorKind::InvalidArgument, "CLineView::readLine"));
  lineLoaded_ = static_cast<bool>(read);
  if (lineLoaded_) {
    caretLine_ = std::move(line);
    if (problemText_ == kCannotReadLine) problemText_.clear();
  } else {
    caretLine_ = WholeLine();
    problemText_ = kCannotReadLine;
  }
}

// Starts from Auto and takes the remembered view for this format key. An unknown key, Line or
// Source counts as Auto, and since later pairs win, a pair of that kind also cancels a usable one
// before it.
void CLineView::applyFormat(FormatKind kind, const RecordViewLayout& layout, std::u16string_view formatKey) {
  formatKind_ = kind;
  recordLayout_ = layout;
  chosenView_ = RecordViewKind::Auto;
  for (const LineMode& mode : settings_.line.modes) {
    if (mode.first != formatKey) continue;
    const auto kindOf = parseRecordViewKey(mode.second);
    const bool usable = kindOf && *kindOf != RecordViewKind::Line && *kindOf != RecordViewKind::Source;
    chosenView_ = usable ? *kindOf : RecordViewKind::Auto;  // the last pair of a key wins
  }
  effectiveView_ = resolveRecordView(chosenView_, recordLayout_);
  rebuildColumns();
  layoutPane();
}

void CLineView::setRecord(std::shared_ptr<const CurrentRecord> record) {
  const PerfScope scope = viewStepScope(RecordPaneStep::TakeRecord);
  record_ = std::move(record);
  // The flags build on each other: summaryOk_ implies recordParsed_, which implies recordOk_,
  // which implies that record_ is not null. Other methods dereference record_ on the strength of a
  // flag alone, so these must change together with it.
  recordOk_ = record_ && record_->ok;
  recordParsed_ = recordOk_ && record_->isParsed;
  prettyText_.clear();
  prettyOk_ = false;
  problemText_.clear();
  // For events the summary comes from eventSummary_, even when that is null, so showEventRecord
  // has to store it before calling here.
  const std::shared_ptr<const RecordSummary>& source = eventMode_ ? eventSummary_
                                                       : record_  ? record_->summary
                                                                  : eventSummary_;
  summaryOk_ = recordParsed_ && source && source->ok;
  // The card points into the pane's copy: let go of it before the copy changes.
  if (summaryView_) summaryView_->releaseSummary();
  summary_ = summaryOk_ ? *source : RecordSummary();
  lastCaret_ = kNoCaret;
  // A failed record gives its own error. A truncated one gets the note but stays usable, and no
  // record at all leaves the text empty.
  if (record_ && !record_->ok) {
    problemText_ = record_->error;
  } else if (recordOk_ && record_->record.truncated) {
    problemText_ = kLongRecordNote;
  }
  chooseAutomaticView();
}

void CLineView::chooseAutomaticView() {
  // A view the user chose is never replaced here, and a record that could not be read leaves the
  // current view as it is.
  if (chosenView_ != RecordViewKind::Auto || !recordOk_) return;
  // Text is the fallback for a record that was not parsed or has no fields. Otherwise a layout
  // default of Fields, Tree or Pretty is kept if the layout offers it. Any default of Summary,
  // Auto, Line, Source or Text becomes Summary when there is one to show, else Fields.
  RecordViewKind view = RecordViewKind::Text;
  if (recordParsed_ && !record_->parsed.fields.empty()) {
    view = static_cast<RecordViewKind>(recordLayout_.defaultView);
    if (view == RecordViewKind::Summary || view == RecordViewKind::Auto || view == RecordViewKind::Line ||
        view == RecordViewKind::Source || view == RecordViewKind::Text) {
      view = summaryOk_ && recordLayout_.offers(RecordViewKind::Summary) ? RecordViewKind::Summary
                                                                         : RecordViewKind::Fields;
    }
    if (!recordLayout_.offers(view)) view = RecordViewKind::Fields;
  }
  // Leaving early matters beyond speed: rebuildColumns would set the column widths back on each
  // record with the same view.
  if (view == effectiveView_) return;
  effectiveView_ = view;
  rebuildColumns();
  layoutPane();
}

std::u16string CLineView::sourceText() const {
  if (!lineMode_) return recordOk_ ? record_->record.text : std::u16string();
  return lineLoaded_ ? caretLine_.text : std::u16string();
}

void CLineView::rebuildContent() {
  if (!created_) return;
  const PerfScope scope = viewStepScope(RecordPaneStep::RebuildContent);
  // Records which kind of text is on show. sourceText, displayOffsetOf and bytePositionOf choose
  // between line and record by it, so it is set before any of them is used.
  lineMode_ = !recordLayout_.multiLine;
  std::u16string source;
  bool haveSource = false;
  if (!lineMode_) {
    haveSource = recordOk_;
  } else {
    haveSource = lineLoaded_ && lineNeeded();
  }
  if (haveSource) source = sourceText();
  std::u16string display;
  displayMap_.clear();
  const bool separators = formatHasDisplayText(formatKind_);
  // Fills the display string and, alongside it, the map from source character to display offset.
  // Without a source the map stays empty, which makes both position conversions return nothing.
  if (haveSource) buildDisplayTextWithOffsets(source, tabWidth_, separators, display, displayMap_);
  std::vector<SurfaceSpan> runs;
  // Source above the limit is shown without colours, as is source without a format context.
  if (settings_.line.colorize && formatContext_ && source.size() <= kRecordColourLimit &&
      !displayMap_.empty()) {
    runs = recordColourRuns(source, *formatContext_, displayMap_);
  }
  const std::u16string emptyPlaceholder =
      problemText_.empty() ? std::u16string(u"(empty line)") : problemText_;
  if (layout_ != PaneLayout::Record) {
    const PerfScope sourceScope = viewStepScope(RecordPaneStep::SourceSurface);
    showOnSurface(*sourceSurface_, display, display.empty() ? emptyPlaceholder : std::u16string(), runs,
                  false);
  }
  if (layout_ == PaneLayout::Source) return;
  switch (effectiveView_) {
    case RecordViewKind::Summary: {
      std::u16string placeholder;
      if (recordOk_) {
        placeholder = !problemText_.empty()
                          ? u"The record is " + problemText_ + u"."
                          : std::u16string(
                                u"Nothing to summarize in this record - its fields are under View > "
                                u"Fields, the exact text under View > Source.");
      } else {
        placeholder = problemText_.empty() ? std::u16string(u"No record at the caret.") : problemText_;
      }
      showSummary(placeholder);
      break;
    }
    case RecordViewKind::Fields:
    case RecordViewKind::Tree:
      applyFilter();
      break;
    case RecordViewKind::Pretty: {
      // A successful result is kept until the record changes, so later rebuilds do not format the
      // same JSON again; a failed attempt is not remembered.
      if (!prettyOk_ && recordReadWhole()) prettyOk_ = prettyJsonOf(record_->record.text, prettyText_);
      if (!prettyOk_) prettyText_.clear();
      const std::u16string placeholder =
          prettyOk_ ? std::u16string()
          : problemText_.empty()
              ? std::u16string(u"This record is not a JSON value - Pretty shows JSON records.")
              : problemText_;
      // Selectable on its own because Pretty text has no byte positions, so dragging in it cannot
      // select in the file.
      showOnSurface(*textSurface_, prettyText_, placeholder, {}, true);
      break;
    }
    default: {
      std::u16string again;
      std::vector<std::uint32_t> unusedMap;
      if (haveSource) buildDisplayTextWithOffsets(source, tabWidth_, separators, again, unusedMap);
      // Taken before the call: the order in which arguments are evaluated is not fixed, so testing
      // the string beside std::move could see it already emptied.
      const bool empty = again.empty();
      showOnSurface(*textSurface_, std::move(again), empty ? emptyPlaceholder : std::u16string(),
                    std::move(runs), false);
      break;
    }
  }
}

void CLineView::updateMarks(const TabView* view) {
  if (!view) return;
  const std::uint64_t previous = lastCaret_;
  lastCaret_ = view->caret;
  const bool moved = previous != lastCaret_;
  // The list follows the caret only when the caret has moved, so a refresh for another reason does
  // not undo a row the user picked.
  if (fieldsShown() && moved && recordParsed_ && view->caret >= record_->record.start &&
      view->caret <= record_->record.end) {
    selectFieldAt(view->caret);
  }
  const bool textShown = layout_ != PaneLayout::Source && effectiveView_ == RecordViewKind::Text;
  if (layout_ != PaneLayout::Source && effectiveView_ == RecordViewKind::Pretty) {
    textSurface_->setMarks({}, {});
  }
  if (layout_ == PaneLayout::Record && !textShown) return;
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  if (lineMode_ && lineLoaded_) {
    low = caretLine_.textStart;
    high = caretLine_.textEnd;
  } else if (!lineMode_ && recordOk_) {
    low = record_->record.start;
    high = record_->record.end;
  }
  std::vector<SurfaceSpan> marks;
  const auto addMark = [&](std::uint64_t a, std::uint64_t b, std::uint8_t kind) {
    // Cuts a mark to the shown text: a selection from 50 to 500 over a line from 100 to 180 is
    // drawn from 100 to 180.
    a = std::clamp(a, low, high);
    b = std::clamp(b, low, high);
    const auto first = displayOffsetOf(a);
    const auto second = displayOffsetOf(b);
    // A mark covers at least one display unit, so ends that both map to offset 7 give 7 to 8.
    if (first && second) marks.push_back({*first, std::max(*second, *first + 1), kind});
  };
  if (view->caret != view->anchor) {
    addMark(std::min(view->caret, view->anchor), std::max(view->caret, view->anchor), 0);
  }
  if (view->searchShown) addMark(view->searchStart, view->searchEnd, 1);
  if (view->markShown && view->markKind == kFieldHighlight)
    addMark(view->markStart, view->markEnd, kFieldHighlight);
  const std::optional<std::uint32_t> caretOffset = displayOffsetOf(view->caret);
  const SurfaceCaret caret{caretOffset.value_or(0), caretOffset.has_value()};
  if (textShown) textSurface_->setMarks(caret, marks);
  // The marks may be moved away here because the text surface has already been given its copy.
  if (layout_ != PaneLayout::Record) sourceSurface_->setMarks(caret, std::move(marks));
  // Scrolls only after a caret move, so new marks alone do not pull the reader away from where
  // they scrolled.
  if (moved) {
    if (layout_ != PaneLayout::Record) sourceSurface_->ensureCaretVisible();
    if (textShown) textSurface_->ensureCaretVisible();
  }
}

// Goes from file position to offset in the text, to character index, to display offset.
// lower_bound takes the first character starting at or after the position: with character offsets
// 0, 1, 3 and a position 2 bytes in, inside the second character, the result is the third.
// Positions outside the shown text give nothing; its end counts as inside.
std::optional<std::uint32_t> CLineView::displayOffsetOf(std::uint64_t position) const {
  if (displayMap_.empty()) return std::nullopt;
  std::uint64_t base = 0;
  const std::vector<std::uint32_t>* offsets = nullptr;
  if (lineMode_) {
    if (!lineLoaded_ || position < caretLine_.textStart || position > caretLine_.textEnd) return std::nullopt;
    base = caretLine_.textStart;
    offsets = &caretLine_.byteOffsets;
  } else {
    if (!recordOk_ || position < record_->record.start || position > record_->record.end) return std::nullopt;
    base = record_->record.start;
    offsets = &record_->record.byteOffsets;
  }
  const std::uint64_t inText = position - base;
  const auto unit =
      static_cast<std::size_t>(std::lower_bound(offsets->begin(), offsets->end(), inText) - offsets->begin());
  // A position past the last known character offset falls back to the last map entry.
  return displayMap_[std::min(unit, displayMap_.size() - 1)];
}

// The reverse of displayOffsetOf, used for clicks and drags.
std::optional<std::uint64_t> CLineView::bytePositionOf(std::uint32_t offset) const {
  if (displayMap_.empty()) return std::nullopt;
  const std::u16string* text = nullptr;
  const std::vector<std::uint32_t>* offsets = nullptr;
  std::uint64_t base = 0;
  std::uint64_t end = 0;
  if (lineMode_) {
    if (!lineLoaded_) return std::nullopt;
    text = &caretLine_.text;
    offsets = &caretLine_.byteOffsets;
    base = caretLine_.textStart;
    end = caretLine_.textEnd;
  } else {
    if (!recordOk_) return std::nullopt;
    text = &record_->record.text;
    offsets = &record_->record.byteOffsets;
    base = record_->record.start;
    end = record_->record.end;
  }
  // Finds the last character that starts at or before the offset, so any column of an expanded tab
  // leads to the tab itself. With a map of 0, 4, 5, offset 2 gives upper_bound index 1 and so
  // character 0.
  const auto after = std::upper_bound(displayMap_.begin(), displayMap_.end(), offset);
  std::size_t unit =
      after == displayMap_.begin() ? 0 : static_cast<std::size_t>(after - displayMap_.begin()) - 1;
  unit = std::min(unit, text->size());
  // Never inside a surrogate pair.
  while (unit > 0 && unit < text->size() && isLowSurrogate((*text)[unit])) --unit;
  // An index without a byte offset of its own stands for the end of the text.
  if (unit >= offsets->size()) return end;
  return base + (*offsets)[unit];
}

// Connects a surface's mouse and key events to the pane. Each handler turns display offsets into
// file positions and passes them to the callbacks; it does not move the caret mark itself, which
// updateMarks sets later from the view's state. Offsets without a position are dropped.
void CLineView::bindSurface(CLineSurface& surface, bool fromTextSurface) {
  surface.setWrap(settings_.line.wrap);
  surface.caretPlaced = [this, fromTextSurface](std::uint64_t offset) {
    const auto position = surfacePosition(offset, fromTextSurface);
    if (position && callbacks_.setCaret) callbacks_.setCaret(*position);
  };
  surface.rangeDragged = [this, fromTextSurface](std::uint64_t from, std::uint64_t to) {
    const auto first = surfacePosition(from, fromTextSurface);
    const auto second = surfacePosition(to, fromTextSurface);
    if (first && second && callbacks_.selectBetween) callbacks_.selectBetween(*first, *second);
  };
  surface.extendTo = [this, fromTextSurface](std::uint64_t offset) {
    const auto position = surfacePosition(offset, fromTextSurface);
    if (position && callbacks_.extendSelection) callbacks_.extendSelection(*position);
  };
  surface.wordAt = [this, fromTextSurface](std::uint64_t offset) {
    const auto position = surfacePosition(offset, fromTextSurface);
    if (position && callbacks_.selectWordAt) callbacks_.selectWordAt(*position);
  };
  surface.contextMenu = [this, fromTextSurface](QPoint screen) { surfaceMenu(screen, fromTextSurface); };
  surface.tabPressed = [this](bool backwards) { headerFocusTo(backwards); };
}

std::optional<std::uint64_t> CLineView::surfacePosition(std::uint64_t offset, bool fromTextSurface) const {
  // The Pretty text has no byte positions.
  if (fromTextSurface && effectiveView_ != RecordViewKind::Text) return std::nullopt;
  // Clamps before narrowing: 5'000'000'000 would otherwise wrap to 705'032'704 and land in the
  // middle of the text, whereas the maximum leads to its last position.
  return bytePositionOf(static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, UINT32_MAX)));
}

void CLineView::showOnSurface(CLineSurface& surface, std::u16string text, std::u16string placeholder,
                              std::vector<SurfaceSpan> runs, bool selectable) {
  const bool changed = surface.text() != text;
  // A selection made in the old text would copy the wrong part of the new one.
  if (changed) surface.setSelectable(false);
  surface.setSelectable(selectable);
  surface.setPlaceholder(std::move(placeholder));
  surface.setColourRuns(std::move(runs));
  // The same text again (the record did not change) keeps the reader's scroll position.
  if (changed) surface.setText(std::move(text));
}

void CLineView::showSummary(const std::u16string& placeholder) {
  const PerfScope scope = viewStepScope(RecordPaneStep::Summary);
  // Hands over a pointer to the pane's own copy, so summary_ must stay unchanged until the view
  // has released it.
  summaryView_->setSummary(summaryOk_ ? &summary_ : nullptr, placeholder);
}

void CLineView::markSummaryItem(const SummaryItem& item) {
  // An item without a range in the text has nothing to mark. The ranges count in the record's text
  // and are converted to file positions below.
  if (!item.hasRange || !recordReadWhole() || !callbacks_.selectRange) return;
  callbacks_.selectRange(
      {recordBytePosition(record_->record, item.start), recordBytePosition(record_->record, item.end)});
}

// Empties the pane and shows the message in both surfaces and the summary. It can run before the
// widgets exist, in which case only the state is reset.
void CLineView::clear(const std::u16string& message) {
  forgetShown();
  eventMode_ = false;
  displayMap_.clear();
  fieldRows_.clear();
  headerTitle_ = u"Record";
  noteText_.clear();
  statusText_.clear();
  if (created_) {
    for (CLineSurface* surface : {sourceSurface_, textSurface_}) {
      showOnSurface(*surface, {}, message, {}, false);
      surface->setMarks({}, {});
    }
    summaryView_->setSummary(nullptr, message);
    fieldModel_->setRowCount(0);
    update();
  }
}

void CLineView::showEventRecord(const EventRecordDetails& details) {
  if (!active_ || !created_) return;
  // An event is identified by log, channel and record id together. The first call for a new event
  // switches format and drops the old content; later calls for the same one just update what has
  // arrived.
  const bool sameEvent = eventMode_ && shownDocument_ == details.logId && shownView_ == details.channelId &&
                         shownRecordId_ == details.recordId;
  if (!sameEvent) {
    eventMode_ = true;
    shownDocument_ = details.logId;
    shownView_ = details.channelId;
    shownRecordId_ = details.recordId;
    formatContext_ = eventXmlFormat();
    forgetShown();
    eventSummary_.reset();
    applyFormat(kFormatXml, eventRecordLayout(), kEventFormatKey);
    formatKind_ = kFormatXml;
  }
  const bool recordChanged = details.record != record_ || details.summary != eventSummary_;
  // Without a record the message is all there is to show, so a changed message also causes a
  // rebuild.
  if (recordChanged || (!details.record && details.message != problemText_)) {
    eventSummary_ = details.summary;
    setRecord(details.record);
    // Has to follow setRecord, which clears problemText_.
    if (!details.record) problemText_ = details.message;
    rebuildContent();
  }
  setHeaderTexts(details.title, {}, details.status);
}

void CLineView::setFormatButton(const std::u16string& label, const std::u16string& tooltip, bool enabled) {
  if (label == formatLabel_ && tooltip == formatTooltip_ && enabled == formatEnabled_) return;
  formatLabel_ = label;
  formatTooltip_ = tooltip;
  formatEnabled_ = enabled;
  if (created_) layoutPane();
}

void CLineView::resetToAuto() {
  if (created_ && chosenView_ != RecordViewKind::Auto) setView(RecordViewKind::Auto);
}

// The Fields list.

const RecordField* CLineView::fieldOfRow(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= fieldRows_.size() || !recordParsed_) return nullptr;
  const std::uint64_t index = fieldRows_[static_cast<std::size_t>(row)];
  return index < record_->parsed.fields.size() ? &record_->parsed.fields[index] : nullptr;
}

void CLineView::rebuildColumns() {
  if (!created_) return;
  std::vector<FieldListModel::Column> columns;
  for (std::uint8_t c = 0; c < recordLayout_.columnCount; ++c) {
    const RecordColumn& column = recordLayout_.columns[c];
    columns.push_back({std::u16string(column.title), column.width == 0 ? kDefaultColumnWidth : column.width});
  }
  fieldModel_->setColumns(columns);
  const std::uint32_t dpi = ui::currentTheme().dpi;
  // The values follow the pane's width: the value column takes what the other columns leave, so a
  // short value is never cut while an empty column beside it holds the room.
  int valueColumn = -1;
  for (std::uint8_t c = 0; c < recordLayout_.columnCount; ++c)
    if (recordLayout_.columns[c].role == RecordColumnRole::Value) valueColumn = c;
  QHeaderView& header = *fieldList_->horizontalHeader();
  // Without a value column the last one fills the leftover width instead.
  header.setStretchLastSection(valueColumn == -1);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const int column = static_cast<int>(c);
    header.setSectionResizeMode(column,
                                column == valueColumn ? QHeaderView::Stretch : QHeaderView::Interactive);
    fieldList_->setColumnWidth(column, ui::scalePixels(columns[c].width, dpi));
  }
  fieldModel_->setRowCount(static_cast<int>(fieldRows_.size()));
  fitOpenColumns();
}

// Runs after a filter change as well as after a column rebuild, because the widest text may then
// be a different one.
void CLineView::fitOpenColumns() {
  // A column the layout gives no width (besides the values) is as wide as its texts, up to the default.
  const std::uint32_t dpi = ui::currentTheme().dpi;
  for (std::uint8_t c = 0; c < recordLayout_.columnCount; ++c) {
    const RecordColumn& column = recordLayout_.columns[c];
    if (column.width != 0 || column.role == RecordColumnRole::Value) continue;
    fieldList_->resizeColumnToContents(c);
    fieldList_->setColumnWidth(
        c, std::min(fieldList_->columnWidth(c), ui::scalePixels(kDefaultColumnWidth, dpi)));
  }
}

void CLineView::applyFilter() {
  // Updated before the row count, since painting looks rows up here, and before the created_ test,
  // so the rows are right even without widgets.
  fieldRows_ = recordParsed_ ? filterFieldRows(*record_, filterText_) : std::vector<std::uint64_t>();
  if (!created_) return;
  // Changing the row count can change the selection, and without this flag the selection handler
  // would then select a field in the file while the user is typing a filter.
  suppressFieldSync_ = true;
  fieldModel_->setRowCount(static_cast<int>(fieldRows_.size()));
  suppressFieldSync_ = false;
  fitOpenColumns();
  // The row count may be the same with other fields behind the rows, so the repaint is asked for
  // explicitly.
  fieldList_->viewport()->update();
}

void CLineView::setFilterText(const std::u16string& text) {
  // Lower case is stored, so changing "Name" to "name" is no change and leaves the list alone.
  const std::u16string lower = toLowerCopy(std::u16string_view(text).substr(0, kFilterMaxLength));
  if (lower == filterText_) return;
  filterText_ = lower;
  applyFilter();
}

std::vector<int> CLineView::selectedFieldRows() const {
  std::vector<int> rows;
  if (!created_) return rows;
  for (const QModelIndex& index : fieldList_->selectionModel()->selectedRows()) rows.push_back(index.row());
  // Qt does not promise the selected rows in list order.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CLineView::markField(int row) {
  const RecordField* field = fieldOfRow(row);
  if (!field || !callbacks_.selectRange) return;
  // A field without a byte range leaves the file selection as it is.
  const auto range = fieldByteRange(*record_, *field);
  if (range) callbacks_.selectRange(*range);
}

// The counterpart of markField: moves the list to the field at a file position. If no field lies
// there, or the filter hides it, the current row selection stays.
void CLineView::selectFieldAt(std::uint64_t position) {
  if (!recordParsed_ || !created_) return;
  const auto index = fieldAtPosition(*record_, position);
  if (!index) return;
  const auto it = std::find(fieldRows_.begin(), fieldRows_.end(), *index);
  if (it == fieldRows_.end()) return;
  const int row = static_cast<int>(it - fieldRows_.begin());
  // Selecting the row would otherwise run markField through the selection handler and replace the
  // user's caret with a selection of the whole field.
  suppressFieldSync_ = true;
  fieldList_->clearSelection();
  const QModelIndex cell = fieldModel_->index(row, 0);
  fieldList_->selectionModel()->setCurrentIndex(
      cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  fieldList_->scrollTo(cell);
  suppressFieldSync_ = false;
}

}  // namespace qv::app
