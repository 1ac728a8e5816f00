#pragma once
// An alert an AI client proposes, read exactly as saving reads it: over the template of a new alert, with
// every source and evidence item checked against what the window may read for AI clients.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/definitions/AlertDefinition.h"
#include "core/json/JsonNode.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv {
class Workspace;
}

namespace qv::mcp::detail {

// The name AI clients call the tools by.
inline constexpr std::string_view kSaveAlertTool = "varnek_save_alert";
inline constexpr std::string_view kValidateAlertTool = "varnek_validate_alert";

struct AlertProposal {
  AlertDefinition definition;
  std::vector<std::u16string> problems;  // why the live runtime would not evaluate it; empty when it would
  std::vector<std::u16string> roots;     // the AI access rules it reads through, each once
};

// `source` is the arguments' text the node was parsed from. A refusal fills `error`.
std::optional<AlertProposal> readAlertProposal(const JsonNode* alert, std::u16string_view source,
                                               const InvestigationEnvironment& environment,
                                               Workspace* workspace, ToolError& error);

// True when the evidence item's path may be read; it may become its canonical form, and its rule's root
// joins `roots`.
bool checkEvidencePath(std::u16string& path, const InvestigationEnvironment& environment,
                       const Workspace* workspace, std::vector<std::u16string>& roots, ToolError& error);
// The path to store for an item's "path": an open source's path or event log for its sourceId, else as given.
std::u16string resolveEvidencePath(const JsonNode& value, const InvestigationEnvironment& environment,
                                   const Workspace* workspace);
bool isOpenPath(std::u16string_view path, const InvestigationEnvironment& environment,
                const Workspace* workspace);
bool isOpenEventLog(std::u16string_view text, const Workspace* workspace);

// JSON text building: a string literal, a member appended to an object text, and two objects merged one
// level deep (the second's members replace the first's of the same name, new ones follow).
void appendJsonString(std::u16string& text, std::u16string_view value);
void appendJsonMember(std::u16string& object, std::u16string_view key, std::u16string_view valueJson);
std::u16string mergeJsonObjects(const JsonNode& first, std::u16string_view firstSource,
                                const JsonNode& second, std::u16string_view secondSource);

}  // namespace qv::mcp::detail

namespace qv {
// A channel name: not empty, not a path (no leading "/", "\\" or ":"), and not a saved ".evtx" file.
bool isEventLogChannelName(std::u16string_view text);
}  // namespace qv
