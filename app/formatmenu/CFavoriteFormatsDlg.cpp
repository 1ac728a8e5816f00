/*
 * Edits a private copy of the favourite formats and hands it back only after OK. Two parallel
 * vectors hold the formats and their shown texts, and every move or removal changes both at the
 * same index. The list widget is then rebuilt from the texts, and selecting a row in it sets which
 * buttons can be used.
 */
#include "app/formatmenu/CFavoriteFormatsDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/favourites/FavoriteFormats.h"
#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

CFavoriteFormatsDlg::CFavoriteFormatsDlg(QWidget* parent, std::vector<std::u16string> favorites,
                                         std::vector<std::u16string> names)
    : QDialog(parent), favorites_(std::move(favorites)), names_(std::move(names)) {
  // Gives each favourite a text, empty if one was missing, so that one row number is valid in both
  // vectors.
  names_.resize(favorites_.size());
  OnInitDialog();
}

void CFavoriteFormatsDlg::OnInitDialog() {
  setWindowTitle(QStringLiteral("Favorite Formats"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      QStringLiteral("Favorite formats are listed first in View As and in every format picker."), this));
  auto* row = new QHBoxLayout;
  list_ = new QListWidget(this);
  row->addWidget(list_, 1);
  auto* side = new QVBoxLayout;
  upButton_ = new QPushButton(QStringLiteral("Move &Up"), this);
  downButton_ = new QPushButton(QStringLiteral("Move &Down"), this);
  removeButton_ = new QPushButton(QStringLiteral("&Remove"), this);
  for (QPushButton* button : {upButton_, downButton_, removeButton_}) {
    // Otherwise Enter would press the side button that has the focus instead of OK.
    button->setAutoDefault(false);
    side->addWidget(button);
  }
  side->addStretch(1);
  row->addLayout(side);
  layout->addLayout(row, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(upButton_, &QPushButton::clicked, this, [this] { move(-1); });
  connect(downButton_, &QPushButton::clicked, this, [this] { move(1); });
  connect(removeButton_, &QPushButton::clicked, this, [this] { removeSelected(); });
  // Connected before the first fill, so that selecting the first row already sets the buttons. In
  // a list of three, row 0 can only move down and row 2 only up.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int current) {
    upButton_->setEnabled(current > 0);
    downButton_->setEnabled(current >= 0 && current + 1 < list_->count());
    removeButton_->setEnabled(current >= 0);
  });
  fill(0);
  resize(420, 360);
  ui::prepareDialog(this, true);
}

void CFavoriteFormatsDlg::fill(int selected) {
  list_->clear();
  for (const std::u16string& name : names_) list_->addItem(ui::toQString(u"\u2605 " + name));
  // No row can be selected in an empty list, so the buttons are disabled here directly.
  if (list_->count() == 0) {
    upButton_->setEnabled(false);
    downButton_->setEnabled(false);
    removeButton_->setEnabled(false);
    return;
  }
  // After the last of three rows is removed, row 2 is asked for but only two are left, so row 1 is
  // selected.
  list_->setCurrentRow(std::min(selected, list_->count() - 1));
}

void CFavoriteFormatsDlg::move(int direction) {
  const int row = list_->currentRow();
  // The swap below does not check its range; it relies on a false result here for a step beyond
  // either end.
  if (row < 0 || !moveFavoriteFormat(favorites_, static_cast<std::size_t>(row), direction)) return;
  std::swap(names_[static_cast<std::size_t>(row)], names_[static_cast<std::size_t>(row + direction)]);
  // The selection follows the moved entry, so repeated clicks carry the same format further.
  fill(row + direction);
}

void CFavoriteFormatsDlg::removeSelected() {
  const int row = list_->currentRow();
  if (row < 0 || static_cast<std::size_t>(row) >= favorites_.size()) return;
  favorites_.erase(favorites_.begin() + row);
  names_.erase(names_.begin() + row);
  // The same row number now selects the entry that followed the removed one.
  fill(row);
}

std::optional<std::vector<std::u16string>> CFavoriteFormatsDlg::run(QWidget* parent,
                                                                    std::vector<std::u16string> favorites,
                                                                    std::vector<std::u16string> names) {
  CFavoriteFormatsDlg dialog(parent, std::move(favorites), std::move(names));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // An emptied list confirmed with OK comes back as an empty vector, which callers must tell apart
  // from the nothing of a cancel.
  return dialog.favorites_;
}

}  // namespace qv::app
