#pragma once
// The About box: which build this is, where its settings and data live, and buttons to copy the version
// text and open the program's and the data's folders.

#include <QDialog>

#include <string>

#include "cli/run/DataPaths.h"
#include "core/base/BuildIdentity.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qv::app {

// "Varnek 1.3.0 (Release x64, commit 0123abcdef; g++ 12.2)": one line for bug reports.
std::u16string aboutVersionText(const BuildIdentity& build);
// The build, the toolchain and the data folder with how it was chosen ("portable" or "per user").
std::u16string buildDetailsText(const BuildIdentity& build, const DataPaths& paths);

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  CAboutDlg(const BuildIdentity& build, const DataPaths& paths, QWidget* parent);

  QPlainTextEdit* details() const { return details_; }
  QPushButton* copyVersionButton() const { return copyVersion_; }
  QPushButton* closeButton() const { return close_; }
  QLabel* iconLabel() const { return icon_; }
  // Null when the build names no website.
  QLabel* websiteLink() const { return website_; }

  // The website link's action: the product website in the browser, or a message saying why not.
  void openWebsite();

 private:
  void openFolder(const std::u16string& folder, bool create);

  BuildIdentity build_;
  DataPaths paths_;
  QLabel* icon_ = nullptr;
  QLabel* website_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
  QPushButton* copyVersion_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace qv::app
