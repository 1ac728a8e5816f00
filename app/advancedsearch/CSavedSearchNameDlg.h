#pragma once
// The dialog that asks for a saved search's name and description (Save As, Rename, Duplicate). OK checks
// the name and keeps the dialog open with the problem shown until the name is acceptable.

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/base/Checked.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qv::app {

struct SavedSearchName {
  std::u16string name;
  std::u16string description;
};

class CSavedSearchNameDlg : public QDialog {
 public:
  static constexpr int kMaxName = 120;
  static constexpr int kMaxDescription = 2000;

  // The rule answers whether a name can be used, or why not.
  using NameRule = std::function<Checked<void>(std::u16string_view)>;

  CSavedSearchNameDlg(QWidget* owner, const std::u16string& title, const std::u16string& name,
                      const std::u16string& description, NameRule validator, const std::u16string& note);

  // The name as typed and the description without carriage returns, once OK was accepted.
  SavedSearchName chosen() const;
  QLineEdit* nameBox() const { return name_; }
  QPlainTextEdit* descriptionBox() const { return description_; }
  QLabel* noteLabel() const { return note_; }
  // Under the description box: shown once the box cut what was typed or pasted at its limit.
  QLabel* descriptionNote() const { return descriptionNote_; }

  void accept() override;

 private:
  QLineEdit* name_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QLabel* note_ = nullptr;
  QLabel* descriptionNote_ = nullptr;
  NameRule validator_;

  void limitDescription();
};

// Runs the dialog modally; nothing when it was cancelled.
std::optional<SavedSearchName> askSavedSearchName(QWidget* owner, const std::u16string& title,
                                                  const std::u16string& name,
                                                  const std::u16string& description);

}  // namespace qv::app
