#pragma once
// The "Regular Expression Tester": a pattern tried on a pasted sample with the engine and rules of the
// place it is for, every match with its position and groups, the engine's limits reported in place, and
// for a field that asked, the pattern given back with "Use Expression".

#include <QDialog>

#include "app/regexworkbench/RegexWorkbenchTypes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class QTimer;
class QTreeWidget;

namespace qv::app {

class CRegexWorkbenchDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRetestDelayMs = 200;

  CRegexWorkbenchDlg(RegexWorkbenchRequest request, QWidget* parent);

  // Set by "Use Expression".
  const RegexWorkbenchResult& result() const { return result_; }
  const RegexTestResult& lastResult() const { return last_; }

  // Runs a test of the current inputs and shows its outcome.
  void fillResults();

  QComboBox* targetList() const { return target_; }
  QCheckBox* matchCaseBox() const { return matchCase_; }
  QLineEdit* patternBox() const { return pattern_; }
  QLineEdit* replacementBox() const { return replacement_; }
  QLabel* statusLine() const { return status_; }
  QPlainTextEdit* sampleBox() const { return sample_; }
  QTreeWidget* matchList() const { return matches_; }
  QPlainTextEdit* previewBox() const { return preview_; }
  QLabel* noteLine() const { return note_; }
  QPushButton* useButton() const { return use_; }
  QPushButton* closeButton() const { return close_; }
  QPushButton* helpButton() const { return help_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutMatchColumns();
  void scheduleTest();
  void showMatchInSample();
  void useExpression();

  RegexWorkbenchRequest request_;
  RegexWorkbenchResult result_;
  RegexTestResult last_;
  QComboBox* target_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QLineEdit* pattern_ = nullptr;
  QLabel* replacementLabel_ = nullptr;
  QLineEdit* replacement_ = nullptr;
  QLabel* status_ = nullptr;
  QPlainTextEdit* sample_ = nullptr;
  QTreeWidget* matches_ = nullptr;
  QLabel* previewLabel_ = nullptr;
  QPlainTextEdit* preview_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* use_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* help_ = nullptr;
  QTimer* retest_ = nullptr;
};

// Runs the tester modally over `parent`; `taken` only when "Use Expression" ended it and was offered.
RegexWorkbenchResult runRegexWorkbench(QWidget* parent, const RegexWorkbenchRequest& request);

}  // namespace qv::app
