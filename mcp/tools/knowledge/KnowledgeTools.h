#pragma once
// The two knowledge tools: finding topics of the built-in documentation and reading one, paged by bytes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/knowledge/KnowledgePack.h"
#include "mcp/args/ToolArguments.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv::mcp::detail {

// The name AI clients call the tools by.
inline constexpr std::string_view kListKnowledgeTool = "varnek_list_knowledge";
inline constexpr std::string_view kGetKnowledgeTool = "varnek_get_knowledge";

ToolOutcome listKnowledge(std::string_view arguments, const InvestigationEnvironment& environment);
ToolOutcome getKnowledge(std::string_view arguments, const InvestigationEnvironment& environment);

// The answers from a given registry, once the arguments the handlers check first have passed.
ToolOutcome listKnowledgeFrom(const Arguments& arguments, const KnowledgePack& pack);
ToolOutcome getKnowledgeFrom(const std::u16string& id, std::size_t offset, std::size_t maxBytes,
                             const KnowledgePack& pack);

// The loaded registry, or the `unavailable` answer with the pack's status text.
std::shared_ptr<const KnowledgePack> requireKnowledgePack(const InvestigationEnvironment& environment,
                                                          ToolOutcome& refusal);
// Absent: none; else a string of at most `maxLength` characters.
Checked<std::optional<std::u16string>> optionalTextArgument(const Arguments& arguments, std::string_view name,
                                                            std::size_t maxLength);
// The key and the array of texts; nothing for an empty list.
void writeTextList(JsonOut& out, std::string_view key, const std::vector<std::u16string>& values);

}  // namespace qv::mcp::detail
