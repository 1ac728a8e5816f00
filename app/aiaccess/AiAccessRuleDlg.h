#pragma once
// The "AI Access" dialog: one folder, file or filter rule - allow or exclude, all files or files matching
// masks, with or without subfolders, kept or for this session only - with a confirmation for broad access.

#include <optional>
#include <string_view>

#include "ai/access/AiAccessRule.h"

class QWidget;

namespace qv::app {

// The edited rule after OK; nothing otherwise. The path, id, label, enabled flag and creation time are
// never changed here.
std::optional<AiAccessRule> runAiAccessRuleDlg(QWidget* parent, const AiAccessRule& rule,
                                               std::u16string_view warning, std::u16string_view notice);

}  // namespace qv::app
