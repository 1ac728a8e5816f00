/*
 * Asks the user for the name and description of a saved search in a modal dialog and gives both
 * back, or nothing when it is cancelled. The two fields are held to their rules at different
 * moments: the description is cut to its limit at every change, while the name is put to the
 * validator only when OK is pressed. A refused name keeps the dialog open, so the fields are read
 * only after an accepted close.
 */
#include "app/advancedsearch/CSavedSearchNameDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

#include "search/saved/SavedSearchRules.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/SessionOnlyTitle.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

CSavedSearchNameDlg::CSavedSearchNameDlg(QWidget* owner, const std::u16string& title,
                                         const std::u16string& name, const std::u16string& description,
                                         NameRule validator, const std::u16string& note)
    : QDialog(owner), validator_(std::move(validator)) {
  setWindowTitle(ui::toQString(title));
  appendSessionOnlyTitle(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("&Name:"), this));
  name_ = new QLineEdit(ui::toQString(name), this);
  name_->setObjectName(QStringLiteral("name"));
  name_->setMaxLength(kMaxName);
  layout->addWidget(name_);
  layout->addWidget(new QLabel(QStringLiteral("&Description (optional):"), this));
  description_ = new QPlainTextEdit(this);
  description_->setObjectName(QStringLiteral("description"));
  layout->addWidget(description_);
  descriptionNote_ = new QLabel(this);
  descriptionNote_->setObjectName(QStringLiteral("descriptionNote"));
  descriptionNote_->setWordWrap(true);
  descriptionNote_->hide();
  layout->addWidget(descriptionNote_);
  // Connected before the initial text is set, so a description passed in over the limit is cut and
  // reported as well. The slot writes to `descriptionNote_`, which must therefore exist by now.
  QObject::connect(description_, &QPlainTextEdit::textChanged, this, [this] { limitDescription(); });
  description_->setPlainText(ui::toQString(description));
  note_ = new QLabel(ui::toQString(note), this);
  note_->setObjectName(QStringLiteral("note"));
  note_->setWordWrap(true);
  layout->addWidget(note_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
  layout->addWidget(buttons);
  name_->setFocus();
  // With the proposed name selected, typing replaces it at once.
  name_->selectAll();
  ui::prepareDialog(this, true);
}

// The box stops at the limit as a single-line field does: what a paste or typing brings beyond it is
// not kept, and the line under the box says so.
void CSavedSearchNameDlg::limitDescription() {
  const QString text = description_->toPlainText();
  if (text.size() <= kMaxDescription) return;
  qsizetype kept = kMaxDescription;
  // With a limit of 2,000, a high surrogate at index 1,999 would lose its low half at index 2,000,
  // so 1,999 units are kept.
  if (text.at(kept - 1).isHighSurrogate()) --kept;  // a character is kept whole or not at all
  // Keeps the replacement below from raising textChanged and entering this method again.
  const QSignalBlocker quiet(description_);
  description_->setPlainText(text.left(kept));
  // Replacing the whole text puts the cursor at the start; typing should go on at the end.
  description_->moveCursor(QTextCursor::End);
  descriptionNote_->setText(
      QStringLiteral("A description holds at most 2,000 characters: the text after them was not kept."));
  descriptionNote_->show();
}

SavedSearchName CSavedSearchNameDlg::chosen() const {
  SavedSearchName chosen;
  chosen.name = ui::fromQString(name_->text());
  std::u16string description = ui::fromQString(description_->toPlainText().left(kMaxDescription));
  std::erase(description, u'\r');
  chosen.description = std::move(description);
  return chosen;
}

void CSavedSearchNameDlg::accept() {
  // Without a validator, any name passes.
  const Checked<void> named = validator_ ? validator_(ui::fromQString(name_->text())) : Checked<void>();
  if (!named) {
    QApplication::beep();
    // The problem takes the place of the note given at construction.
    note_->setText(ui::toQString(named.problem()));
    name_->setFocus();
    return;
  }
  QDialog::accept();
}

std::optional<SavedSearchName> askSavedSearchName(QWidget* owner, const std::u16string& title,
                                                  const std::u16string& name,
                                                  const std::u16string& description) {
  CSavedSearchNameDlg dialog(
      owner, title, name, description, checkSavedSearchName,
      u"A saved search keeps the criteria - sources, conditions, time - never results.");
  // Anything but an accepted close, Esc included, yields no value, which callers can tell from an
  // empty description.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.chosen();
}

}  // namespace qv::app
