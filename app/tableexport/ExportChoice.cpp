/*
 * Asks where an export goes and turns the answer into a path plus two indexes, one into the
 * offered types and one into the offered choices. The forensic session decides the way first: with
 * an output root a checked window asks, without one the export is refused, and outside such a
 * session Qt's save dialog is used. Callers map the indexes back to their own lists, so the order
 * of the question's types and choices must survive both ways.
 */
#include "app/tableexport/ExportChoice.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include "app/forensic/ForensicSave.h"
#include "core/forensic/ForensicSession.h"
#include "ui/base/QtText.h"

namespace qv::app {

namespace {

// A Forensic Mode session with an output root asks in the program's own window, below the root only.
std::optional<ExportChoice> askForensicExportFile(QWidget* owner, const ExportFileQuestion& question) {
  ForensicSaveRequest request;
  request.title = u"Export Below the Output Root";
  request.fileName = question.defaultName;
  // The checked window takes a suffix with its dot: "*.csv" becomes ".csv", and a pattern that
  // does not start with "*." gives an empty one.
  for (const ExportFileType& type : question.types)
    request.types.push_back({type.label, type.pattern.starts_with(u"*.") ? type.pattern.substr(1) : u""});
  request.typeIndex = question.typeIndex;
  request.exportChoices = question.choices;
  request.exportIndex = question.choiceIndex;
  const std::optional<ForensicSaveChoice> chosen = chooseCheckedForensicPath(owner, request);
  if (!chosen) return std::nullopt;
  return ExportChoice{chosen->path, chosen->typeIndex, chosen->exportIndex};
}

}  // namespace

std::optional<ExportChoice> askExportFile(QWidget* owner, const ExportFileQuestion& question) {
  const ForensicSession& forensic = forensicSession();
  if (forensic.active) {
    if (forensic.hasOutputRoot) return askForensicExportFile(owner, question);
    refuseInMemoryOnly(owner, u"An export");
    return std::nullopt;
  }
  QStringList filters;
  for (const ExportFileType& type : question.types) filters << ui::toQString(type.label);
  QFileDialog dialog(owner, QStringLiteral("Export"));
  // The "Export:" box is added to Qt's own dialog, which the system's native one cannot take.
  dialog.setOption(QFileDialog::DontUseNativeDialog, question.choices.size() >= 2);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Export"));
  dialog.setNameFilters(filters);
  // An index past the end leaves the dialog's own first filter and no default suffix.
  if (question.typeIndex < question.types.size()) {
    dialog.selectNameFilter(filters[static_cast<int>(question.typeIndex)]);
    const std::u16string& pattern = question.types[question.typeIndex].pattern;
    // QFileDialog wants the suffix without a dot: "*.csv" gives "csv". A pattern shorter than
    // three characters has nothing after "*.", so "txt" stands in.
    dialog.setDefaultSuffix(pattern.size() >= 3 ? ui::toQString(pattern.substr(2)) : QStringLiteral("txt"));
  }
  if (!question.folder.empty()) dialog.setDirectory(ui::toQString(question.folder));
  dialog.selectFile(ui::toQString(question.defaultName));
  QComboBox* choices = nullptr;
  if (question.choices.size() >= 2) {
    // If the layout is not a grid, the box is left out and `choices` stays null; the proposed
    // choice is then returned below.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      choices = new QComboBox(&dialog);
      for (const std::u16string& choice : question.choices) choices->addItem(ui::toQString(choice));
      choices->setCurrentIndex(static_cast<int>(question.choiceIndex));
      const int row = grid->rowCount();
      grid->addWidget(new QLabel(QStringLiteral("Export:"), &dialog), row, 0);
      grid->addWidget(choices, row, 1);
    }
  }
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, &question, filters](const QString& f) {
                     // A filter that is not found gives -1, which the cast turns into a huge
                     // value, so the range check below also covers that case.
                     const auto at = static_cast<std::size_t>(filters.indexOf(f));
                     if (at < question.types.size() && question.types[at].pattern.size() >= 3)
                       dialog.setDefaultSuffix(ui::toQString(question.types[at].pattern.substr(2)));
                   });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  ExportChoice chosen;
  chosen.path = ui::fromQString(dialog.selectedFiles().front());
  const int type = filters.indexOf(dialog.selectedNameFilter());
  chosen.typeIndex = type >= 0 ? static_cast<std::size_t>(type) : 0;
  // Without a box, or with nothing current in it, the answer is the index the question proposed.
  chosen.choiceIndex = choices != nullptr && choices->currentIndex() >= 0
                           ? static_cast<std::size_t>(choices->currentIndex())
                           : question.choiceIndex;
  return chosen;
}

}  // namespace qv::app
