#pragma once
// The check of a path an AI client names, before anything is read: first what the rules say of the path
// as written, then where it really leads. A refusal outside the rules reads the same whether the path
// exists or not.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/access/AiAccessRuleState.h"

namespace qv {

struct AiPathGrant {
  std::u16string ruleId;
  std::u16string ruleRoot;  // the granting rule's resolved path
  std::u16string path;      // the final path of what was asked for
  bool isFolder = false;
};

struct AiPathRefusal {
  bool outside = false;  // no rule allows it, or an exclusion covers it; else the request is unusable
  std::u16string message;
};

inline constexpr std::u16string_view kOutsideAccessMessage =
    u"The path is not available to AI clients: no AI access rule of the user allows it (or it does not "
    u"exist there). Only the user can allow it, in Varnek (the File Explorer's AI Access menu, or Tools > AI "
    u"Access Rules...).";

inline constexpr std::u16string_view kHardLinkMessage =
    u"The file has more than one name (a hard link) - AI clients read only files with a single name, "
    u"because through another name a file outside the AI access rules could be read.";

// A regular file the system counts two or more names of; false for anything else or what cannot be read.
bool hasOtherNames(std::u16string_view path);

std::variant<AiPathGrant, AiPathRefusal> checkAiPathRequest(const std::vector<AiAccessRuleState>& rules,
                                                            std::u16string_view path);

}  // namespace qv
