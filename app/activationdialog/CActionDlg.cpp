/*
 * Lets the user pair one target with one duration. The rows of both lists follow targets_ and
 * kActivationDurationsMs in order, and onOk turns the selected row numbers back into a target and
 * a duration. The result is stored in chosen_ just before the dialog accepts.
 */
#include "app/activationdialog/CActionDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/activationdialog/ActivationDlgTexts.h"
#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/TextRole.h"
#include "ui/theme/Theme.h"

namespace qv::app {

CActionDlg::CActionDlg(std::vector<ActivationDlgTarget> targets, QWidget* parent)
    : QDialog(parent), targets_(std::move(targets)) {
  setWindowTitle(QStringLiteral("Activate When It Fires"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  target_ = new QComboBox(this);
  // The kind is put before the name, so an alert and a monitor with the same name can be told
  // apart.
  for (const ActivationDlgTarget& target : targets_)
    target_->addItem(
        ui::toQString((target.kind == ActivationTarget::monitor ? u"Monitor: " : u"Alert: ") + target.name));
  duration_ = new QComboBox(this);
  for (const std::int64_t ms : kActivationDurationsMs)
    duration_->addItem(ui::toQString(activationDurationText(ms)));
  // Row 2 of kActivationDurationsMs, 3,600,000 ms; the number has to follow any change to that
  // table.
  duration_->setCurrentIndex(2);  // 1 h
  form->addRow(QStringLiteral("&Activate:"), target_);
  form->addRow(QStringLiteral("&For:"), duration_);
  layout->addLayout(form);
  message_ = new QLabel(this);
  message_->setWordWrap(true);
  ui::setTextRole(message_, ui::TextRole::Error);
  // With no targets the list stays empty and the dialog still opens, to tell the user what is
  // missing.
  if (targets_.empty())
    message_->setText(QStringLiteral(
        "There is nothing to activate yet: add another alert, or a monitor (Tools > Conditional "
        "Monitoring...)."));
  layout->addWidget(message_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { onOk(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  ui::prepareDialog(this, true);
}

void CActionDlg::onOk() {
  const int target = target_->currentIndex();
  const int duration = duration_->currentIndex();
  // An empty list has the current row -1, which is caught before the cast to an unsigned index.
  // The dialog then stays open with the message.
  if (target < 0 || duration < 0 || static_cast<std::size_t>(target) >= targets_.size()) {
    message_->setText(QStringLiteral("Choose what to activate and for how long."));
    return;
  }
  const ActivationDlgTarget& chosen = targets_[static_cast<std::size_t>(target)];
  // Only the target's kind and id are kept; its name serves for display alone.
  chosen_ = OnFireActivation{chosen.kind, chosen.id, kActivationDurationsMs[duration]};
  accept();
}

}  // namespace qv::app
