#include "app/advancedsearch/CSavedSearchNameDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "search/saved/SavedSearchRules.h"
#include "ui/base/QtText.h"

namespace qv::app {

CSavedSearchNameDlg::CSavedSearchNameDlg(QWidget* owner, const std::u16string& title,
                                         const std::u16string& name, const std::u16string& description)
    : QDialog(owner) {
  setWindowTitle(ui::toQString(title));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("&Name:"), this));
  name_ = new QLineEdit(ui::toQString(name), this);
  name_->setMaxLength(kMaxName);
  layout->addWidget(name_);
  layout->addWidget(new QLabel(QStringLiteral("&Description (optional):"), this));
  description_ = new QPlainTextEdit(this);
  description_->setPlainText(ui::toQString(description));
  layout->addWidget(description_);
  note_ = new QLabel(
      QStringLiteral("A saved search keeps the criteria - sources, conditions, time - never results."), this);
  note_->setWordWrap(true);
  layout->addWidget(note_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
  layout->addWidget(buttons);
  name_->setFocus();
  name_->selectAll();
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
  const std::u16string problem = checkSavedSearchName(ui::fromQString(name_->text()));
  if (!problem.empty()) {
    QApplication::beep();
    note_->setText(ui::toQString(problem));
    name_->setFocus();
    return;
  }
  QDialog::accept();
}

std::optional<SavedSearchName> askSavedSearchName(QWidget* owner, const std::u16string& title,
                                                  const std::u16string& name,
                                                  const std::u16string& description) {
  CSavedSearchNameDlg dialog(owner, title, name, description);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.chosen();
}

}  // namespace qv::app
