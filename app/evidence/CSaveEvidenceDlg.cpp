#include "app/evidence/CSaveEvidenceDlg.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/base/QtText.h"

namespace qv::app {

namespace {

constexpr int kNoteMaxChars = 2000;

QSpinBox* recordsBox(QWidget* parent, std::uint32_t value, const char* name) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(0, static_cast<int>(SaveEvidenceChoices::kMaxRecords));
  box->setValue(static_cast<int>(value));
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
  auto* form = new QFormLayout;
  QSpinBox* before = recordsBox(&dialog, choices.recordsBefore, "recordsBefore");
  QSpinBox* after = recordsBox(&dialog, choices.recordsAfter, "recordsAfter");
  form->addRow(QStringLiteral("Records &before each hit:"), before);
  form->addRow(QStringLiteral("Records &after each hit:"), after);
  auto* note = new QLineEdit(ui::toQString(choices.note), &dialog);
  note->setObjectName(QStringLiteral("note"));
  note->setMaxLength(kNoteMaxChars);
  note->setPlaceholderText(QStringLiteral("Why this is kept - for whoever reads the package later"));
  form->addRow(QStringLiteral("&Note:"), note);
  layout->addLayout(form);
  layout->addWidget(wrappedLabel(&dialog, input.redactionText));
  layout->addWidget(wrappedLabel(&dialog, input.storeText));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Save Evidence"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  choices.recordsBefore = static_cast<std::uint32_t>(before->value());
  choices.recordsAfter = static_cast<std::uint32_t>(after->value());
  choices.note = ui::fromQString(note->text());
  return true;
}

}  // namespace qv::app
