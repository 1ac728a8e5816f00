/*
 * Lets the user pick one format from a list, optionally with a row for no folder default, and
 * hands the choice back to the caller. The request supplies the choices, the preselected format
 * and the texts. The visible rows and entries_ are built side by side, so a row number is also the
 * index of its format. Moving through the list rewrites the note that tells what saving would do,
 * and run() returns the result once the modal dialog closes.
 */
#include "app/formatpick/CFormatPickDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/Format.h"
#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

CFormatPickDlg::CFormatPickDlg(QWidget* parent, FormatPickRequest request)
    : QDialog(parent), request_(std::move(request)) {
  OnInitDialog();
}

// Order matters here: widgets first, then signals, then rows. Each entry is stored before its row
// is added, so a row change signalled during filling finds its format.
void CFormatPickDlg::OnInitDialog() {
  setWindowTitle(ui::toQString(request_.title));
  auto* layout = new QVBoxLayout(this);
  prompt_ = new QLabel(ui::toQString(request_.prompt), this);
  prompt_->setWordWrap(true);
  layout->addWidget(prompt_);
  auto* label = new QLabel(QStringLiteral("&Format:"), this);
  layout->addWidget(label);
  list_ = new QListWidget(this);
  label->setBuddy(list_);
  layout->addWidget(list_, 1);
  note_ = new QLabel(this);
  note_->setWordWrap(true);
  // The note contains a path and a pattern, which must appear literally and not be read as markup.
  note_->setTextFormat(Qt::PlainText);
  layout->addWidget(note_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
  save->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { onSave(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { onSave(); });
  connect(list_, &QListWidget::currentRowChanged, this, [this] { updateNote(); });

  // An empty entry stands for this row and shifts the choices by one: with it, choice 1 sits in
  // row 2.
  if (request_.allowNone) {
    entries_.emplace_back(std::nullopt);
    list_->addItem(QStringLiteral("(no folder default)"));
  }
  bool currentListed = false;
  for (std::size_t i = 0; i < request_.choices.size(); ++i) {
    entries_.emplace_back(request_.choices[i].format);
    list_->addItem(ui::toQString(formatChoiceText(request_.choices, i, request_.choices[i].format)));
    if (request_.current && sameFormat(*request_.current, request_.choices[i].format)) currentListed = true;
  }
  // A current format missing from the choices gets a row of its own at the end. Without it another
  // row would be preselected, and saving at once would change the setting.
  if (request_.current && !currentListed) {
    entries_.emplace_back(*request_.current);
    list_->addItem(ui::toQString(formatChoiceName(request_.choices, *request_.current)));
  }
  // With no current format the empty entry matches. If that row was not offered either, nothing
  // matches and row 0 stays selected.
  int selected = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const bool match =
        request_.current ? entries_[i] && sameFormat(*entries_[i], *request_.current) : !entries_[i];
    if (match) {
      selected = static_cast<int>(i);
      break;
    }
  }
  list_->setCurrentRow(selected);
  // Called directly because no signal comes when the row set above was already current.
  updateNote();
  list_->setFocus();
  resize(520, 420);
  ui::prepareDialog(this, true);
}

// An empty result has two meanings: a row out of range, or the row for no default.
std::optional<FormatReference> CFormatPickDlg::formatAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= entries_.size()) return std::nullopt;
  return entries_[static_cast<std::size_t>(row)];
}

// A rule pattern in the request decides the wording first; otherwise the text depends on whether
// the row carries a format.
void CFormatPickDlg::updateNote() {
  const std::optional<FormatReference> chosen = formatAt(list_->currentRow());
  const std::u16string id = chosen ? formatIdText(*chosen) : std::u16string();
  std::u16string text;
  if (!request_.rulePattern.empty()) {
    text = format(u"Writes {}: the rule \"{}\" -> {}", request_.configPath, request_.rulePattern, id);
  } else if (chosen) {
    text = format(u"Writes {}: the folder default -> {}", request_.configPath, id);
  } else {
    text = format(u"Removes the folder default from {}", request_.configPath);
  }
  note_->setText(ui::toQString(text));
}

void CFormatPickDlg::onSave() {
  const int row = list_->currentRow();
  // Checks the range itself instead of using formatAt(), which could not tell a missing selection
  // from the row for no default.
  if (row < 0 || static_cast<std::size_t>(row) >= entries_.size()) return;
  // Fills the outer optional even when the entry is empty, which keeps "saved with no default"
  // apart from "never saved". It must precede accept(), as run() reads it once exec() returns.
  result_ = entries_[static_cast<std::size_t>(row)];
  accept();
}

std::optional<std::optional<FormatReference>> CFormatPickDlg::run(QWidget* parent,
                                                                  FormatPickRequest request) {
  CFormatPickDlg dialog(parent, std::move(request));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.result_;
}

}  // namespace qv::app
