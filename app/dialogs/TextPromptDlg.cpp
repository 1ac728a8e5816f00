/*
 * Asks for one line of text in a modal dialog. The text starts as the initial value, is edited in
 * the box, and is copied back only when OK is accepted, cut to the maximum length. A maximum of
 * zero or less sets no limit of its own.
 */
#include "app/dialogs/TextPromptDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr int kPromptWidth = 380;

}  // namespace

CTextPromptDlg::CTextPromptDlg(QWidget* owner, std::u16string_view title, std::u16string_view prompt,
                               std::u16string_view initial, int maxLength)
    : QDialog(owner), text_(initial), maxLength_(maxLength) {
  OnInitDialog(title, prompt);
  ui::prepareDialog(this, true);
}

void CTextPromptDlg::OnInitDialog(std::u16string_view title, std::u16string_view prompt) {
  setWindowTitle(ui::toQString(title));
  auto* column = new QVBoxLayout(this);
  prompt_ = new QLabel(ui::toQString(prompt), this);
  // Names in the prompt may hold characters such as "<", which automatic format detection could
  // take for markup.
  prompt_->setTextFormat(Qt::PlainText);
  column->addWidget(prompt_);
  edit_ = new QLineEdit(this);
  // The limit holds for typing; a longer initial text is shown whole and cut only when read back.
  edit_->setText(ui::toQString(text_));
  // setMaxLength cuts text that is too long, so the limit starts at the larger value: with a
  // maximum of 10 and 14 characters given, it is 14.
  if (maxLength_ > 0) edit_->setMaxLength(std::max(maxLength_, static_cast<int>(text_.size())));
  // Once the user has shortened such a text to the maximum, the real limit takes over and it
  // cannot grow past it again.
  connect(edit_, &QLineEdit::textEdited, this, [this] {
    if (maxLength_ > 0 && edit_->maxLength() > maxLength_ && edit_->text().size() <= maxLength_)
      edit_->setMaxLength(maxLength_);
  });
  edit_->selectAll();
  column->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  // accept is virtual, so this connection reaches the override below, which stores the text before
  // the dialog closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  setMinimumWidth(kPromptWidth);
  edit_->setFocus();
}

void CTextPromptDlg::accept() {
  QString typed = edit_->text();
  if (maxLength_ > 0 && typed.size() > maxLength_) typed.truncate(maxLength_);
  text_ = ui::fromQString(typed);
  QDialog::accept();
}

std::optional<std::u16string> promptText(QWidget* owner, std::u16string_view title,
                                         std::u16string_view prompt, std::u16string_view initial,
                                         int maxLength) {
  CTextPromptDlg dialog(owner, title, prompt, initial, maxLength);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.text();
}

}  // namespace qv::app
