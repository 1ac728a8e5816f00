#pragma once
// Picks a file in one of our file dialogs as a user does who types its path into the name box and
// presses Open. QFileDialog::selectFile leaves the name box alone once it has the focus, which a dialog
// may or may not have been given yet when a test answers it.

#include <QFileDialog>
#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

namespace qv::test {

inline void pickFileIn(QFileDialog& dialog, const QString& path) {
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr) << "not the dialog of our own";
  name->setText(path);
  static_cast<QDialog&>(dialog).accept();
  EXPECT_FALSE(dialog.isVisible()) << "the dialog refused " << path.toStdString();
}

}  // namespace qv::test
