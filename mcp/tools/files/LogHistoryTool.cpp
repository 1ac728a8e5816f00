// varnek_get_log_history: which files of a log's folder are its generations, decided by names alone.

#include "ai/access/AiAccessPaths.h"
#include "ai/access/AiPathRequest.h"
#include "core/tasks/TaskExecutor.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/files/DiskToolChecks.h"
#include "mcp/tools/files/PendingHistory.h"
#include "sources/archive/ArchiveKind.h"

namespace qv::mcp::detail {

// Checks the request in the calling thread, then hands the folder scan to the executor as a
// HistoryJob and returns a PendingHistory that answers once the job is done. Each refusal comes
// before the post, so a refused call starts no job.
ToolStart getLogHistory(std::string_view text, const InvestigationEnvironment& environment,
                        Workspace* workspace) {
  const auto arguments = checkArguments(text, {"path", "series"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  if (auto refused = requireDiskListing(environment, workspace)) return std::move(*refused);
  const JsonNode* pathNode = arguments->find("path");
  if (!pathNode || pathNode->kind != JsonKind::String || pathNode->text.empty()) {
    return makeToolError(
        ToolErrorCategory::InvalidArguments,
        u"\"path\" is a log file (an absolute path the AI access rules allow, or a sourceId).");
  }
  auto job = std::make_shared<HistoryJob>();
  const JsonNode* series = arguments->find("series");
  if (series) {
    if (series->kind != JsonKind::String) {
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"\"series\" is a File Series pattern such as app_{YYYY-MM-DD}_{N}.log.");
    }
    // An empty "series" sets no pattern but still counts as given: the sourceId branch below tests
    // the node, not the pattern, so the open tab's own pattern is skipped too.
    if (!series->text.empty()) {
      job->pattern = parseNamePattern(series->text);
      if (!job->pattern) {
        return makeToolError(
            ToolErrorCategory::InvalidArguments,
            u"\"series\" is not a File Series pattern: one date token ({YYYYMMDD}, {YYYY-MM-DD}, {YYMMDD} "
            u"...), "
            u"an optional time ({HH}, {HHmm}, {HH-mm-ss} ...) after it and an optional {N}.");
      }
      job->patternFrom = u"argument";
    }
  }
  std::u16string path = pathNode->text;
  // Text that begins with src- is taken as a sourceId and is not tried as a file path.
  if (path.starts_with(u"src-")) {
    const std::optional<OpenFile> open = openFileOfSourceId(environment, *workspace, path);
    if (!open)
      return makeToolError(ToolErrorCategory::NotFound,
                           u"No open file has this sourceId (varnek_list_sources).");
    // From here the tab's path takes the same checks as a typed one, so being open in the window
    // grants nothing by itself.
    path = open->path;
    if (!series && environment.seriesInfo) {
      if (auto info = environment.seriesInfo(open->documentId); info && !info->pattern.empty()) {
        // A tab pattern that does not parse is dropped without an error and the job goes on
        // without one; only a bad "series" argument is refused.
        if (auto pattern = parseNamePattern(info->pattern)) {
          job->pattern = std::move(pattern);
          job->patternFrom = u"openSource";
        }
      }
    }
  }
  // One set of rule states serves the file check, the folder check and the job's filter. The
  // filter takes it by move, so any further check belongs before that.
  std::vector<AiAccessRuleState> states = ruleStatesOf(environment);
  auto checked = checkNamedFile(states, path);
  if (auto* refused = std::get_if<ToolOutcome>(&checked)) return std::move(*refused);
  NamedFile& file = std::get<NamedFile>(checked);
  if (isContainerKind(archiveKindOfName(accessFileName(file.path)))) {
    return makeToolError(
        ToolErrorCategory::InvalidArguments,
        u"A ZIP, TAR, 7Z or RAR is an archive, not a log's history - varnek_list_archive_entries "
        u"lists it.");
  }
  // The job lists the file's neighbours, so the folder needs a grant of its own; a rule that
  // allows just the one file is not enough. This must run before file.path is moved into the job.
  auto folder = checkAiPathRequest(states, accessParentFolder(file.path));
  const auto* grant = std::get_if<AiPathGrant>(&folder);
  if (!grant || !grant->isFolder) {
    return makeToolError(ToolErrorCategory::OutsideInvestigationAccess,
                         u"The log's folder is not inside the files the user allows AI clients to read.");
  }
  job->path = std::move(file.path);
  // HistoryJob::run puts each listed file to this test, so a neighbour that the rules exclude is
  // not offered as a generation.
  job->accessFilter = fileAccessTest(std::move(states));
  job->wake = environment.wakePendingTools;
  // The lambda holds its own shared_ptr, so the job outlives a pending call that is dropped. The
  // worker may start at once: the job's fields must be set before this line, and job may be moved
  // only after it.
  environment.executor->post([job] { return job->run(); }, "mcp log history");
  return ToolStart(std::make_unique<PendingHistory>(std::move(job), std::move(file.rootId)));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kGetLogHistoryTool = "varnek_get_log_history";

const ToolRegistration& getLogHistoryTool() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid. The schema's properties match the names getLogHistory gives to checkArguments; a
  // new argument has to be added in both places.
  static const ToolRegistration registration{
      toolRow(
          kGetLogHistoryTool, "log_history", "Get a log's history", kAreaLogHistory,
          "Tells the rotation history of a log the AI access rules allow: the series it belongs to, its "
          "earlier "
          "generations with sizes and time ranges, and the pattern that links them. Read-only.",
          R"({"type":"object","properties":{)"
          R"("path":{"type":"string"},)"
          R"("series":{"type":"string","description":"A series pattern to use instead of the detected one."})"
          R"(},"required":["path"],"additionalProperties":false})"),
      &getLogHistory, ToolTraceFamily::Files, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
