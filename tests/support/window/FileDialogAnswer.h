#pragma once
// Picks a file in one of our file dialogs as a user does who types its path into the name box and
// presses Open. QFileDialog::selectFile leaves the name box alone once it has the focus, which a dialog
// may or may not have been given yet when a test answers it.

#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace qv::test {

inline void pickFileIn(QFileDialog& dialog, const QString& path) {
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr) << "not the dialog of our own";
  name->setText(path);
  static_cast<QDialog&>(dialog).accept();
  EXPECT_FALSE(dialog.isVisible()) << "the dialog refused " << path.toStdString();
}

// What a file dialog offered before the path was picked: the name in its name box and its filters.
struct SeenFileDialog {
  QString proposedName;
  QStringList nameFilters;
};

// A step of ModalAnswers: the file dialog it meets gets `path`, what it offered kept in `seen` if given.
inline std::function<void(QWidget&)> pickFileStep(QString path, SeenFileDialog* seen = nullptr) {
  return [path = std::move(path), seen](QWidget& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_NE(files, nullptr) << dialog.windowTitle().toStdString();
    if (seen != nullptr) {
      if (const auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        seen->proposedName = name->text();
      seen->nameFilters = files->nameFilters();
    }
    pickFileIn(*files, path);
  };
}

}  // namespace qv::test
