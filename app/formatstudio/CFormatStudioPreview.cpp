// The preview panes of the Custom Format Studio (PIPELINE, SOURCE, RECORD, DIAGNOSTICS) filled from the
// newest preview.

#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <algorithm>

#include "app/formatstudio/CFormatStudio.h"
#include "app/views/summary/CSummaryView.h"
#include "core/base/Format.h"
#include "formats/catalogue/SemanticRole.h"
#include "ui/base/QtText.h"

namespace qv::app {

namespace {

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

QTreeWidgetItem* listRow(QTreeWidget* list, std::initializer_list<std::u16string_view> cells) {
  auto* item = new QTreeWidgetItem(list);
  int column = 0;
  for (const std::u16string_view cell : cells) item->setText(column++, ui::toQString(cell));
  return item;
}

}  // namespace

void CFormatStudio::fillPanes() {
  if (!preview_) return;
  const FormatPreview& preview = *preview_;
  pipelineList_->setUpdatesEnabled(false);
  pipelineList_->clear();
  for (const PreviewStep& step : preview.steps) {
    QTreeWidgetItem* item = listRow(pipelineList_, {stepMark(step.status), step.title, step.text});
    item->setData(0, Qt::UserRole, ui::toQString(step.location));
  }
  pipelineList_->setUpdatesEnabled(true);

  const FormatSample* sample = currentSample_ < samples_.size() ? &samples_[currentSample_] : nullptr;
  sourceView_->setPlainText(sample != nullptr ? ui::toQString(sample->text) : QString());

  const std::size_t errors = static_cast<std::size_t>(
      std::count_if(preview.diagnostics.begin(), preview.diagnostics.end(),
                    [](const FormatDiagnostic& d) { return d.severity == DiagnosticSeverity::Error; }));
  const bool valid = preview.compiled != nullptr && errors == 0;
  const std::u16string placeholder =
      !valid ? u"The definition has errors (see DIAGNOSTICS) - the saved format stays in use."
      : preview.record.parsed
          ? u"No Summary: no field has the Severity or Message role and no mapping is set."
          : u"The record is not of this format (see PIPELINE).";
  summaryView_->setSummary(preview.summaryShown ? &preview.summary : nullptr, placeholder);

  fieldsList_->setUpdatesEnabled(false);
  fieldsList_->clear();
  for (const RecordField& field : preview.record.fields) {
    std::u16string value(field.value);
    if (!field.note.empty()) value += u"  (" + std::u16string(field.note) + u")";
    listRow(fieldsList_, {field.name, value, field.depth == 0 ? u"record" : u"nested",
                          semanticRoleKey(field.role), field.hasNumber ? u"number" : u"text", u"extracted"});
  }
  fieldsList_->setUpdatesEnabled(true);

  diagnosticsList_->setUpdatesEnabled(false);
  diagnosticsList_->clear();
  for (const FormatDiagnostic& diagnostic : preview.diagnostics) {
    std::u16string message = diagnostic.message;
    if (diagnostic.position && message.find(u"position") == std::u16string::npos)
      message += format(u" (position {})", *diagnostic.position + 1);
    QTreeWidgetItem* item =
        listRow(diagnosticsList_, {severityCaption(diagnostic.severity), diagnostic.path, message});
    item->setData(0, Qt::UserRole, ui::toQString(diagnostic.path));
  }
  diagnosticsList_->setUpdatesEnabled(true);

  for (const EditorRow& row : rows_)
    if (row.kind == RowKind::Condition) fieldCheckText(row);
  if (errors == 0) {
    setStatus(format(u"Preview {:.2f} ms{}", preview.elapsedMicroseconds / 1000.0,
                     dirty_ ? u" \u00B7 not saved" : u""),
              false);
  } else {
    setStatus(format(u"{} error{} - the saved format stays in use until the definition is valid and saved",
                     errors, errors == 1 ? u"" : u"s"),
              true);
  }
}

}  // namespace qv::app
