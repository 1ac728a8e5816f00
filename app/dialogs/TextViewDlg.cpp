/*
 * Shows text in a read-only modal window, with a range selected on request. Both entry points
 * build the dialog on the stack and block until it closes; its result is ignored, since nothing
 * can be edited. The dialog keeps its own copy of the text, which serves the display, the Copy
 * button and the limits of the selection.
 */
#include "app/dialogs/TextViewDlg.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

constexpr int kTextViewWidth = 760;
constexpr int kTextViewHeight = 520;

class CTextViewDlg : public QDialog {
 public:
  CTextViewDlg(QWidget* parent, std::u16string_view title, std::u16string_view text,
               std::optional<std::pair<std::size_t, std::size_t>> selection)
      : QDialog(parent), text_(text) {
    setWindowTitle(ui::toQString(title));
    auto* column = new QVBoxLayout(this);
    auto* view = new QPlainTextEdit(this);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(ui::toQString(text_));
    column->addWidget(view, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    // Without this, Copy would become the default button while it has the focus, and Enter would
    // copy instead of closing.
    copy->setAutoDefault(false);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setDefault(true);
    // Copy takes the whole text and leaves the viewer open.
    connect(copy, &QPushButton::clicked, this,
            [this] { ui::copyTextToClipboard(text_, u"the text", true, false); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(buttons);
    resize(kTextViewWidth, kTextViewHeight);
    if (selection) {
      const int size = static_cast<int>(text_.size());
      QTextCursor cursor = view->textCursor();
      // The first call sets the anchor and the second extends the selection from it. Both ends are
      // limited to the text: for 100 characters, a range of 90 to 120 selects 90 to 100.
      cursor.setPosition(std::min(static_cast<int>(selection->first), size));
      cursor.setPosition(std::min(static_cast<int>(selection->second), size), QTextCursor::KeepAnchor);
      view->setTextCursor(cursor);
      // Scrolls to the view's current cursor, so the new one must be set first.
      view->ensureCursorVisible();
      // With a selection the keyboard goes to the text, so it can be extended or copied from
      // there; otherwise Close has the focus.
      view->setFocus();
    } else {
      close->setFocus();
    }
    // Runs last, when all the child controls exist.
    ui::prepareDialog(this, true);
  }

 private:
  std::u16string text_;
};

}  // namespace

void showTextViewDlg(QWidget* parent, std::u16string_view title, std::u16string_view text) {
  CTextViewDlg dialog(parent, title, text, std::nullopt);
  dialog.exec();
}

void showTextViewDlg(QWidget* parent, std::u16string_view title, std::u16string_view text,
                     std::size_t selectionStart, std::size_t selectionEnd) {
  CTextViewDlg dialog(parent, title, text, std::make_pair(selectionStart, selectionEnd));
  dialog.exec();
}

}  // namespace qv::app
