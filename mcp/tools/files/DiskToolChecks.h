#pragma once
// The preconditions and checks the tools that read from disk share: a window runs and the AI access rules
// are in force, a bounded text argument, a named file the rules allow, and the rule looked up by id.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/access/AiAccessRuleState.h"
#include "formats/probe/SourceProbe.h"
#include "mcp/args/ToolArguments.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv {

class Workspace;

// The first state whose rule id equals `id` exactly; null when none.
const AiAccessRuleState* findAccessRuleStatus(const std::vector<AiAccessRuleState>& states,
                                              std::u16string_view id);

}  // namespace qv

namespace qv::mcp::detail {

inline constexpr std::u16string_view kNoWindowForRules =
    u"AI access rules are set in the Varnek window - none is running.";

// Nothing when a window runs with the AI access rules in force; else the refusal.
std::optional<ToolOutcome> requireExtendedInvestigation(const InvestigationEnvironment& environment,
                                                        const Workspace* workspace);
// The same for the tools that list names from disk on a worker, which also need the task executor.
std::optional<ToolOutcome> requireDiskListing(const InvestigationEnvironment& environment,
                                              const Workspace* workspace);

// Absent: empty and ok; a string of at most 1,024 characters: its text; anything else: nothing.
std::optional<std::u16string> textArgument(const Arguments& arguments, std::string_view name);

// The per-file test of background listings: may this file be read for AI clients, judged by where the
// rules of `states` really lead.
std::function<bool(std::u16string_view path)> fileAccessTest(std::vector<AiAccessRuleState> states);

// The states of the environment's rules as they stand now.
std::vector<AiAccessRuleState> ruleStatesOf(const InvestigationEnvironment& environment);

struct NamedFile {
  std::u16string path;  // canonical
  std::u16string rootId;
};

// A file the rules allow, in its final form; a folder or a refused path is the refusal.
std::variant<NamedFile, ToolOutcome> checkNamedFile(const std::vector<AiAccessRuleState>& states,
                                                    std::u16string_view path);

// The id of the first open file document (in id order) whose path is `path`, case ignored.
std::optional<std::uint32_t> openDocumentOfPath(const Workspace* workspace, std::u16string_view path);

struct OpenFile {
  std::uint32_t documentId = 0;
  std::u16string path;
};
// The open file document a sourceId names; nothing for any other id.
std::optional<OpenFile> openFileOfSourceId(const InvestigationEnvironment& environment,
                                           const Workspace& workspace, std::u16string_view sourceId);

// The format choices a tab of the workspace would get, as a fixed copy that worker threads may read.
ProbeOptions probeOptionsOfWorkspace(const Workspace& workspace);

}  // namespace qv::mcp::detail
