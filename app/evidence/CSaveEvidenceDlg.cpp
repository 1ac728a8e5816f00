#include "app/evidence/CSaveEvidenceDlg.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/base/QtText.h"

namespace qv::app {

namespace {

constexpr int kNoteMaxChars = 2000;

QSpinBox* numberBox(QWidget* parent, std::uint32_t value, std::uint32_t limit, const char* name) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(0, static_cast<int>(limit));
  box->setValue(static_cast<int>(std::min(value, limit)));
  return box;
}

QLabel* wrappedLabel(QWidget* parent, std::u16string_view text) {
  auto* label = new QLabel(ui::toQString(text), parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

bool askSaveEvidence(QWidget* owner, const SaveEvidenceInput& input, SaveEvidenceChoices& choices) {
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("saveEvidenceDialog"));
  dialog.setWindowTitle(QStringLiteral("Save as Evidence"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(wrappedLabel(&dialog, input.headline));

  auto* context = new QGroupBox(QStringLiteral("Context around each hit"), &dialog);
  auto* form = new QFormLayout(context);
  QSpinBox* before =
      numberBox(context, choices.recordsBefore, SaveEvidenceChoices::kMaxRecords, "recordsBefore");
  QSpinBox* after =
      numberBox(context, choices.recordsAfter, SaveEvidenceChoices::kMaxRecords, "recordsAfter");
  QSpinBox* secondsBefore =
      numberBox(context, choices.secondsBefore, SaveEvidenceChoices::kMaxSeconds, "secondsBefore");
  QSpinBox* secondsAfter =
      numberBox(context, choices.secondsAfter, SaveEvidenceChoices::kMaxSeconds, "secondsAfter");
  form->addRow(QStringLiteral("Records &before:"), before);
  form->addRow(QStringLiteral("Records &after:"), after);
  form->addRow(QStringLiteral("Seconds b&efore:"), secondsBefore);
  form->addRow(QStringLiteral("Seconds a&fter:"), secondsAfter);
  layout->addWidget(context);

  layout->addWidget(
      new QLabel(QStringLiteral("Al&so keep these sources for the same time (click to choose):"), &dialog));
  auto* others = new QListWidget(&dialog);
  others->setObjectName(QStringLiteral("otherSources"));
  others->setSelectionMode(QAbstractItemView::MultiSelection);
  for (const auto& [documentId, label] : input.otherSources) others->addItem(ui::toQString(label));
  others->setEnabled(!input.otherSources.empty());
  layout->addWidget(others);

  auto* setsLabel = new QLabel(QStringLiteral("&Metric Sets to keep for the same time:"), &dialog);
  layout->addWidget(setsLabel);
  auto* sets = new QListWidget(&dialog);
  sets->setObjectName(QStringLiteral("metricSets"));
  setsLabel->setBuddy(sets);
  for (const auto& [id, name] : input.metricSets) {
    auto* item = new QListWidgetItem(ui::toQString(name), sets);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(std::find(choices.metricSets.begin(), choices.metricSets.end(), id) !=
                                choices.metricSets.end()
                            ? Qt::Checked
                            : Qt::Unchecked);
  }
  sets->setEnabled(!input.metricSets.empty());
  layout->addWidget(sets);

  auto* parsed = new QCheckBox(
      QStringLiteral("Include &parsed records (records.jsonl) beside the original text"), &dialog);
  parsed->setObjectName(QStringLiteral("includeParsedRecords"));
  parsed->setChecked(choices.includeParsedRecords);
  layout->addWidget(parsed);

  layout->addWidget(new QLabel(QStringLiteral("&Note (why this evidence matters):"), &dialog));
  auto* note = new QLineEdit(&dialog);
  note->setObjectName(QStringLiteral("note"));
  note->setMaxLength(kNoteMaxChars);
  layout->addWidget(note);
  layout->addWidget(wrappedLabel(&dialog, input.redactionText));
  layout->addWidget(wrappedLabel(&dialog, input.storeText));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Save Evidence"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  note->setFocus();
  if (dialog.exec() != QDialog::Accepted) return false;
  choices.recordsBefore = static_cast<std::uint32_t>(before->value());
  choices.recordsAfter = static_cast<std::uint32_t>(after->value());
  choices.secondsBefore = static_cast<std::uint32_t>(secondsBefore->value());
  choices.secondsAfter = static_cast<std::uint32_t>(secondsAfter->value());
  choices.includeParsedRecords = parsed->isChecked();
  choices.note = ui::fromQString(note->text());
  choices.extraSources.clear();
  for (int row = 0; row < others->count(); ++row)
    if (others->item(row)->isSelected()) choices.extraSources.push_back(input.otherSources[row].first);
  choices.metricSets.clear();
  for (int row = 0; row < sets->count(); ++row)
    if (sets->item(row)->checkState() == Qt::Checked)
      choices.metricSets.push_back(input.metricSets[row].first);
  return true;
}

}  // namespace qv::app
