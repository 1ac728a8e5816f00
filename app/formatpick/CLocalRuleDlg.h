#pragma once
// The Local Format Rule dialog: a file name or pattern and a format for a folder's .varnek, with the
// folder's files that the pattern matches. It writes nothing itself.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "app/formatpick/FormatPickChoice.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace qv::app {

struct LocalRuleChoice {
  std::u16string pattern;
  FormatReference format;
};

class CLocalRuleDlg : public QDialog {
 public:
  static constexpr std::size_t kMaxListedFiles = 2000;
  static constexpr int kMaxShownMatches = 200;

  CLocalRuleDlg(QWidget* parent, std::u16string folder, std::u16string pattern, FormatReference format,
                std::vector<FormatPickChoice> choices);

  QLineEdit* patternEdit() const { return pattern_; }
  QComboBox* formatList() const { return formats_; }
  const QLabel* errorLabel() const { return error_; }
  const QLabel* matchesLabel() const { return matchesLabel_; }
  QListWidget* matches() const { return matches_; }
  const std::optional<LocalRuleChoice>& result() const { return result_; }

 private:
  void listFolderFiles();
  void updateMatches();
  void onOk();

  std::u16string folder_;
  std::vector<FormatReference> entries_;
  std::vector<std::u16string> files_;
  bool listingCut_ = false;
  QLineEdit* pattern_ = nullptr;
  QLabel* error_ = nullptr;
  QComboBox* formats_ = nullptr;
  QLabel* matchesLabel_ = nullptr;
  QListWidget* matches_ = nullptr;
  std::optional<LocalRuleChoice> result_;
};

// When the user pressed OK: the pattern ("/" as separator) and the format.
std::optional<LocalRuleChoice> runLocalRuleDlg(QWidget* parent, std::u16string folder, std::u16string pattern,
                                               FormatReference format, std::vector<FormatPickChoice> choices);

// "*" and the extension from the file name's last ".", or "*" when it has none but a leading one.
std::u16string proposedRulePattern(std::u16string_view fileName);

}  // namespace qv::app
