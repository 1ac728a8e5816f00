// varnek_discover_files: the files below one allowed rule that fit the client's masks, walked on a worker.

#include <cctype>

#include "ai/access/AiAccessPaths.h"
#include "ai/access/AiPathRequest.h"
#include "ai/discovery/AllowCoverage.h"
#include "core/tasks/TaskExecutor.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/files/DiskToolChecks.h"
#include "mcp/tools/files/PendingDiscovery.h"
#include "search/checks/FileMasks.h"

namespace qv::mcp::detail {

namespace {

// Sent when an argument has the wrong type or is too long, and when "rootId" is absent or empty.
constexpr std::u16string_view kDiscoverArgumentsMessage =
    u"\"rootId\" is an AI access rule's id (varnek_list_investigation_roots); \"folder\" (optional) an "
    u"absolute folder inside it; \"include\" / \"exclude\" file masks (\"*.log;u_ex*.log\").";

// Masks know only "*" and "?": a range or a list would match no file at all.
std::optional<ToolOutcome> refuseMaskSyntax(std::u16string_view masks) {
  // Both mask arguments pass through here before a rule is looked up, so a client that sends a
  // range such as "[0-9]" learns that the syntax is the problem instead of getting an empty list
  // that looks like "no such files".
  const Checked<void> usable = checkFileMaskSyntax(masks);
  if (usable) return std::nullopt;
  std::u16string problem = usable.problem();
  // The check's text is made into a sentence: capital first letter here, full stop below. toupper
  // accepts only values that fit an unsigned char, hence the cast, which suits a message that
  // begins with an ASCII letter.
  problem[0] = static_cast<char16_t>(std::toupper(static_cast<unsigned char>(problem[0])));
  ToolOutcome outcome = makeToolError(ToolErrorCategory::InvalidArguments, problem + u".");
  // The same refusal in a form a program can read, so a client can rewrite its masks without
  // parsing the sentence.
  outcome.details = "{\"code\":\"unsupported_mask_syntax\",\"supported\":[\"*\",\"?\"]}";
  return outcome;
}

}  // namespace

// Checks the request on the calling thread and leaves the disk walk to a DiscoveryJob on the
// executor. A refusal is returned at once as a finished outcome; otherwise the caller gets a
// PendingDiscovery that shares the job with the worker. The checks run from the cheapest to the
// most specific: argument types, availability, masks, the rule, then the folder.
ToolStart discoverFiles(std::string_view text, const InvestigationEnvironment& environment,
                        Workspace* workspace) {
  const auto arguments =
      checkArguments(text, {"rootId", "folder", "include", "exclude", "recursive", "maxFiles", "probe"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto maxFiles = arguments->integer("maxFiles", 200, 1, 1'000);
  if (!maxFiles) return makeToolError(ToolErrorCategory::InvalidArguments, maxFiles.problem());
  const auto recursive = arguments->boolean("recursive", true);
  if (!recursive) return makeToolError(ToolErrorCategory::InvalidArguments, recursive.problem());
  const auto probe = arguments->boolean("probe", true);
  if (!probe) return makeToolError(ToolErrorCategory::InvalidArguments, probe.problem());
  // Beyond refusing safe mode, this proves that workspace is not null, which the dereference near
  // the end relies on.
  if (auto refused = requireExtendedInvestigation(environment, workspace)) return std::move(*refused);

  const auto rootId = textArgument(*arguments, "rootId");
  const auto folder = textArgument(*arguments, "folder");
  const auto include = textArgument(*arguments, "include");
  const auto exclude = textArgument(*arguments, "exclude");
  // An absent argument comes back as empty text, not as a failure, so the separate emptiness test
  // is what makes "rootId" mandatory. The other three may stay empty.
  if (!rootId || !folder || !include || !exclude || rootId->empty())
    return makeToolError(ToolErrorCategory::InvalidArguments, std::u16string(kDiscoverArgumentsMessage));
  if (auto refused = refuseMaskSyntax(*include)) return std::move(*refused);
  if (auto refused = refuseMaskSyntax(*exclude)) return std::move(*refused);

  // A local copy that has to outlive every use of the rule pointer, which points into this vector.
  // Changing or moving the vector before the return would leave that pointer dangling.
  std::vector<AiAccessRuleState> states = ruleStatesOf(environment);
  const AiAccessRuleState* rule = findAccessRuleStatus(states, *rootId);
  // A deny rule, and an allow rule wholly covered by an exclusion, get the same answer as an
  // unknown id, so the reply does not tell these cases apart.
  if (!rule || rule->rule.deny || allowRuleCoveredByExclusion(*rule, states))
    return makeToolError(ToolErrorCategory::NotFound,
                         u"No AI access rule has this id (varnek_list_investigation_roots).");
  // Tested before the enabled state and the resolved path, so a client that names a journal rule
  // is sent to the right tool whatever state the rule is in.
  if (rule->rule.eventLog) {
    return makeToolError(
        ToolErrorCategory::InvalidArguments,
        u"This rule allows a systemd journal channel, not files - varnek_query_event_log reads "
        u"it.");
  }
  // A rule that is switched off or leads to no path has nothing to walk. The rule's own problem
  // text tells the client why.
  if (!rule->rule.enabled || rule->resolvedPath.empty())
    return makeToolError(ToolErrorCategory::ScopeNotAllowed,
                         u"This AI access rule cannot be used now: " + rule->problem + u".");

  // A rule for one file has no folder of its own to walk, so its parent is taken: a rule on
  // /var/log/app.log starts from /var/log. The filter further down narrows that to the file again.
  const bool fileRule = rule->rule.kind == AiAccessRule::Kind::File;
  std::u16string listed(fileRule ? accessParentFolder(rule->resolvedPath) : rule->resolvedPath);
  if (!folder->empty()) {
    auto decision = checkAiPathRequest(states, *folder);
    if (const auto* refusal = std::get_if<AiPathRefusal>(&decision))
      return toolErrorFromError(accessError(refusal->outside, refusal->message, {}));
    const AiPathGrant& grant = std::get<AiPathGrant>(decision);
    if (!grant.isFolder) {
      return makeToolError(
          ToolErrorCategory::InvalidArguments,
          u"\"folder\" names a file - discovery lists folders (varnek_open_source opens a file).");
    }
    // checkAiPathRequest judges the folder against all the rules, so the grant may come from
    // another rule than the one named by "rootId". Without this test the answer would list that
    // other rule's files under this rule's id.
    if (!isPathWithin(grant.path, listed)) {
      return makeToolError(ToolErrorCategory::OutsideInvestigationAccess,
                           u"\"folder\" is not inside this rule - name the rule it lies in "
                           u"(varnek_list_investigation_roots).");
    }
    listed = grant.path;
  }
  // Asked last, so that a faulty request still gets its specific error when no executor exists.
  if (!environment.executor)
    return makeToolError(ToolErrorCategory::Unavailable, u"Varnek cannot list folders now.");

  DiscoveryRequest request;
  request.folder = std::move(listed);
  request.recursive = *recursive;
  request.include = *include;
  request.exclude = *exclude;
  // The cast cannot meet a negative number: the argument was held to 1 to 1,000 above.
  request.maxFiles = static_cast<std::uint64_t>(*maxFiles);
  // The filter gets its own copy of the states because it runs on the worker, after this function
  // and its local vector are gone.
  request.accessFilter = fileAccessTest(states);
  if (fileRule) {
    // A file rule lists its own folder, filtered to that one file.
    request.recursive = false;
    // The capture moves the old filter out before the assignment stores the new one, so the lambda
    // wraps the rule test and does not call itself. The cheap path comparison comes first, and the
    // rules are asked only about the one matching file.
    request.accessFilter = [rules = std::move(request.accessFilter), file = rule->resolvedPath](
                               std::u16string_view path) { return path == file && rules(path); };
  }
  auto job = std::make_shared<DiscoveryJob>(std::move(request));
  // The job is filled in completely before it is posted, since the worker may start reading these
  // members as soon as post is called.
  job->probe = *probe;
  job->probeOptions = probeOptionsOfWorkspace(*workspace);
  job->wake = environment.wakePendingTools;
  // The lambda holds its own reference, so the job stays alive for the worker even if the client's
  // pending call is dropped first. Post comes before the move below, which empties the local
  // pointer.
  environment.executor->post([job] { return job->run(); }, "mcp discovery");
  return ToolStart(
      std::make_unique<PendingDiscovery>(environment, std::move(job), rule->rule.id, rule->resolvedPath));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kDiscoverFilesTool = "varnek_discover_files";

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The schema repeats what discoverFiles enforces: the argument names, the maxFiles range of
// 1 to 1,000 and the required "rootId". Change both together.
const ToolRegistration& discoverFilesTool() {
  static const ToolRegistration registration{
      toolRow(
          kDiscoverFilesTool, "discover", "Discover the log files a rule allows", kAreaFileDiscovery,
          "Walks a folder an AI access rule allows (rootId, optionally a sub-folder) and lists the log files "
          "in "
          "it with size, time and a format guess (probe), filtered by include and exclude patterns, at most "
          "maxFiles (default 200). Nothing outside the rules is listed. Read-only.",
          R"({"type":"object","properties":{)"
          R"("rootId":{"type":"string"},)"
          R"("folder":{"type":"string","description":"A sub-folder of the rule's folder."},)"
          R"("include":{"type":"string","description":"File name patterns such as *.log;*.txt."},)"
          R"("exclude":{"type":"string"},)"
          R"("recursive":{"type":"boolean"},)"
          R"("maxFiles":{"type":"integer","minimum":1,"maximum":1000},)"
          R"("probe":{"type":"boolean","description":"Guess each file's format (default true)."})"
          R"(},"required":["rootId"],"additionalProperties":false})"),
      &discoverFiles, ToolTraceFamily::Files, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
