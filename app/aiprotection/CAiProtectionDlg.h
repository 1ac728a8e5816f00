#pragma once
// "AI Data Protection": the built-in rules and the user's rules, adding, editing, removing, disabling and
// enabling the user's rules, and live what an AI client would receive for a sample text.

#include <QDialog>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/protection/AiProtectionRule.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace qv::app {

class CAiProtectionDlg : public QDialog {
 public:
  CAiProtectionDlg(QWidget* parent, std::vector<AiProtectionRule> rules, std::u16string_view problem);

  std::vector<AiProtectionRule> takeRules() { return std::move(rules_); }
  QTreeWidget* ruleList() const { return list_; }
  QLabel* introLine() const { return intro_; }
  QPushButton* addButton() const { return add_; }
  QPlainTextEdit* sampleBox() const { return sample_; }
  QPlainTextEdit* previewBox() const { return preview_; }

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnInitDialog();
  void fillList(int select);
  void updateButtons();
  int selectedUserRule() const;
  void addRule();
  void editRule();
  void removeRule();
  void toggleRule();

  std::vector<AiProtectionRule> rules_;
  std::u16string problem_;
  QLabel* intro_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* disable_ = nullptr;
  QPlainTextEdit* sample_ = nullptr;
  QPlainTextEdit* preview_ = nullptr;
};

// The edited user rules after OK; nothing after Cancel.
std::optional<std::vector<AiProtectionRule>> runAiProtectionDlg(QWidget* parent,
                                                                std::vector<AiProtectionRule> rules,
                                                                std::u16string_view problem);

}  // namespace qv::app
