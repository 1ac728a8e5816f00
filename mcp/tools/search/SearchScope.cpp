/*
 * Checks each source of a search definition against what an AI client may read, and rewrites its
 * path to the form the search will use. checkAiScope serves a search about to run, checkSavedScope
 * a definition to be stored, and folderRefusal looks again at the folders of a definition without
 * changing it. Open sources are resolved through the workspace, while folders, histories and
 * archives need the user's access rules, which count only when extended access is available. The
 * checks that return bool fill the outcome on false and stop at the first refusal.
 */
#include "mcp/tools/search/SearchScope.h"
#include "mcp/tools/records/FollowedSource.h"

#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "core/text/utf/Utf.h"
#include "eventlog/session/EventLogSession.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/tools/blocks/EvidenceRef.h"
#include "mcp/tools/blocks/RecordWriters.h"
#include "mcp/tools/blocks/SearchNumbers.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "search/checks/DefinitionChecks.h"
#include "search/service/SearchService.h"
#include "sources/descriptor/EventLogSource.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::u16string_view kRootsHint = u" (varnek_list_investigation_roots)";

ToolOutcome& refuse(ToolOutcome& outcome, ToolErrorCategory category, std::u16string message) {
  outcome = makeToolError(category, std::move(message));
  return outcome;
}

std::u16string firstCharacters(std::u16string_view text, std::size_t count) {
  return std::u16string(text.substr(0, std::min(count, text.size())));
}

// "/logs/app.log" gives "/logs", "/app.log" gives "/" rather than an empty text, and a name
// without a slash gives an empty one.
std::u16string parentFolder(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'/');
  if (slash == std::u16string_view::npos) return {};
  return std::u16string(path.substr(0, slash == 0 ? 1 : slash));
}

std::u16string fileNameOf(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'/');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// Avoids a doubled slash at the root: "/" and "app.log" give "/app.log", "/logs" and "app.log"
// give "/logs/app.log".
std::u16string joinPath(std::u16string_view folder, std::u16string_view name) {
  if (!folder.empty() && folder.back() == u'/') return std::u16string(folder) + std::u16string(name);
  return std::u16string(folder) + u"/" + std::u16string(name);
}

// The pointer leads into the variant passed in, so that variant must outlive its use. Null means
// the decision is a refusal.
const AiPathGrant* grantOf(const std::variant<AiPathGrant, AiPathRefusal>& decision) {
  return std::get_if<AiPathGrant>(&decision);
}

// Call only after grantOf returned null: std::get throws when the variant holds a grant.
void refuseByDecision(const std::variant<AiPathGrant, AiPathRefusal>& decision, ToolOutcome& outcome) {
  const AiPathRefusal& refusal = std::get<AiPathRefusal>(decision);
  outcome = toolErrorFromError(accessError(refusal.outside, refusal.message, kRootsHint));
}

// Returns true when there is a problem, the reverse of the scope checks, which is why they negate
// it.
bool refuseDefinitionProblems(const SearchDefinition& definition, ToolOutcome& outcome) {
  if (const auto problem = validateDefinition(definition)) {
    refuse(outcome, ToolErrorCategory::InvalidArguments, problem->message);
    return true;
  }
  return false;
}

// Keeps the order of first appearance. The linear search compares exact text, so two spellings of
// one path both stay.
void addPathOnce(std::vector<std::u16string>& paths, const std::u16string& path) {
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
}

// The rules' grant of a path to save, when they are in force and allow it; null otherwise.
std::optional<AiPathGrant> savedGrant(const std::vector<AiAccessRuleState>& rules, bool inForce,
                                      std::u16string_view path) {
  // Out of force the callers pass an empty rule list, and this returns before it is consulted.
  if (!inForce) return std::nullopt;
  const auto decision = checkAiPathRequest(rules, path);
  const AiPathGrant* grant = grantOf(decision);
  return grant ? std::optional(*grant) : std::nullopt;
}

// Accepts a folder only through the rules; being open in a tab plays no part here.
bool checkFolderToRun(SearchSource& source, const std::vector<AiAccessRuleState>& rules, bool inForce,
                      ToolOutcome& outcome) {
  if (!inForce) {
    refuse(outcome, ToolErrorCategory::ScopeNotAllowed,
           u"Folders are outside the Safe Workspace: AI clients search what is open in Varnek - "
           u"{\"kind\":\"open\"}, or {\"kind\":\"source\",\"path\":\"<sourceId>\"}. Varnek runs in safe "
           u"mode: the user's AI access rules apply again when it starts normally; until then the user can "
           u"open the files in Varnek.");
    return false;
  }
  // Held in a named variable because the grant pointer below points into it.
  const auto decision = checkAiPathRequest(rules, source.path);
  const AiPathGrant* grant = grantOf(decision);
  if (!grant) {
    refuseByDecision(decision, outcome);
    return false;
  }
  if (!grant->isFolder) {
    refuse(outcome, ToolErrorCategory::ScopeNotAllowed,
           u"This is a file, not a folder - open it with varnek_open_source.");
    return false;
  }
  // The search gets the path from the grant, not the client's text, so what runs is what the rules
  // answered for.
  source.path = grant->path;
  return true;
}

}  // namespace

bool accessRulesInForce(const InvestigationEnvironment& environment) {
  return environment.extendedAvailable;
}

// Resolves a sourceId, a file path or an event log URI to the path or URI of something open.
// Nothing comes back without the outcome holding the reason. The access rules for folders are not
// asked here; callers that accept files on disk do that themselves after a miss.
std::optional<std::u16string> checkSearchScope(std::u16string_view pathOrSourceId,
                                               const InvestigationEnvironment& environment,
                                               Workspace* workspace, ToolOutcome& outcome) {
  // This prefix decides the branch for good: an id that cannot be resolved is refused and never
  // tried as a path.
  if (pathOrSourceId.starts_with(u"src-")) {
    ToolError failure;
    const std::optional<std::uint32_t> document =
        workspace ? findReadableSource(environment, *workspace, pathOrSourceId, failure) : std::nullopt;
    if (!document) {
      outcome = workspace ? toolErrorFromError(failure)
                          : makeToolError(ToolErrorCategory::Unavailable, u"No Varnek window is running.");
      return std::nullopt;
    }
    // The id may stand for a file or an event log, so both lookups are tried; a document that is
    // neither ends in the refusal below.
    if (const DocumentSession* file = workspace->findEntryById(*document)) return file->path();
    if (const EventLogSession* events = workspace->findEntry(*document))
      return eventLogSourceUri(events->source());
    refuse(outcome, ToolErrorCategory::Unsupported,
           u"A Metrics View is not a searchable source (its samples come to AI clients later).");
    return std::nullopt;
  }
  if (workspace) {
    // Linux file names are case-sensitive: an open file matches only its exact path.
    for (const std::uint32_t id : workspace->fileDocumentIds()) {
      // An id that no longer resolves to a session is skipped, not treated as an error.
      const DocumentSession* file = workspace->findEntryById(id);
      if (!file || file->path() != pathOrSourceId) continue;
      // A matching path is not enough: the file the tab follows must also be readable. A refusal
      // ends the lookup here, so the client learns that reason instead of "not open".
      if (std::optional<ToolError> refused = refuseFollowedFile(environment, *file)) {
        outcome = toolErrorFromError(*refused);
        return std::nullopt;
      }
      return file->path();
    }
    for (const std::uint32_t id : workspace->eventDocumentIds()) {
      const EventLogSession* events = workspace->findEntry(id);
      // Event logs have no file path to compare; they match by the same URI text that the sourceId
      // branch returns.
      if (events && eventLogSourceUri(events->source()) == pathOrSourceId)
        return std::u16string(pathOrSourceId);
    }
  }
  // Also reached without a workspace, since nothing can be open then. The echoed text is cut to
  // 260 units.
  refuse(
      outcome, ToolErrorCategory::ScopeNotAllowed,
      u"\"" + firstCharacters(pathOrSourceId, 260) +
          u"\" is not open in Varnek. AI clients search what is open in Varnek (the Safe Workspace): use a "
          u"sourceId from varnek_list_sources, or {\"kind\":\"open\"}.");
  return std::nullopt;
}

// Serves histories and archives alike. On true, both the source's path and the decision come from
// the grant; on false neither has been changed.
bool checkDiskScope(SearchSource& source, const std::vector<AiAccessRuleState>& rules, bool rulesInForce,
                    AiPathGrant& decision, ToolOutcome& outcome) {
  const bool history = source.kind == SourceKind::history;
  if (!rulesInForce) {
    refuse(outcome, ToolErrorCategory::ScopeNotAllowed,
           std::u16string(history ? u"A log's history" : u"An archive") +
               u" is read from disk, outside the Safe Workspace: Varnek runs in safe mode, so AI clients "
               u"search only what is open in Varnek. Started normally, it reads histories and archives the "
               u"user's AI access rules allow.");
    return false;
  }
  // A history is judged by the folder that holds the log: for "/logs/app.log" the rules are asked
  // about "/logs". An archive is asked about directly.
  const auto asked = checkAiPathRequest(rules, history ? parentFolder(source.path) : source.path);
  const AiPathGrant* grant = grantOf(asked);
  if (!grant) {
    refuseByDecision(asked, outcome);
    return false;
  }
  // The grant must be a folder for a history and a file for an archive, so one comparison covers
  // both wrong cases.
  if (grant->isFolder != history) {
    refuse(outcome, ToolErrorCategory::ScopeNotAllowed,
           history ? u"A history names a log file, not a folder."
                   : u"An archive scope names a compressed file, not a folder.");
    return false;
  }
  // The question dropped the file name, so it is put back: a grant of "/logs" with "app.log" gives
  // "/logs/app.log".
  source.path = history ? joinPath(grant->path, fileNameOf(source.path)) : grant->path;
  decision = *grant;
  return true;
}

// Every open source is searched only while each file its tab follows may be given.
bool checkOpenSources(const InvestigationEnvironment& environment, const Workspace* workspace,
                      ToolOutcome& outcome) {
  // With no window there are no tabs to refuse.
  if (!workspace) return true;
  for (const std::uint32_t id : workspace->fileDocumentIds()) {
    const DocumentSession* file = workspace->findEntryById(id);
    // Tabs whose followed file is fine are passed over; one refused tab blocks the whole "open"
    // scope rather than being left out silently.
    if (!file || !refuseFollowedFile(environment, *file)) continue;
    refuse(outcome, ToolErrorCategory::OutsideInvestigationAccess,
           u"The open source " + sourceIdOf(environment, id) +
               u" now follows a file AI clients may not read: name the sources to search (their sourceIds "
               u"from varnek_list_sources) instead of {\"kind\":\"open\"}.");
    return false;
  }
  return true;
}

// Edits the definition in place, source by source. After false, sources before the refused one may
// already be rewritten, so the definition should not be run.
bool checkAiScope(SearchDefinition& definition, const InvestigationEnvironment& environment,
                  Workspace* workspace, ToolOutcome& outcome) {
  const bool inForce = accessRulesInForce(environment);
  // Read once per call, so all sources are judged by the same rules.
  const std::vector<AiAccessRuleState> rules =
      inForce ? aiAccessRuleState(environment.accessRules) : std::vector<AiAccessRuleState>{};
  for (SearchSource& source : definition.sources) {
    switch (source.kind) {
      case SourceKind::source: {
        const auto open = checkSearchScope(source.path, environment, workspace, outcome);
        if (open) {
          source.path = *open;
          break;
        }
        // Replaces the general "not open" answer with a more useful one when the rules would allow
        // the path. SourceIds keep the answer they already have. The decision is a temporary here,
        // so the pointer is only tested, never kept.
        if (!source.path.starts_with(u"src-") && inForce && grantOf(checkAiPathRequest(rules, source.path))) {
          refuse(outcome, ToolErrorCategory::ScopeNotAllowed,
                 u"This file is allowed by the AI access rules but not open: open it with varnek_open_source "
                 u"(then search its sourceId), or search its folder ({\"kind\":\"folder\",\"path\":...}).");
        }
        return false;
      }
      case SourceKind::folder:
        if (!checkFolderToRun(source, rules, inForce, outcome)) return false;
        break;
      case SourceKind::session:
        // A session source refers to results held by the window, so it needs both a workspace and
        // a session that still exists.
        if (!workspace || !workspace->searchService().findSession(source.session)) {
          refuse(
              outcome, ToolErrorCategory::NotFound,
              utf8ToUtf16(fmt::format("There is no search #{} in Varnek (closed, or from before a restart).",
                                      source.session)));
          return false;
        }
        break;
      case SourceKind::metric:
        refuse(outcome, ToolErrorCategory::InvalidArguments,
               u"Metric sources are evaluated by alerts; their retained samples are read with "
               u"varnek_get_metric_history / varnek_get_metric_summary - a search does not read metrics.");
        return false;
      case SourceKind::history:
      case SourceKind::archive: {
        // Required by the call but not used afterwards; the rewritten source path is what counts.
        AiPathGrant decision;
        if (!checkDiskScope(source, rules, inForce, decision, outcome)) return false;
        break;
      }
      case SourceKind::open:
        if (!checkOpenSources(environment, workspace, outcome)) return false;
        break;
    }
  }
  // The definition is validated last, with its paths already resolved. The helper reports true for
  // a problem, hence the negation.
  return !refuseDefinitionProblems(definition, outcome);
}

// Differs from the check before a run: a file need not be open if the rules allow it, and a
// session is refused. The paths list receives, once each, the files and folders that were admitted
// through the rules; sources admitted because they are open are not added. On false the list and
// the definition may be partly filled.
bool checkSavedScope(SearchDefinition& definition, const InvestigationEnvironment& environment,
                     Workspace* workspace, bool allowMetrics, std::vector<std::u16string>& paths,
                     ToolOutcome& outcome) {
  const bool inForce = accessRulesInForce(environment);
  const std::vector<AiAccessRuleState> rules =
      inForce ? aiAccessRuleState(environment.accessRules) : std::vector<AiAccessRuleState>{};
  for (SearchSource& source : definition.sources) {
    switch (source.kind) {
      case SourceKind::source: {
        // A miss is not yet a refusal here, so its answer goes to a local outcome and is used only
        // for a sourceId.
        ToolOutcome ignored;
        if (const auto open = checkSearchScope(source.path, environment, workspace, ignored)) {
          source.path = *open;
          break;
        }
        // A sourceId is no path, so the rules cannot help; the lookup's own reason is returned.
        if (source.path.starts_with(u"src-")) {
          outcome = ignored;
          return false;
        }
        const std::optional<AiPathGrant> grant = savedGrant(rules, inForce, source.path);
        // Only a file will do for this kind; an allowed folder has to be named as a folder source.
        if (!grant || grant->isFolder) {
          refuse(
              outcome, ToolErrorCategory::ScopeNotAllowed,
              u"\"" + firstCharacters(source.path, 260) +
                  u"\" is neither open in Varnek nor allowed by the user's AI access rules - a saved "
                  u"definition may name only those (varnek_list_sources, varnek_list_investigation_roots).");
          return false;
        }
        // Stored as the rules returned it, and the list gets the same text, so the two agree.
        source.path = grant->path;
        addPathOnce(paths, source.path);
        break;
      }
      case SourceKind::folder: {
        const std::optional<AiPathGrant> grant = savedGrant(rules, inForce, source.path);
        if (!grant || !grant->isFolder) {
          refuse(outcome, ToolErrorCategory::ScopeNotAllowed,
                 u"A folder may be named only where the user's AI access rules allow it "
                 u"(varnek_list_investigation_roots; none in safe mode).");
          return false;
        }
        source.path = grant->path;
        addPathOnce(paths, source.path);
        break;
      }
      case SourceKind::session:
        refuse(
            outcome, ToolErrorCategory::InvalidArguments,
            u"The results of a search exist in this Varnek run only - a saved definition names its sources "
            u"instead.");
        return false;
      case SourceKind::metric:
        // The caller decides whether metrics are accepted; if so, the source passes unchanged and
        // adds no path.
        if (allowMetrics) break;
        refuse(outcome, ToolErrorCategory::InvalidArguments,
               u"Metric sources belong to alerts; a Saved Search reads logs and event logs.");
        return false;
      case SourceKind::history:
      case SourceKind::archive: {
        AiPathGrant decision;
        if (!checkDiskScope(source, rules, inForce, decision, outcome)) return false;
        // The check has already rewritten the path: for a history this is the log file itself, not
        // the folder the rules were asked about.
        addPathOnce(paths, source.path);
        break;
      }
      case SourceKind::open:
        // An "open" source names no path, so nothing is added to the list, but the tabs open now
        // must still pass.
        if (!checkOpenSources(environment, workspace, outcome)) return false;
        break;
    }
  }
  return !refuseDefinitionProblems(definition, outcome);
}

// Looks at folder sources alone and takes the definition as const, so no path is rewritten. A
// definition without folders passes even when the rules are not in force. The refusals begin with
// "it", ready to follow a caller's own words.
Checked<void> folderRefusal(const SearchDefinition& definition, const InvestigationEnvironment& environment) {
  const bool inForce = accessRulesInForce(environment);
  const std::vector<AiAccessRuleState> rules =
      inForce ? aiAccessRuleState(environment.accessRules) : std::vector<AiAccessRuleState>{};
  for (const SearchSource& source : definition.sources) {
    if (source.kind != SourceKind::folder) continue;
    if (!inForce)
      return Refusal{u"it searches a folder - outside the Safe Workspace (the user can run it in Varnek)"};
    const auto decision = checkAiPathRequest(rules, source.path);
    const AiPathGrant* grant = grantOf(decision);
    // Null is tested before isFolder is read. A path the rules grant as a file is refused with the
    // same text as one they do not allow.
    if (!grant || !grant->isFolder)
      return Refusal{
          u"it searches a folder the AI access rules do not allow (the user can run it in Varnek)"};
  }
  return {};
}

}  // namespace qv::mcp::detail
