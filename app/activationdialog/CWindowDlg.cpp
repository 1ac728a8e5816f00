/*
 * Edits one weekly window: a bit mask of the days it starts on and two times of day. The
 * constructor spreads the given window over the controls, and onOk gathers them into a new value,
 * which replaces window_ only once the days and both times have been accepted. Until then a
 * refusal shows a message and the dialog stays open with what was typed, and Cancel leaves the
 * window as it was given.
 */
#include "app/activationdialog/CWindowDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "alerts/activation/ScheduleJson.h"
#include "app/activationdialog/ActivationDlgTexts.h"
#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/TextRole.h"
#include "ui/theme/Theme.h"

namespace qv::app {

CWindowDlg::CWindowDlg(const ScheduleWindow& window, QWidget* parent) : QDialog(parent), window_(window) {
  setWindowTitle(QStringLiteral("Recurring Window"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Starts on:"), this));
  auto* dayRow = new QHBoxLayout;
  // One name for each element of days_, in bit order: Monday is bit 0 and Sunday bit 6. onOk
  // builds the mask in the same order, so the two must change together.
  const char* names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  for (std::size_t i = 0; i < days_.size(); ++i) {
    days_[i] = new QCheckBox(QString::fromLatin1(names[i]), this);
    days_[i]->setChecked((window.days >> i) & 1u);
    dayRow->addWidget(days_[i]);
  }
  layout->addLayout(dayRow);
  auto* form = new QFormLayout;
  from_ = new QLineEdit(ui::toQString(timeOfDayText(window.start)), this);
  to_ = new QLineEdit(ui::toQString(timeOfDayText(window.end)), this);
  form->addRow(QStringLiteral("&From (HH:MM):"), from_);
  form->addRow(QStringLiteral("&To (HH:MM):"), to_);
  layout->addLayout(form);
  layout->addWidget(new QLabel(
      QStringLiteral("A time not after From ends the next day (22:00 to 06:00 is one window)."), this));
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

void CWindowDlg::onOk() {
  // Monday, Wednesday and Friday give 1 + 4 + 16 = 21.
  std::uint8_t days = 0;
  for (std::size_t i = 0; i < days_.size(); ++i)
    if (days_[i]->isChecked()) days = static_cast<std::uint8_t>(days | (1u << i));
  const auto start = readTimeOfDay(ui::fromQString(from_->text()));
  const auto end = readTimeOfDay(ui::fromQString(to_->text()));
  if (days == 0) {
    message_->setText(QStringLiteral("Choose at least one day the window starts on."));
    return;
  }
  if (!start || !end) {
    message_->setText(QStringLiteral("From and To are times of day: HH:MM (00:00 to 23:59)."));
    return;
  }
  // Start and end are not compared: an end at or before the start is valid and means the next day,
  // so 22:00 to 06:00 passes as it is.
  window_ = ScheduleWindow{days, *start, *end};
  accept();
}

}  // namespace qv::app
