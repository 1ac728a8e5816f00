#include "app/dialogs/TextViewDlg.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/base/QtText.h"

namespace qv::app {

namespace {

constexpr int kTextViewWidth = 760;
constexpr int kTextViewHeight = 520;

}  // namespace

void showTextViewDlg(QWidget* parent, std::u16string_view title, std::u16string_view text) {
  QDialog dialog(parent);
  dialog.setWindowTitle(ui::toQString(title));
  auto* column = new QVBoxLayout(&dialog);
  auto* view = new QPlainTextEdit(&dialog);
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setPlainText(ui::toQString(text));
  column->addWidget(view, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  column->addWidget(buttons);
  dialog.resize(kTextViewWidth, kTextViewHeight);
  dialog.exec();
}

}  // namespace qv::app
