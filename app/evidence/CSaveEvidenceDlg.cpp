/*
 * Builds and runs a modal dialog for the context, sources, Metric Sets and note of an evidence
 * package, and writes the answers into the caller's `choices`. askSaveEvidence fills the widgets
 * from `input` and the starting `choices`, then blocks in the dialog's own event loop. Save
 * Evidence closes the dialog only when all four number boxes hold values in range. `choices` is
 * written after an accepted close, so a cancel leaves the caller's values untouched. The two lists
 * hand back ids by row number, which ties their rows to the order of the vectors in `input`.
 */
#include "app/evidence/CSaveEvidenceDlg.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "ui/base/QtText.h"

namespace qv::app {

namespace {

constexpr int kNoteMaxChars = 2000;

// A box of digits only; the number is read when Save Evidence is pressed.
QLineEdit* numberBox(QWidget* parent, std::uint32_t value, const char* name) {
  auto* box = new QLineEdit(QString::number(value), parent);
  box->setObjectName(QString::fromLatin1(name));
  // The pattern also matches an empty box and sets no upper bound, so both cases are left to
  // numberIn.
  box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
  return box;
}

// The box's unsigned number when it holds one no larger than `limit`.
std::optional<std::uint32_t> numberIn(const QLineEdit& box, std::uint32_t limit) {
  bool ok = false;
  const qulonglong value = box.text().toULongLong(&ok);
  // Empty text and a number too large for 64 bits both clear `ok`. With a limit of 1000, "1000" is
  // returned and "1001" is not; the limit itself fits 32 bits, so the cast below loses nothing.
  if (!ok || value > limit) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

QLabel* wrappedLabel(QWidget* parent, std::u16string_view text) {
  auto* label = new QLabel(ui::toQString(text), parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

bool askSaveEvidence(QWidget* owner, const SaveEvidenceDialogInput& input, SaveEvidenceChoices& choices) {
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("saveEvidenceDialog"));
  dialog.setWindowTitle(QStringLiteral("Save as Evidence"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(wrappedLabel(&dialog, input.headline));

  auto* context = new QGroupBox(QStringLiteral("Context around each hit"), &dialog);
  auto* grid = new QGridLayout(context);
  QLineEdit* before = numberBox(context, choices.recordsBefore, "recordsBefore");
  QLineEdit* after = numberBox(context, choices.recordsAfter, "recordsAfter");
  QLineEdit* secondsBefore = numberBox(context, choices.secondsBefore, "secondsBefore");
  QLineEdit* secondsAfter = numberBox(context, choices.secondsAfter, "secondsAfter");
  const auto addBox = [&](int row, int column, const QString& caption, QLineEdit* box) {
    auto* label = new QLabel(caption, context);
    label->setBuddy(box);
    grid->addWidget(label, row, column);
    grid->addWidget(box, row, column + 1);
  };
  addBox(0, 0, QStringLiteral("Records &before:"), before);
  addBox(0, 2, QStringLiteral("&after:"), after);
  addBox(1, 0, QStringLiteral("Seconds b&efore:"), secondsBefore);
  addBox(1, 2, QStringLiteral("a&fter:"), secondsAfter);
  layout->addWidget(context);

  layout->addWidget(
      new QLabel(QStringLiteral("Al&so keep these sources for the same time (click to choose):"), &dialog));
  auto* others = new QListWidget(&dialog);
  others->setObjectName(QStringLiteral("otherSources"));
  others->setSelectionMode(QAbstractItemView::MultiSelection);
  for (const auto& [documentId, label] : input.otherSources) others->addItem(ui::toQString(label));
  // An empty list stays visible but greyed.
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
    // Sets whose ids the caller already has in `choices` start out checked. An id with no row in
    // `input` is not shown, and it is gone from `choices` after an accept.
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
  QLabel* store = wrappedLabel(&dialog, input.storeText);
  store->setObjectName(QStringLiteral("storeText"));
  layout->addWidget(store);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Save Evidence"));
  // Filled by the accept handler and copied into `choices` after exec returns. A press that fails
  // at the third box has already changed the first two slots, which does no harm because the press
  // that closes the dialog writes all four again.
  std::array<std::uint32_t, 4> numbers{};
  // The button box's signal does not close the dialog by itself; only the accept() at the end of
  // this handler does. Capturing locals by reference works because exec runs within this function.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // All four boxes are read at every press; one out of range keeps the dialog open.
    const std::pair<QLineEdit*, std::uint32_t> boxes[] = {{before, SaveEvidenceChoices::kMaxRecords},
                                                          {after, SaveEvidenceChoices::kMaxRecords},
                                                          {secondsBefore, SaveEvidenceChoices::kMaxSeconds},
                                                          {secondsAfter, SaveEvidenceChoices::kMaxSeconds}};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const std::optional<std::uint32_t> number = numberIn(*boxes[i].first, boxes[i].second);
      if (!number) {
        // The range message takes the place of the store text in the same label.
        store->setText(QStringLiteral("Records: 0 to 1,000 on each side; seconds: 0 to 21,600 (6 hours)."));
        return;
      }
      numbers[i] = *number;
    }
    dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  note->setFocus();
  if (dialog.exec() != QDialog::Accepted) return false;
  choices.recordsBefore = numbers[0];
  choices.recordsAfter = numbers[1];
  choices.secondsBefore = numbers[2];
  choices.secondsAfter = numbers[3];
  choices.includeParsedRecords = parsed->isChecked();
  choices.note = ui::fromQString(note->text());
  // Row n of the list is element n of `input.otherSources`: the rows were added in that order and
  // the list is never sorted. Sorting it would return the wrong ids.
  choices.extraSources.clear();
  for (int row = 0; row < others->count(); ++row)
    if (others->item(row)->isSelected()) choices.extraSources.push_back(input.otherSources[row].first);
  // Cleared first because the starting ids were only used to set the check marks; without this,
  // checked sets would appear twice.
  choices.metricSets.clear();
  for (int row = 0; row < sets->count(); ++row)
    if (sets->item(row)->checkState() == Qt::Checked)
      choices.metricSets.push_back(input.metricSets[row].first);
  return true;
}

}  // namespace qv::app
