/*
 * Binds the three callbacks of FormatDialogs to real windows: a modal message box, the text viewer
 * and shellOpen. The question function is private here and reached through the returned struct.
 */
#include "app/formats/FormatDialogs.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/dialogs/TextViewDlg.h"
#include "os/integration/ShellOpen.h"
#include "ui/base/QtText.h"

namespace qv::app {

namespace {

int askDetectFromContentQt(QWidget* owner, const DetectFromContentReport& report) {
  QMessageBox box(owner);
  box.setWindowTitle(ui::toQString(report.title));
  box.setIcon(QMessageBox::Information);
  box.setText(ui::toQString(report.mainText));
  box.setInformativeText(ui::toQString(report.detail));
  QPushButton* viewAs = nullptr;
  if (report.viewAsButton)
    viewAs = box.addButton(ui::toQString(*report.viewAsButton), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  // Enter falls on Cancel, so choosing View As takes a deliberate step.
  box.setDefaultButton(cancel);
  box.exec();
  // Anything but a click on View As counts as Cancel, closing the box included. The null test
  // keeps a report without that button from matching when no button was clicked.
  return viewAs != nullptr && box.clickedButton() == viewAs ? kDetectAnswerViewAs : kDetectAnswerCancel;
}

}  // namespace

FormatDialogs qtFormatDialogs() {
  FormatDialogs dialogs;
  dialogs.askDetectFromContent = askDetectFromContentQt;
  dialogs.showText = [](QWidget* owner, const std::u16string& title, const std::u16string& text) {
    showTextViewDlg(owner, title, text);
  };
  dialogs.revealFolder = [](const std::u16string& folder) { return shellOpen(folder); };
  return dialogs;
}

}  // namespace qv::app
