#include "app/metricsets/NameDescriptionPrompt.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "metrics/sets/MetricSet.h"
#include "ui/base/QtText.h"

namespace qv::app {

std::optional<NameAndDescription> promptNameAndDescription(QWidget* owner, std::u16string_view title,
                                                           const NameAndDescription& initial) {
  QDialog dialog(owner);
  dialog.setWindowTitle(ui::toQString(title));
  auto* form = new QFormLayout(&dialog);
  auto* name = new QLineEdit(ui::toQString(initial.name), &dialog);
  name->setObjectName(QStringLiteral("name"));
  name->setMaxLength(static_cast<int>(kMaxSetName));
  auto* description = new QPlainTextEdit(ui::toQString(initial.description), &dialog);
  description->setObjectName(QStringLiteral("description"));
  form->addRow(QStringLiteral("&Name:"), name);
  form->addRow(QStringLiteral("&Description:"), description);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  name->setFocus();
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return NameAndDescription{ui::fromQString(name->text()), ui::fromQString(description->toPlainText())};
}

}  // namespace qv::app
