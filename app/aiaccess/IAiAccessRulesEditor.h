#pragma once
// The AI access rules as the settings window edits them.

class QWidget;

namespace qv::app {

class IAiAccessRulesEditor {
 public:
  virtual ~IAiAccessRulesEditor() = default;
  // The rules' dialog, modal over `owner`.
  virtual void editAiAccessRules(QWidget* owner) = 0;
};

}  // namespace qv::app
