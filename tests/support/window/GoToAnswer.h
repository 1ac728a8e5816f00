#pragma once
// Answers the Go To dialog as a user does, one step of ModalAnswers: it may pick a choice with its
// button, types over the box (its text starts all selected) and presses Enter, or presses Escape.

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/gotodialog/CGoToDlg.h"
#include "support/window/ModalAnswers.h"

namespace qv::test {

// The Go To dialog a step is given; the test fails for any other modal window, which is closed.
inline app::CGoToDlg* goToDialogOf(QWidget& modal) {
  auto* dialog = qobject_cast<app::CGoToDlg*>(&modal);
  if (dialog != nullptr) return dialog;
  ADD_FAILURE() << "not the Go To dialog: " << modal.windowTitle().toStdString();
  modal.close();
  return nullptr;
}

// Chooses `choice` (when given), types `text` over the box and presses Enter.
inline void typeIntoGoTo(app::CGoToDlg& dialog, std::optional<GoToChoice> choice, const QString& text) {
  if (choice) QTest::mouseClick(dialog.choiceButton(*choice), Qt::LeftButton);
  QTest::keyClick(dialog.box(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(dialog.box(), text);
  QTest::keyClick(dialog.box(), Qt::Key_Return);
}

// A step that first lets `look` read the dialog as it opened, then types `text` (after choosing
// `choice`) and presses Enter; without `text` it presses Escape. A dialog that refuses the text fails
// the test and is closed.
inline ModalAnswers::Step answerGoTo(std::optional<GoToChoice> choice, std::optional<QString> text,
                                     std::function<void(app::CGoToDlg&)> look = {}) {
  return [choice, text = std::move(text), look = std::move(look)](QWidget& modal) {
    app::CGoToDlg* dialog = goToDialogOf(modal);
    if (dialog == nullptr) return;
    if (look) look(*dialog);
    if (!text) {
      QTest::keyClick(dialog->box(), Qt::Key_Escape);
      return;
    }
    typeIntoGoTo(*dialog, choice, *text);
    if (!dialog->isVisible()) return;
    ADD_FAILURE() << "Go To refused " << text->toStdString() << ": "
                  << dialog->hintLine()->text().toStdString();
    QTest::keyClick(dialog->box(), Qt::Key_Escape);
  };
}

}  // namespace qv::test
