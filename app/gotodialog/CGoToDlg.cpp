/*
 * Builds the Go To window around its model and keeps the two in step. Choosing a kind of target
 * refills the box and hint from the model, and Go hands the typed text back to it, closing the
 * dialog only when the model returns a result. Otherwise the dialog stays open with the model's
 * error in the hint line.
 */
#include "app/gotodialog/CGoToDlg.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr int kGoToHintLines = 3;
// The template's 250 dialog units across, in average characters of the dialog's font.
constexpr int kGoToWidthChars = 62;

}  // namespace

CGoToDlg::CGoToDlg(GoToDialogState state, QWidget* parent) : QDialog(parent), model_(std::move(state)) {
  setWindowTitle(ui::toQString(model_.title()));

  auto* layout = new QVBoxLayout(this);
  auto* choiceRow = new QHBoxLayout;
  auto* group = new QButtonGroup(this);
  const std::array<const char*, 3> labels = {"&Line number", "&Byte offset", "&Date and time"};
  // The index doubles as the GoToChoice value, here and in choiceButton(), so the labels must
  // stand in the order of that enum.
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    choices_[i] = new QRadioButton(QString::fromLatin1(labels[i]), this);
    group->addButton(choices_[i]);
    choiceRow->addWidget(choices_[i]);
    const auto choice = static_cast<GoToChoice>(i);
    // clicked comes from the user's action and not from setChecked(), so choose() can check the
    // button without calling itself again.
    connect(choices_[i], &QRadioButton::clicked, this, [this, choice] {
      choose(choice);
      box_->setFocus(Qt::OtherFocusReason);
    });
    // An access key (Alt+L, Alt+B, Alt+D) chooses at once and leaves the typing to the box; the
    // button's own handling would keep the focus on itself and choose only after its click animation.
    choices_[i]->installEventFilter(this);
  }
  layout->addLayout(choiceRow);

  box_ = new QLineEdit(this);
  box_->setMaxLength(static_cast<int>(GoToDialogModel::kMaxInput));
  connect(box_, &QLineEdit::textEdited, this, [this] { onBoxEdited(); });
  layout->addWidget(box_);

  hint_ = new QLabel(this);
  hint_->setWordWrap(true);
  hint_->setMinimumHeight(hint_->fontMetrics().lineSpacing() * kGoToHintLines);
  hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(hint_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  go_ = new QPushButton(QStringLiteral("Go"), this);
  go_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(go_, &QPushButton::clicked, this, [this] { onGo(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(go_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  setMinimumWidth(fontMetrics().averageCharWidth() * kGoToWidthChars);
  // Comes after every widget exists, since choose() writes to the box, the Go button and the hint.
  choose(model_.choice());
  box_->setFocus();
  ui::prepareDialog(this, true);
}

void CGoToDlg::choose(GoToChoice choice) {
  // The model switches first: the button state, box text and hint below are all read from it for
  // the new choice.
  model_.choose(choice);
  choiceButton(choice)->setChecked(true);
  go_->setEnabled(model_.goEnabled());
  filling_ = true;
  box_->setText(ui::toQString(model_.boxText()));
  box_->selectAll();
  filling_ = false;
  showHint();
}

bool CGoToDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Shortcut) {
    for (std::size_t i = 0; i < choices_.size(); ++i) {
      if (watched != choices_[i]) continue;
      const auto choice = static_cast<GoToChoice>(i);
      // The box keeps what was typed when its choice is chosen again.
      if (model_.choice() != choice) choose(choice);
      box_->setFocus(Qt::ShortcutFocusReason);
      box_->selectAll();
      // Returning true keeps the shortcut from the button, whose own handling would follow
      // otherwise.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CGoToDlg::onBoxEdited() {
  if (filling_) return;
  // Read before boxEdited(), which may change the role. Only a shown error needs redrawing on an
  // edit; a plain hint is left as it is.
  const bool wasError = model_.hintRole() == GoToHintRole::error;
  model_.boxEdited();
  if (wasError) showHint();
}

void CGoToDlg::onGo() {
  const QString typed = box_->text().left(static_cast<int>(GoToDialogModel::kMaxInput));
  // An empty result means the input was refused; the model's hint then carries the reason that
  // showInputError() displays.
  result_ = model_.go(ui::fromQString(typed));
  if (result_) {
    accept();
    return;
  }
  showInputError();
}

void CGoToDlg::showInputError() {
  showHint();
  box_->setFocus();
  box_->selectAll();
}

void CGoToDlg::showHint() {
  const bool error = model_.hintRole() == GoToHintRole::error;
  hint_->setText(ui::toQString(model_.hint()));
  QPalette palette = hint_->palette();
  const ui::Theme& theme = ui::currentTheme();
  palette.setColor(QPalette::WindowText, error ? theme.error : theme.textMuted);
  hint_->setPalette(palette);
  // The hint is wrapped, never cut: the dialog grows to hold the lines of its widest text.
  const QMargins margins = layout()->contentsMargins();
  // Before the first layout the label's own width says little, so the dialog's minimum width less
  // the margins serves as a floor: 620 with margins of 11 on both sides gives 598.
  const int width = std::max(hint_->width(), minimumWidth() - margins.left() - margins.right());
  const int lines = hint_->fontMetrics().lineSpacing() * kGoToHintLines;
  // Three lines are reserved even for a short hint. With a line spacing of 16 that is 48 pixels,
  // and a text wrapping to five lines raises it to about 80.
  hint_->setMinimumHeight(std::max(lines, hint_->heightForWidth(width)));
  if (isVisible()) {
    // The layout has to take in the new minimum height before sizeHint() is asked. The maximum
    // with the current size lets the dialog grow but not shrink, keeping a size the user has set.
    layout()->activate();
    resize(std::max(this->width(), sizeHint().width()), std::max(height(), sizeHint().height()));
  }
}

std::optional<GoToResult> runGoToDialog(const GoToDialogState& state, QWidget* owner) {
  CGoToDlg dialog(state, owner);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // This is CGoToDlg's result(), which hides QDialog's integer one; the value is copied out before
  // the dialog is destroyed.
  return dialog.result();
}

}  // namespace qv::app
