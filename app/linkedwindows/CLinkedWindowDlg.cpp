/*
 * Turns a LinkedWindowChoice into four radio buttons, a multi-select list and a check box, and
 * reads them back into a new LinkedWindowChoice. askLinkedWindowContent runs the whole path: the
 * constructor fills the widgets from the initial choice, exec() waits for the user, and choice()
 * is read after acceptance. The widgets are the dialog's only state, so list rows must keep the
 * order of `sources`. Clicks and selection changes both end in updateEnabling.
 */
#include "app/linkedwindows/CLinkedWindowDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/transfer/TransferTargets.h"
#include "core/base/Format.h"
#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {
namespace {

// These values are both the button group's ids and the indices into buttons_. The first three
// equal LinkedWindowChoice::content; kChosenSources has no content value of its own and is told
// from kAllSources by a non-empty `chosen`.
enum ChoiceButton { kEmptyWindow = 0, kCurrentSource = 1, kAllSources = 2, kChosenSources = 3 };

}  // namespace

CLinkedWindowDlg::CLinkedWindowDlg(QWidget* owner, const std::vector<std::u16string>& sources,
                                   std::optional<std::size_t> current, const LinkedWindowChoice& choice)
    : QDialog(owner) {
  setWindowTitle(QStringLiteral("New Linked Window"));
  // The current source by pointer: an index outside the list offers none.
  const std::u16string* currentSource =
      current.has_value() && *current < sources.size() ? &sources[*current] : nullptr;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Open in the new window:"), this));
  auto* group = new QButtonGroup(this);
  // The source name is escaped because Qt reads a single & in a button's text as the mark of its
  // shortcut letter.
  const std::u16string labels[4] = {u"&Empty window",
                                    currentSource != nullptr
                                        ? u"&Current source (" + escapeMenuAmpersands(*currentSource) + u")"
                                        : u"&Current source",
                                    format(u"&All open sources ({})", sources.size()), u"C&hoose sources:"};
  for (int i = 0; i < 4; ++i) {
    buttons_[i] = new QRadioButton(ui::toQString(labels[i]), this);
    group->addButton(buttons_[i], i);
    layout->addWidget(buttons_[i]);
  }
  list_ = new QListWidget(this);
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  for (const std::u16string& name : sources) list_->addItem(ui::toQString(name));
  // Indices that no longer fit the list are skipped: with 3 sources, {0, 5} selects row 0. This
  // runs before itemSelectionChanged is connected, so restoring rows does not switch the radio
  // choice.
  for (const std::uint64_t index : choice.chosen)
    if (index < sources.size()) list_->item(static_cast<int>(index))->setSelected(true);
  layout->addWidget(list_);
  positions_ =
      new QCheckBox(QStringLiteral("Start at the same &positions (caret, LIVE or paused, wrap)"), this);
  positions_->setChecked(choice.copyViewState);
  layout->addWidget(positions_);
  auto* note =
      new QLabel(QStringLiteral("A linked window is a separate Varnek process with its own view of the "
                                "files - for another monitor. Alerts, background monitoring and the tray "
                                "icon stay with the main window."),
                 this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* box = new QDialogButtonBox(this);
  open_ = box->addButton(QStringLiteral("&Open Window"), QDialogButtonBox::AcceptRole);
  open_->setDefault(true);
  box->addButton(QDialogButtonBox::Cancel);
  QObject::connect(box, &QDialogButtonBox::accepted, this, [this] { accept(); });
  QObject::connect(box, &QDialogButtonBox::rejected, this, [this] { reject(); });
  layout->addWidget(box);

  buttons_[kCurrentSource]->setEnabled(currentSource != nullptr);
  buttons_[kAllSources]->setEnabled(!sources.empty());
  buttons_[kChosenSources]->setEnabled(!sources.empty());
  // A choice that cannot be offered falls back. Content 1 without a current source becomes all
  // sources, or the empty window when there are none; content 2 with chosen {0, 2} checks the
  // chosen sources, and with chosen empty it checks all.
  int checked = kEmptyWindow;
  if (choice.content == 1 && currentSource != nullptr) {
    checked = kCurrentSource;
  } else if (choice.content != 0 && !sources.empty()) {
    checked = choice.content == 2 && !choice.chosen.empty() ? kChosenSources : kAllSources;
  }
  buttons_[checked]->setChecked(true);
  // idClicked comes from user clicks and not from setChecked, so code that checks a button itself
  // has to call updateEnabling afterwards.
  QObject::connect(group, &QButtonGroup::idClicked, this, [this](int) { updateEnabling(); });
  QObject::connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    buttons_[kChosenSources]->setChecked(true);
    updateEnabling();
  });
  updateEnabling();
  ui::prepareDialog(this, true);
}

void CLinkedWindowDlg::updateEnabling() {
  // The list stays enabled under every radio choice, since selecting a row is also a way to pick
  // the chosen sources.
  list_->setEnabled(list_->count() > 0);
  // Accepting the chosen sources with no row selected would give content 2 with an empty `chosen`,
  // which means all sources.
  open_->setEnabled(!(buttons_[kChosenSources]->isChecked() && list_->selectedItems().isEmpty()));
  positions_->setEnabled(!buttons_[kEmptyWindow]->isChecked());
}

LinkedWindowChoice CLinkedWindowDlg::choice() const {
  LinkedWindowChoice made;
  if (buttons_[kEmptyWindow]->isChecked()) {
    made.content = 0;
  } else if (buttons_[kCurrentSource]->isChecked()) {
    made.content = 1;
  } else {
    made.content = 2;
    // Row numbers serve as source indices and come out ascending: rows 0 and 2 give {0, 2}. For
    // all sources `chosen` is left empty.
    if (buttons_[kChosenSources]->isChecked())
      for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected()) made.chosen.push_back(static_cast<std::uint64_t>(row));
  }
  // The box's state is returned even when the empty window has disabled it.
  made.copyViewState = positions_->isChecked();
  return made;
}

std::optional<LinkedWindowChoice> askLinkedWindowContent(QWidget* owner,
                                                         const std::vector<std::u16string>& sources,
                                                         std::optional<std::size_t> current,
                                                         const LinkedWindowChoice& initial) {
  CLinkedWindowDlg dialog(owner, sources, current, initial);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.choice();
}

}  // namespace qv::app
