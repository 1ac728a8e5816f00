// varnek_get_record: one logical record of an open file, or one event of an event-log tab.

#include "mcp/tools/blocks/ContextLimitArguments.h"
#include "mcp/tools/records/FollowedSource.h"
#include "mcp/tools/records/RecordAnchors.h"
#include "mcp/tools/records/RecordTools.h"
#include "mcp/tools/records/SearchedRecord.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr ContextLimits kRecordDefaults{16'384, 64, 2'048};
constexpr ContextLimits kRecordMaxima{65'536, 256, 8'192};

constexpr std::u16string_view kTwoWays =
    u"Give either \"evidenceRef\" (from the current context, a search result or another record) or "
    u"\"sourceId\" with one of \"line\", \"byteOffset\" (files) or \"recordId\" (events).";

}  // namespace

ToolStart getRecord(std::string_view argumentsText, const InvestigationEnvironment& environment,
                    Workspace* workspace) {
  const auto arguments =
      checkArguments(argumentsText, {"evidenceRef", "sourceId", "line", "byteOffset", "recordId",
                                     "maxTextBytes", "maxFields", "maxFieldBytes"});
  if (!arguments) return makeToolError("invalid_arguments", arguments.problem());
  const auto limits = readContextLimits(*arguments, kRecordDefaults, kRecordMaxima);
  if (!limits) return makeToolError("invalid_arguments", limits.problem());
  if (!workspace) return noWindowForRecords();

  const bool byReference = arguments->find("evidenceRef") != nullptr;
  const bool bySource = arguments->find("sourceId") != nullptr;
  const int positions = (arguments->find("line") ? 1 : 0) + (arguments->find("byteOffset") ? 1 : 0) +
                        (arguments->find("recordId") ? 1 : 0);
  if (byReference == bySource || (bySource && positions != 1) || (byReference && positions != 0))
    return makeToolError("invalid_arguments", std::u16string(kTwoWays));

  ToolFailure failure;
  std::optional<RecordAnchor> anchor;
  if (byReference) {
    const std::optional<EvidenceLocator> locator =
        parseReadableEvidenceRef(arguments->find("evidenceRef"), environment, *workspace, failure);
    if (!locator) return toolErrorFromError(failure);
    if (locator->isSearchedFile())
      return searchedRecordAnswer(environment, *workspace, *locator, {}, *limits);
    anchor = anchorFromEvidenceRef(*locator, *workspace, failure);
  } else {
    anchor = anchorFromSourceId(*arguments, environment, *workspace, failure);
  }
  if (!anchor) return toolErrorFromError(failure);
  return writeRecordAnswer(environment, *workspace, *anchor, *limits);
}

}  // namespace qv::mcp::detail
