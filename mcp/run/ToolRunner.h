#pragma once
// Running one tool call: whether the window may answer at all, the dispatch to the tool's handler, the
// response budget and the AI data protection of what leaves.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/pending/PendingTool.h"

namespace qv {
class Workspace;
class AiCallSecrets;
struct AiDataProtection;
struct ProtectionTally;
}  // namespace qv

namespace qv::mcp {
struct AnswerProtection;
}  // namespace qv::mcp

namespace qv::mcp {

// An answer's JSON text may be at most this long.
inline constexpr std::size_t kResponseBudgetBytes = 327'680;

struct ToolAvailability {
  bool known = false;
  bool windowCanAnswer = false;  // the main window, with a workspace
  bool transportOn = true;       // always for stdio; HTTP: the listener runs and is enabled
  bool aiAccessOn = false;       // mcp.allowWindow
};

// The refusal, first match wins; nothing when the call may run.
std::optional<ToolOutcome> checkToolAvailable(const ToolAvailability& facts);

// The handler's start; an exception becomes the "internal" outcome. Local tools skip the protection;
// the others are protected now, or when their pending tool finishes.
ToolStart runTool(std::string_view tool, std::string_view arguments,
                  const InvestigationEnvironment& environment, Workspace* workspace);
// Calls the tool's handler; finished outcomes are budgeted before they leave.
ToolStart dispatchTool(std::string_view tool, std::string_view arguments,
                       const InvestigationEnvironment& environment, Workspace* workspace);
// The same, the texts the handler masks sharing `answer`.
ToolStart dispatchTool(std::string_view tool, std::string_view arguments,
                       const InvestigationEnvironment& environment, Workspace* workspace,
                       std::shared_ptr<AnswerProtection> answer);

ToolOutcome applyResponseBudget(ToolOutcome outcome);
// Masks secrets in an answer or a refusal's message; an answer that cannot be checked is withheld.
ToolOutcome protectAnswer(ToolOutcome outcome, AiDataProtection& protection);
// The same with what the handler's texts already found and masked: each secret is masked and counted
// once, and every string holding a secret found anywhere in the answer is masked.
ToolOutcome protectAnswer(ToolOutcome outcome, AiDataProtection& protection, AnswerProtection& answer);
// The answer's JSON text with its values masked and what was masked added to `report`; nothing when it
// does not parse (the caller withholds it then). `builtEnds`: texts built with an end of Varnek's own
// (keepBuiltEnd), whose end the rules do not read.
std::optional<std::string> protectJsonAnswer(
    AiDataProtection& protection, std::string_view text, AiCallSecrets& secrets, ProtectionTally& report,
    const std::vector<std::pair<std::u16string, std::size_t>>& builtEnds = {});

// Polls once: an outcome (budgeted), "busy" when the deadline passed without one, or nothing yet.
std::optional<ToolOutcome> pollPendingTool(PendingTool& tool, Workspace* workspace, bool deadlinePassed);

// A pending tool whose outcome passes the AI data protection when it arrives.
class ProtectedPending : public PendingTool {
 public:
  ProtectedPending(std::unique_ptr<PendingTool> inner, std::shared_ptr<AiDataProtection> protection,
                   std::shared_ptr<AnswerProtection> answer = nullptr);
  std::optional<ToolOutcome> poll(Workspace* workspace, bool deadlinePassed) override;
  void cancel() override;

 private:
  std::unique_ptr<PendingTool> inner_;
  std::shared_ptr<AiDataProtection> protection_;
  std::shared_ptr<AnswerProtection> answer_;
};

}  // namespace qv::mcp
