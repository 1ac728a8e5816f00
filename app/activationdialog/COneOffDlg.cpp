/*
 * Asks for one window with a start and an end, typed as wall-clock times in a given time zone and
 * held as UTC ticks. The constructor turns the UTC values into zone text, and onOk goes the other
 * way: parse, convert, compare, store. A failed step writes to the message line and leaves the
 * dialog open, so window() gives the value passed in until an OK succeeds. The rules pointer is
 * kept for onOk and must outlive the dialog.
 */
#include "app/activationdialog/COneOffDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "alerts/activation/ScheduleEvaluation.h"
#include "app/activationdialog/ActivationDlgTexts.h"
#include "core/time/TimeValue.h"
#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/TextRole.h"
#include "ui/theme/Theme.h"

namespace qv::app {

COneOffDlg::COneOffDlg(const OneOffWindow& window, std::u16string zone, const TimeZoneRules* rules,
                       std::int64_t now, QWidget* parent)
    : QDialog(parent), window_(window), zone_(std::move(zone)), rules_(rules) {
  setWindowTitle(QStringLiteral("One-off Window"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // 0 stands for a time not set yet. Opened at 10:00 with both unset, the fields propose 11:00 to
  // 17:00, a six-hour window starting in an hour.
  const std::int64_t from = window.from != 0 ? window.from : now + kTicksPerHour;
  const std::int64_t to = window.to != 0 ? window.to : now + 7 * kTicksPerHour;
  // Reads zone_, not the parameter zone, which was moved from in the initialiser list.
  from_ = new QLineEdit(ui::toQString(zoneTimeText(rules_, zone_, from)), this);
  until_ = new QLineEdit(ui::toQString(zoneTimeText(rules_, zone_, to)), this);
  form->addRow(QStringLiteral("&From (YYYY-MM-DD HH:MM):"), from_);
  form->addRow(QStringLiteral("&Until (YYYY-MM-DD HH:MM):"), until_);
  layout->addLayout(form);
  layout->addWidget(new QLabel(QStringLiteral("In the schedule's time zone; kept in UTC."), this));
  message_ = new QLabel(this);
  message_->setWordWrap(true);
  ui::setTextRole(message_, ui::TextRole::Error);
  layout->addWidget(message_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { onOk(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  ui::prepareDialog(this, true);
}

void COneOffDlg::onOk() {
  const auto from = readWallClockTime(ui::fromQString(from_->text()));
  const auto until = readWallClockTime(ui::fromQString(until_->text()));
  if (!from || !until || rules_ == nullptr) {
    message_->setText(QStringLiteral("Write both times as YYYY-MM-DD HH:MM."));
    return;
  }
  const auto fromUtc = localToUtc(*rules_, zone_, *from);
  const auto untilUtc = localToUtc(*rules_, zone_, *until);
  if (!fromUtc || !untilUtc) {
    message_->setText(QStringLiteral("The schedule's time zone is not on this computer."));
    return;
  }
  // Compared after conversion, so the order is that of real time even across a clock change. Equal
  // times are refused too, as the window would be empty.
  if (*fromUtc >= *untilUtc) {
    message_->setText(QStringLiteral("Until is after From."));
    return;
  }
  window_ = OneOffWindow{*fromUtc, *untilUtc};
  accept();
}

}  // namespace qv::app
