/*
 * Edits a working copy of the favourite id texts, choice_.favorites, and shows it as rows in the
 * same order, so a row number is also an index into that vector. Moving, removing and adding
 * change the vector first and then rebuild the rows with fill; adding and removing also rebuild
 * the add list, which offers the candidates that are not favourites yet. Both rebuilds end in
 * updateButtons, which derives the buttons and the note from the current row.
 * runFavoriteFormatsDlg returns the copy only after the dialog was accepted, so Cancel drops it.
 */
#include "app/formats/CFavoriteFormatsDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/settings/SettingsFile.h"
#include "documents/favourites/FavoriteFormats.h"
#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

CFavoriteFormatsDlg::CFavoriteFormatsDlg(QWidget* parent, std::vector<std::u16string> favorites,
                                         std::vector<FavoriteCandidate> candidates)
    : QDialog(parent), candidates_(std::move(candidates)) {
  // Must be set before OnInitDialog, whose fill and fillAddList read it.
  choice_.favorites = std::move(favorites);
  OnInitDialog();
}

void CFavoriteFormatsDlg::OnInitDialog() {
  setWindowTitle(QStringLiteral("Favorite Formats"));
  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel(
      QStringLiteral("&Favorites - listed first in View As and the format lists, in this order:"), this);
  layout->addWidget(caption);
  auto* row = new QHBoxLayout;
  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHeaderLabels({QStringLiteral("Format"), QStringLiteral("Kind")});
  list_->header()->resizeSection(0, 230);
  list_->header()->resizeSection(1, 110);
  caption->setBuddy(list_);
  row->addWidget(list_, 1);
  auto* side = new QVBoxLayout;
  upButton_ = new QPushButton(QStringLiteral("Move &Up"), this);
  downButton_ = new QPushButton(QStringLiteral("Move Do&wn"), this);
  removeButton_ = new QPushButton(QStringLiteral("Re&move"), this);
  editButton_ = new QPushButton(QStringLiteral("&Edit..."), this);
  for (QPushButton* button : {upButton_, downButton_, removeButton_, editButton_}) {
    // A QPushButton in a dialog is auto-default unless told otherwise, and Enter would then press
    // the focused side button instead of OK.
    button->setAutoDefault(false);
    side->addWidget(button);
  }
  side->addStretch(1);
  row->addLayout(side);
  layout->addLayout(row, 1);
  note_ = new QLabel(this);
  // Descriptions and ids can hold any characters; plain text keeps Qt from reading them as markup.
  note_->setTextFormat(Qt::PlainText);
  note_->setWordWrap(true);
  layout->addWidget(note_);
  auto* addRow = new QHBoxLayout;
  auto* addCaption = new QLabel(QStringLiteral("A&dd a format:"), this);
  addList_ = new QComboBox(this);
  addCaption->setBuddy(addList_);
  addButton_ = new QPushButton(QStringLiteral("&Add"), this);
  addButton_->setAutoDefault(false);
  addRow->addWidget(addCaption);
  addRow->addWidget(addList_, 1);
  addRow->addWidget(addButton_);
  layout->addLayout(addRow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(upButton_, &QPushButton::clicked, this, [this] { move(-1); });
  connect(downButton_, &QPushButton::clicked, this, [this] { move(1); });
  connect(removeButton_, &QPushButton::clicked, this, [this] { removeSelected(); });
  connect(editButton_, &QPushButton::clicked, this, [this] { editSelected(); });
  connect(addButton_, &QPushButton::clicked, this, [this] { addChosen(); });
  // A double click does not pass through the Edit button, so its disabled state does not stop it;
  // editSelected checks the candidate itself.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { editSelected(); });
  connect(list_, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
  // Filling waits until the widgets exist, because updateButtons touches the four side buttons,
  // the note, the add list and its button.
  fill(0);
  fillAddList();
  resize(560, 400);
  ui::prepareDialog(this, true);
  list_->setFocus();
}

// Exact match on the id text. The pointer goes into candidates_, which stays unchanged after
// construction, so it remains valid while the dialog lives.
const FavoriteCandidate* CFavoriteFormatsDlg::candidateOf(std::u16string_view idText) const {
  const auto found = std::find_if(candidates_.begin(), candidates_.end(),
                                  [&](const FavoriteCandidate& c) { return c.idText == idText; });
  return found != candidates_.end() ? &*found : nullptr;
}

// Null has two meanings: no row is current (index -1), or the favourite there has no candidate.
// updateButtons tests the row to tell them apart.
const FavoriteCandidate* CFavoriteFormatsDlg::selectedCandidate() const {
  const int row = list_->indexOfTopLevelItem(list_->currentItem());
  if (row < 0 || static_cast<std::size_t>(row) >= choice_.favorites.size()) return nullptr;
  return candidateOf(choice_.favorites[static_cast<std::size_t>(row)]);
}

// Rebuilds the rows from choice_.favorites. A favourite without a candidate keeps its row, shown
// by its id text, so rows and vector stay in step.
void CFavoriteFormatsDlg::fill(int selected) {
  list_->clear();
  for (const std::u16string& idText : choice_.favorites) {
    const FavoriteCandidate* candidate = candidateOf(idText);
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, ui::toQString(candidate != nullptr ? candidate->name : idText));
    item->setText(
        1, candidate != nullptr ? ui::toQString(candidate->kindText) : QStringLiteral("not installed"));
  }
  // The count test comes first because std::clamp needs its low bound not above its high one; with
  // no rows the range would be 0 to -1.
  if (list_->topLevelItemCount() > 0)
    list_->setCurrentItem(list_->topLevelItem(std::clamp(selected, 0, list_->topLevelItemCount() - 1)));
  updateButtons();
}

// addIds_ grows together with the combo box, so addChosen can use the current index for both.
// Skipping a candidate must skip it in both.
void CFavoriteFormatsDlg::fillAddList() {
  addList_->clear();
  addIds_.clear();
  for (const FavoriteCandidate& candidate : candidates_) {
    if (std::find(choice_.favorites.begin(), choice_.favorites.end(), candidate.idText) !=
        choice_.favorites.end())
      continue;
    addList_->addItem(ui::toQString(candidate.name));
    addIds_.push_back(candidate.idText);
  }
  if (addList_->count() > 0) addList_->setCurrentIndex(0);
  updateButtons();
}

void CFavoriteFormatsDlg::updateButtons() {
  const int row = list_->indexOfTopLevelItem(list_->currentItem());
  const int count = list_->topLevelItemCount();
  upButton_->setEnabled(row > 0);
  // With three rows, row 2 cannot move down since 2 + 1 < 3 is false; row 1 can.
  downButton_->setEnabled(row >= 0 && row + 1 < count);
  removeButton_->setEnabled(row >= 0);
  const FavoriteCandidate* candidate = selectedCandidate();
  editButton_->setEnabled(candidate != nullptr && candidate->editable);
  addButton_->setEnabled(addList_->count() > 0 && choice_.favorites.size() < kMaxFavoriteFormats);
  // The row is tested before the candidate, since a null candidate alone would not tell an empty
  // selection from a profile that is not installed.
  if (row < 0 || static_cast<std::size_t>(row) >= choice_.favorites.size())
    note_->clear();
  else if (candidate != nullptr)
    note_->setText(ui::toQString(candidate->description));
  else
    note_->setText(ui::toQString(choice_.favorites[static_cast<std::size_t>(row)] +
                                 u" - this profile is not installed. It stays a favorite and comes back when "
                                 u"the profile is installed again."));
}

void CFavoriteFormatsDlg::move(int direction) {
  const int row = list_->indexOfTopLevelItem(list_->currentItem());
  if (row < 0 || !moveFavoriteFormat(choice_.favorites, static_cast<std::size_t>(row), direction)) return;
  // The selection follows the moved favourite, so repeated clicks carry the same one further.
  fill(row + direction);
}

void CFavoriteFormatsDlg::removeSelected() {
  const int row = list_->indexOfTopLevelItem(list_->currentItem());
  if (row < 0 || static_cast<std::size_t>(row) >= choice_.favorites.size()) return;
  choice_.favorites.erase(choice_.favorites.begin() + row);
  // The same row number now selects the favourite that followed. After removing row 2 of three,
  // fill clamps 2 to 1, the new last row.
  fill(row);
  // Offers the removed format again, but only if it is a candidate: a profile that is not
  // installed cannot be added back here.
  fillAddList();
}

void CFavoriteFormatsDlg::addChosen() {
  const int index = addList_->currentIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= addIds_.size()) return;
  if (!toggleFavoriteFormatId(choice_.favorites, addIds_[static_cast<std::size_t>(index)])) return;
  // Selects the last row, then fillAddList drops the added format from the offers.
  fill(static_cast<int>(choice_.favorites.size()) - 1);
  fillAddList();
}

void CFavoriteFormatsDlg::editSelected() {
  const FavoriteCandidate* candidate = selectedCandidate();
  if (candidate == nullptr || !candidate->editable) return;
  // Accepting, rather than just closing, lets the caller receive list changes made so far along
  // with the profile to edit.
  choice_.editIdText = candidate->idText;
  accept();
}

std::optional<FavoriteFormatsChoice> runFavoriteFormatsDlg(QWidget* parent,
                                                           std::vector<std::u16string> favorites,
                                                           std::vector<FavoriteCandidate> candidates) {
  CFavoriteFormatsDlg dialog(parent, std::move(favorites), std::move(candidates));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.choice();
}

}  // namespace qv::app
