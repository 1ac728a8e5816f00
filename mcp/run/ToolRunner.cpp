/*
 * Carries a tool call from its handler to an answer that may leave: the handler runs, the size is
 * checked and secrets are masked. runTool does this at once for a finished outcome. For a pending
 * one it wraps the tool in ProtectedPending, so that masking happens in the poll that brings the
 * outcome. One AnswerProtection is shared along the way, so secrets found while the handler or a
 * poll builds texts are known when the whole answer is masked. The shared AiDataProtection is used
 * under its mutex. Exceptions from handlers and polls end as an "internal" refusal.
 */
#include "mcp/run/ToolRunner.h"

#include <fmt/format.h>

#include "ai/protection/AiCallSecrets.h"
#include "ai/protection/AiRedaction.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/server/CompactJson.h"
#include "mcp/tools/ToolSpec.h"
#include "mcp/tools/blocks/ProtectedCut.h"

namespace qv::mcp {

namespace {

// An answer that does not parse within these limits is withheld by protectAnswer, not sent
// unmasked.
constexpr JsonLimits kAnswerLimits{8'388'608, 128, 1'048'576};

ToolOutcome internalFailure() {
  return makeToolError(ToolErrorCategory::Internal,
                       u"Varnek could not answer this question (an internal error).");
}

// "3 values protected (Password 2, Token 1, 1 withheld whole)": for the request log only.
std::u16string protectionNote(const ProtectionTally& tally) {
  // Values withheld whole count towards the total too: one Password and one withheld value give "2
  // values protected (Password 1, 1 withheld whole)".
  std::uint64_t total = tally.withheldWhole;
  for (const auto& rule : tally.rules) total += rule.count;
  if (total == 0) return {};
  std::string note = fmt::format("{} value{} protected (", total, total == 1 ? "" : "s");
  bool first = true;
  for (const auto& rule : tally.rules) {
    note += fmt::format("{}{} {}", first ? "" : ", ", utf16ToUtf8(rule.name), rule.count);
    first = false;
  }
  if (tally.withheldWhole > 0)
    note += fmt::format("{}{} withheld whole", first ? "" : ", ", tally.withheldWhole);
  note += ")";
  return utf8ToUtf16(note);
}

}  // namespace

// The order decides what the client learns: an unknown tool is reported as such even when AI
// access is off. Default facts are refused, because `known` starts false.
std::optional<ToolOutcome> checkToolAvailable(const ToolAvailability& facts) {
  if (!facts.known)
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"Varnek does not answer that question (a tool of another version).");
  if (!facts.windowCanAnswer)
    return makeToolError(ToolErrorCategory::Unavailable, u"Only the main Varnek window answers AI clients.");
  if (!facts.transportOn)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"MCP over HTTP is off in Varnek (Settings > AI Access).");
  if (!facts.aiAccessOn) {
    return makeToolError(
        ToolErrorCategory::AccessOff,
        u"AI access to the Varnek window is off. The user can allow it in Varnek: Tools > Allow AI "
        u"Access (MCP).");
  }
  return std::nullopt;
}

// An answer of 327,680 bytes still passes and one byte more is refused. The answer is replaced,
// not cut, since a cut JSON text would no longer parse. Refusals pass whatever their size.
ToolOutcome applyResponseBudget(ToolOutcome outcome) {
  if (outcome.isError() || outcome.answer.size() <= kResponseBudgetBytes) return outcome;
  return makeToolError(ToolErrorCategory::ResponseTooLarge,
                       u"The answer would be too large - ask for less (smaller limits).");
}

namespace {

// The strings of the tree that are texts built with an end of Varnek's own: cut to the part the rules
// read, their ends kept to put back after.
void takeBuiltEnds(JsonNode& node, const std::vector<std::pair<std::u16string, std::size_t>>& built,
                   std::vector<std::pair<JsonNode*, std::u16string>>& taken) {
  if (node.kind == JsonKind::String) {
    for (const auto& [text, ownEnd] : built) {
      // Only a string equal to the whole built text counts. For "abcdef" with ownEnd 4, "ef" is
      // put aside and the rules read "abcd".
      if (node.text != text) continue;
      taken.emplace_back(&node, node.text.substr(ownEnd));
      node.text.resize(ownEnd);
      // Stopping at the first match keeps a string from being cut twice.
      return;
    }
    return;
  }
  for (JsonNode& child : node.children) takeBuiltEnds(child, built, taken);
}

}  // namespace

std::optional<std::string> protectJsonAnswer(
    AiDataProtection& protection, std::string_view text, AiCallSecrets& secrets, ProtectionTally& report,
    const std::vector<std::pair<std::u16string, std::size_t>>& builtEnds) {
  JsonParseResult parsed = parseJson(utf8ToUtf16(text), kAnswerLimits);
  if (!parsed.node) return std::nullopt;
  // These pointers lead into the parsed tree, so its nodes must stay where they are until the ends
  // are put back.
  std::vector<std::pair<JsonNode*, std::u16string>> taken;
  if (!builtEnds.empty()) takeBuiltEnds(*parsed.node, builtEnds, taken);
  {
    // Held only while the rules run: parsing and writing need no lock.
    std::lock_guard lock(protection.mutex);
    redactJsonForAiWith(protection, *parsed.node, secrets, &report);
  }
  // The ends return after the masking, so the rules never see them, and before the writing, so the
  // client gets them.
  for (auto& [node, end] : taken) node->text += end;
  std::string out;
  appendCompactJson(out, *parsed.node);
  return out;
}

// For an outcome with no earlier masking to share: the secrets and the tally start empty and last
// for this call only.
ToolOutcome protectAnswer(ToolOutcome outcome, AiDataProtection& protection) {
  const std::shared_ptr<AnswerProtection> answer = makeAnswerProtection(nullptr);
  return protectAnswer(std::move(outcome), protection, *answer);
}

ToolOutcome protectAnswer(ToolOutcome outcome, AiDataProtection& protection, AnswerProtection& answer) {
  // In a refusal only the message is masked; category, details and source pass unchanged. The lock
  // is taken here because maskForAi is called directly, while protectJsonAnswer takes it itself.
  if (outcome.isError()) {
    std::lock_guard lock(protection.mutex);
    outcome.message = maskForAi(protection, outcome.message, false, &answer.secrets, &answer.tally);
  } else {
    std::optional<std::string> protectedAnswer =
        protectJsonAnswer(protection, outcome.answer, answer.secrets, answer.tally, answer.builtEnds);
    // Returning the new refusal drops the unchecked answer entirely, and no protection note is
    // set.
    if (!protectedAnswer)
      return makeToolError(ToolErrorCategory::Internal,
                           u"Varnek withheld this answer: it could not check it for secrets.");
    outcome.answer = std::move(*protectedAnswer);
  }
  outcome.protectionNote = protectionNote(answer.tally);
  return outcome;
}

ToolStart dispatchTool(std::string_view tool, std::string_view arguments,
                       const InvestigationEnvironment& environment, Workspace* workspace) {
  return dispatchTool(tool, arguments, environment, workspace,
                      makeAnswerProtection(protectionFor(environment)));
}

ToolStart dispatchTool(std::string_view tool, std::string_view arguments,
                       const InvestigationEnvironment& environment, Workspace* workspace,
                       std::shared_ptr<AnswerProtection> answer) {
  // The scope must be open before the handler starts and stay open while it runs, so that the
  // texts it masks on the way use `answer`.
  const AnswerProtectionScope protection(std::move(answer));
  ToolStart start = detail::callHandler(tool, arguments, environment, workspace);
  // A pending tool has no outcome yet; pollPendingTool applies the budget to it later. For a
  // finished outcome the size is taken before runTool masks it, for a pending one after
  // ProtectedPending has.
  if (!start.pending) start.outcome = applyResponseBudget(std::move(start.outcome));
  return start;
}

ToolStart runTool(std::string_view tool, std::string_view arguments,
                  const InvestigationEnvironment& environment, Workspace* workspace) {
  try {
    const std::shared_ptr<AiDataProtection> protection = protectionFor(environment);
    // One protection for the whole answer: the texts the handler masks as it cuts them and the answer
    // masked once more as a whole share the secrets found and the tally.
    const std::shared_ptr<AnswerProtection> answer = makeAnswerProtection(protection);
    ToolStart start = dispatchTool(tool, arguments, environment, workspace, answer);
    // A tool findTool does not know counts as not local, so its outcome is protected as well.
    const ToolSpec* listed = findTool(tool);
    if (listed && listed->local) return start;
    // Without a protection nothing can be checked, so even a finished refusal is replaced. Pending
    // work is cancelled first, because nobody will poll it once `start` is gone.
    if (!protection) {
      if (start.pending) start.pending->cancel();
      return ToolStart(makeToolError(ToolErrorCategory::Internal,
                                     u"Varnek withheld this answer: it could not check it for secrets."));
    }
    if (start.pending) {
      // The wrapper takes over the tool and keeps both shared objects alive until the answer
      // arrives, long after this call has returned.
      start.pending = std::make_unique<ProtectedPending>(std::move(start.pending), protection, answer);
      return start;
    }
    start.outcome = protectAnswer(std::move(start.outcome), *protection, *answer);
    return start;
  } catch (...) {
    return ToolStart(internalFailure());
  }
}

std::optional<ToolOutcome> pollPendingTool(PendingTool& tool, Workspace* workspace, bool deadlinePassed) {
  try {
    // The tool is asked before the deadline is considered, so an outcome that comes with the last
    // poll still wins over "busy".
    if (std::optional<ToolOutcome> outcome = tool.poll(workspace, deadlinePassed))
      return applyResponseBudget(std::move(*outcome));
  } catch (...) {
    return internalFailure();
  }
  // The tool is not cancelled here; stopping its work is left to the caller.
  if (deadlinePassed)
    return makeToolError(ToolErrorCategory::Busy, u"Varnek did not finish in time - ask again.");
  return std::nullopt;
}

namespace {

std::uint32_t remainingMs(const PendingTool& inner) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(inner.deadline() - PendingTool::Clock::now());
  // A deadline already passed gives 0; cast to unsigned, a negative rest such as -5 would become a
  // budget of weeks.
  return left.count() > 0 ? static_cast<std::uint32_t>(left.count()) : 0;
}

}  // namespace

// The base is initialized first, so the remaining time is read from `inner` before it is moved
// away. The member protection_ is set before answer_, which is why the fallback uses the member
// and not the moved-from parameter. Neither `inner` nor `protection` may be null, since both are
// dereferenced.
ProtectedPending::ProtectedPending(std::unique_ptr<PendingTool> inner,
                                   std::shared_ptr<AiDataProtection> protection,
                                   std::shared_ptr<AnswerProtection> answer)
    : PendingTool(remainingMs(*inner)),
      inner_(std::move(inner)),
      protection_(std::move(protection)),
      answer_(answer ? std::move(answer) : makeAnswerProtection(protection_)) {}

std::optional<ToolOutcome> ProtectedPending::poll(Workspace* workspace, bool deadlinePassed) {
  std::optional<ToolOutcome> outcome;
  {
    // Opened anew for each poll, and closed before the whole answer is masked, so the inner tool's
    // texts add to the same secrets and tally every time.
    const AnswerProtectionScope scope(answer_);
    outcome = inner_->poll(workspace, deadlinePassed);
  }
  if (!outcome) return outcome;
  return protectAnswer(std::move(*outcome), *protection_, *answer_);
}

void ProtectedPending::cancel() {
  inner_->cancel();
}

}  // namespace qv::mcp
