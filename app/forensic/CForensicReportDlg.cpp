/*
 * Builds the window that shows a finished report as plain text, with buttons to copy it, save it,
 * open help and close. The constructor does all the work: it lays out the widgets and then wires
 * the buttons to the callbacks it was given, so the dialog keeps the text but does not know how or
 * where it is saved.
 */
#include "app/forensic/CForensicReportDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/forensic/ForensicWidgets.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

CForensicReportDlg::CForensicReportDlg(QWidget* owner, std::u16string report, std::u16string intro,
                                       std::function<std::u16string(QWidget*)> save,
                                       std::function<void()> help)
    : QDialog(owner), report_(std::move(report)) {
  setWindowTitle(QStringLiteral("Forensic Session Report"));
  auto* layout = new QVBoxLayout(this);
  intro_ = forensicWrappedLabel(this, ui::toQString(intro), ui::TextRole::Muted);
  layout->addWidget(intro_);
  edit_ = forensicReadOnlyText(this, true);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The edit shows the text with bare \n, so CRLF pairs are reduced for display alone; Copy hands
  // over report_ with its line ends as they came.
  edit_->setPlainText(ui::toQString(report_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
  save_ = buttons->addButton(QStringLiteral("&Save Report"), QDialogButtonBox::ActionRole);
  QPushButton* helpButton = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  close->setDefault(true);
  layout->addWidget(buttons);
  save_->setEnabled(static_cast<bool>(save));
  connect(copy, &QPushButton::clicked, this,
          [this] { ui::copyTextToClipboard(report_, u"the Forensic Session Report", false, false); });
  connect(save_, &QPushButton::clicked, this, [this, save] {
    // Success and failure look alike here: whatever text the callback returns takes the place of
    // the intro, and the button stays enabled for another save.
    if (save) intro_->setText(ui::toQString(save(this)));
  });
  connect(helpButton, &QPushButton::clicked, this, [help] {
    if (help) help();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  resize(900, 600);
  ui::prepareDialog(this, true);
  edit_->setFocus();
}

}  // namespace qv::app
