#pragma once
// The "AI Access Rules" dialog: every rule with a check box for enabled, and adding a folder, files or a
// Windows Event Log, excluding a folder, editing, removing, disabling, labelling and opening a rule's folder.
// It changes only its own copy; the caller stores what comes back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/access/AiAccessRule.h"

class QWidget;

namespace qv::app {

// "all, with subfolders", "this file", "Windows Event Log" and the like.
std::u16string aiAccessRuleFilesText(const AiAccessRule& rule);

// The final list cleaned after OK; nothing after Cancel.
std::optional<std::vector<AiAccessRule>> runAiAccessRulesDlg(QWidget* parent, std::vector<AiAccessRule> rules,
                                                             std::u16string_view notice);

}  // namespace qv::app
