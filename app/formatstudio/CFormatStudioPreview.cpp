// The preview panes of the Custom Format Studio (PIPELINE, SOURCE, RECORD, DIAGNOSTICS) filled from the
// newest preview.

#include <QLabel>
#include <QTreeWidget>

#include <algorithm>

#include "app/formatstudio/CFormatStudio.h"
#include "app/formatstudio/StudioSource.h"
#include "app/views/linesurface/CLineSurface.h"
#include "app/views/summary/CSummaryView.h"
#include "core/base/Format.h"
#include "formats/catalogue/SemanticRole.h"
#include "formats/profile/ProfileKeys.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

// The surface's highlight kind for a marked field.
constexpr std::uint8_t kSourceMarkKind = 5;

// An empty mark for a source line leaves the first column blank; the return after the switch
// covers a value outside the enumerators.
std::u16string_view stepMark(PreviewStepStatus status) {
  switch (status) {
    case PreviewStepStatus::Ok:
      return u"\u2713";
    case PreviewStepStatus::Info:
      return u"\u2192";
    case PreviewStepStatus::Warning:
      return u"!";
    case PreviewStepStatus::Error:
      return u"\u2715";
    case PreviewStepStatus::Skipped:
      return u"\u2013";
    case PreviewStepStatus::SourceLine:
      return u"";
  }
  return u"";
}

std::u16string_view severityCaption(DiagnosticSeverity severity) {
  switch (severity) {
    case DiagnosticSeverity::Error:
      return u"Error";
    case DiagnosticSeverity::Warning:
      return u"Warning";
    default:
      return u"Info";
  }
}

// Giving the list as the parent appends the row and hands it to the list, which deletes it on
// clear(). Cells fill the columns from 0 upwards in the order given.
QTreeWidgetItem* paneListRow(QTreeWidget* list, std::initializer_list<std::u16string_view> cells) {
  auto* item = new QTreeWidgetItem(list);
  int column = 0;
  for (const std::u16string_view cell : cells) item->setText(column++, ui::toQString(cell));
  return item;
}

std::u16string_view fieldStateText(FieldState state) {
  switch (state) {
    case FieldState::Extracted:
      return u"extracted";
    case FieldState::Missing:
      return u"missing (optional)";
    case FieldState::NotCaptured:
      return u"not captured";
    case FieldState::ConditionFalse:
      return u"condition false";
    case FieldState::ConversionFailed:
      return u"conversion failed";
  }
  return u"";
}

// Where a field comes from: the common fields, the chosen record type (by its id) or a type not chosen.
std::u16string fieldOrigin(const FieldValue& value, const FormatPreview& preview,
                           const FormatDefinition& draft) {
  if (value.common) return u"common";
  if (preview.parse.recordType) {
    // The record type is an index, so it is looked up in the definition the preview was compiled
    // from when there is one, as the draft may have other types by now. An index past the end
    // falls through to "type".
    const FormatDefinition& definition = preview.compiled ? preview.compiled->definition : draft;
    if (*preview.parse.recordType < definition.recordTypes.size())
      return definition.recordTypes[*preview.parse.recordType].id;
  }
  return u"type";
}

// The list's own colour (an invalid colour) or the state's: a warning for text lost, muted for text
// that was not there to take.
QColor fieldStateColour(FieldState state) {
  const ui::Theme& theme = ui::currentTheme();
  switch (state) {
    case FieldState::NotCaptured:
    case FieldState::ConversionFailed:
      return theme.warning;
    case FieldState::Missing:
    case FieldState::ConditionFalse:
      return theme.textMuted;
    case FieldState::Extracted:
      break;
  }
  // A default QColor is invalid, and colourListRows skips it, so an extracted field keeps the
  // list's text colour.
  return {};
}

QColor stepColour(PreviewStepStatus status) {
  const ui::Theme& theme = ui::currentTheme();
  switch (status) {
    case PreviewStepStatus::Ok:
      return theme.success;
    case PreviewStepStatus::Warning:
      return theme.warning;
    case PreviewStepStatus::Error:
      return theme.error;
    default:
      return theme.textMuted;
  }
}

QColor severityColour(DiagnosticSeverity severity) {
  const ui::Theme& theme = ui::currentTheme();
  switch (severity) {
    case DiagnosticSeverity::Error:
      return theme.error;
    case DiagnosticSeverity::Warning:
      return theme.warning;
    default:
      return theme.textMuted;
  }
}

}  // namespace

// Fills every pane from preview_ and does nothing without one. Rows are added in the order of the
// preview's vectors, one row per element, so row i is element i. colourListRows, selectFieldAt and
// highlightField index by that, so a skipped, extra or sorted row would colour or mark the wrong
// thing.
void CFormatStudio::showPreview() {
  if (!preview_) return;
  const FormatPreview& preview = *preview_;
  // Repainting is off while the list is emptied and refilled, so no half-filled list is drawn.
  pipelineList_->setUpdatesEnabled(false);
  pipelineList_->clear();
  for (const PreviewStep& step : preview.steps) {
    QTreeWidgetItem* item = paneListRow(pipelineList_, {stepMark(step.status), step.title, step.text});
    // The location is kept with the row but not shown, as the path is for a diagnostic below.
    item->setData(0, Qt::UserRole, ui::toQString(step.location));
  }
  pipelineList_->setUpdatesEnabled(true);

  // The offsets translate positions in the sample to positions in the displayed text, so they are
  // replaced together with that text. Old marks are cleared because they were positions in the
  // previous text.
  SourceDisplay display = buildSourceDisplay(preview);
  sourceOffsets_ = std::move(display.offsets);
  sourceView_->setText(std::move(display.text));
  sourceView_->setColourRuns(std::move(display.spans));
  sourceView_->setMarks({}, {});

  const std::size_t errors = static_cast<std::size_t>(
      std::count_if(preview.diagnostics.begin(), preview.diagnostics.end(),
                    [](const FormatDiagnostic& d) { return d.severity == DiagnosticSeverity::Error; }));
  const bool valid = preview.definitionValid();
  // The order matters: an invalid definition is named first, then a record that matched but gives
  // no Summary, and last a record that did not match.
  const std::u16string placeholder =
      !valid ? u"The definition has errors (see DIAGNOSTICS) - the saved format stays in use."
      // A record whose common pattern matched is of the format even when a field did not convert.
      : preview.parse.status == MatchOutcome::Parsed || preview.parse.status == MatchOutcome::Partial
          ? u"No Summary: no field has the Severity or Message role and no mapping is set."
          : u"The record is not of this format (see PIPELINE).";
  summaryView_->setSummary(preview.summaryShown ? &preview.summary : nullptr, placeholder);

  fieldsList_->setUpdatesEnabled(false);
  fieldsList_->clear();
  for (const FieldValue& value : preview.parse.values) {
    // The raw text stands in when there is no shown form. A meaning is added only when it says
    // more: shown "3" with meaning "Error" reads "3  (Error)", while "Error" with meaning "Error"
    // stays as it is.
    std::u16string shown = value.shown.empty() ? value.raw : value.shown;
    if (!value.meaning.empty() && value.meaning != shown) shown += u"  (" + value.meaning + u")";
    std::u16string state(fieldStateText(value.state));
    if (!value.note.empty()) state += u" - " + value.note;
    paneListRow(fieldsList_, {value.id, shown, fieldOrigin(value, preview, draft_),
                              semanticRoleKey(value.role), fieldTypeName(value.type), state});
  }
  fieldsList_->setUpdatesEnabled(true);

  diagnosticsList_->setUpdatesEnabled(false);
  diagnosticsList_->clear();
  for (const FormatDiagnostic& diagnostic : preview.diagnostics) {
    std::u16string message = diagnostic.message;
    // Positions count from 0 and are shown from 1, so 0 reads "(position 1)". A message that
    // already has the word "position" gets no second one.
    if (diagnostic.position && message.find(u"position") == std::u16string::npos)
      message += format(u" (position {})", *diagnostic.position + 1);
    QTreeWidgetItem* item =
        paneListRow(diagnosticsList_, {severityCaption(diagnostic.severity), diagnostic.path, message});
    item->setData(0, Qt::UserRole, ui::toQString(diagnostic.path));
  }
  diagnosticsList_->setUpdatesEnabled(true);
  // Runs after the three lists are filled, because it finds their rows by index.
  colourListRows();

  for (const EditorRow& row : rows_)
    if (row.kind == RowKind::Condition) fieldCheckText(row);
  if (errors == 0) {
    // Microseconds become milliseconds with two decimals: 1234 reads "1.23 ms".
    setStatus(format(u"Preview {:.2f} ms{}", preview.elapsedMicroseconds / 1000.0,
                     dirty_ ? u" \u00B7 not saved" : u""),
              false);
  } else {
    setStatus(format(u"{} error{} - the saved format stays in use until the definition is valid and saved",
                     errors, errors == 1 ? u"" : u"s"),
              true);
  }
}

// Kept apart from the filling and reading the current theme on each call, so the existing rows can
// be coloured again without being rebuilt. topLevelItem gives null for an index without a row, and
// paint skips that.
void CFormatStudio::colourListRows() {
  if (!preview_) return;
  const FormatPreview& preview = *preview_;
  const auto paint = [](QTreeWidgetItem* item, int column, const QColor& colour) {
    if (item != nullptr && colour.isValid()) item->setForeground(column, colour);
  };
  for (std::size_t i = 0; i < preview.steps.size(); ++i)
    paint(pipelineList_->topLevelItem(static_cast<int>(i)), 0, stepColour(preview.steps[i].status));
  for (std::size_t i = 0; i < preview.diagnostics.size(); ++i)
    paint(diagnosticsList_->topLevelItem(static_cast<int>(i)), 0,
          severityColour(preview.diagnostics[i].severity));
  // A field's state colours its whole row, while steps and diagnostics colour only their first
  // column.
  for (std::size_t i = 0; i < preview.parse.values.size(); ++i) {
    const QColor colour = fieldStateColour(preview.parse.values[i].state);
    for (int column = 0; column < fieldsList_->columnCount(); ++column)
      paint(fieldsList_->topLevelItem(static_cast<int>(i)), column, colour);
  }
}

// The way from the source text to the field list: the offset is a position in the displayed text,
// and the index found is also the row in fieldsList_.
void CFormatStudio::selectFieldAt(std::uint64_t offset) {
  if (!preview_) return;
  const std::optional<std::size_t> found = fieldAtDisplayOffset(*preview_, sourceOffsets_, offset);
  if (!found || *found >= static_cast<std::size_t>(fieldsList_->topLevelItemCount())) return;
  QTreeWidgetItem* item = fieldsList_->topLevelItem(static_cast<int>(*found));
  fieldsList_->clearSelection();
  fieldsList_->setCurrentItem(item);
  item->setSelected(true);
  fieldsList_->scrollToItem(item);
  // Called directly, since Qt reports no change of the current item when the row was current
  // already, and the mark must be set then too.
  highlightField(static_cast<int>(*found));
}

// The way from the field list to the source text. A row out of range, or a field without a range
// in the sample, clears the marks instead of leaving those of another field.
void CFormatStudio::highlightField(int row) {
  if (preview_ && row >= 0 && static_cast<std::size_t>(row) < preview_->parse.values.size()) {
    const std::optional<SampleRange> range = sampleRangeOf(*preview_, preview_->parse.values[row]);
    // The end is itself used as an index, so the offsets need an entry for the position after the
    // last character: a field ending at 5 needs at least 6 entries.
    if (range && range->end < sourceOffsets_.size())
      return highlightSource(sourceOffsets_[range->start], sourceOffsets_[range->end]);
  }
  sourceView_->setMarks({}, {});
}

// Summary ranges count from the start of the record, while the offsets count from the start of the
// sample. With the record at 120, a range of 4 to 9 looks up 124 and 129. An item without a usable
// range leaves the present marks alone.
void CFormatStudio::highlightSummaryItem(const SummaryItem& item) {
  if (!preview_ || !item.hasRange) return;
  const std::uint64_t start = std::uint64_t{preview_->recordStart} + item.start;
  const std::uint64_t end = std::uint64_t{preview_->recordStart} + item.end;
  if (start > end || end >= sourceOffsets_.size()) return;
  highlightSource(sourceOffsets_[start], sourceOffsets_[end]);
}

// Takes positions in the displayed text, already translated by the caller. An empty range at 40 is
// marked from 40 to 41. The caret is set with the marks first, because the scrolling that follows
// goes to the caret.
void CFormatStudio::highlightSource(std::uint32_t from, std::uint32_t to) {
  // An empty capture still shows where it is.
  to = std::max(to, from + 1);
  sourceView_->setMarks(SurfaceCaret{from, true}, {SurfaceSpan{from, to, kSourceMarkKind}});
  sourceView_->ensureCaretVisible();
}

}  // namespace qv::app
