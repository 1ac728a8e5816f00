/*
 * Turns a source of trace events into what a report prints. reportView wraps the source so that
 * visitors get texts with shortened paths, summarize walks such a view once to count and collect,
 * and isEventShown decides by the options which events count as shown. The summary's totals also
 * cover the events the options hide. Its lists are bounded, with a counter beside each for what
 * did not fit.
 */
#include "ai/reports/ReportView.h"

#include <algorithm>

#include "ai/trace/InvestigationJournal.h"
#include "core/base/Format.h"

namespace qv {
namespace {

constexpr std::size_t kListedScopes = 12;
constexpr std::size_t kListedArtifacts = 20;
constexpr std::size_t kListedProblems = 12;

// The search goes on after the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: it would match at every position and the loop would
// not end.
void replaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Shortens the texts on a copy and leaves copy.paths exact, since writeInvestigationEvent shortens
// that list itself when it writes a report.
TraceEvent withShortPaths(const TraceEvent& event) {
  std::vector<std::u16string> paths;
  // Very short entries are left out: "/" would put "..." before every slash in the texts.
  for (const auto& path : event.paths)
    if (path.size() > 2) paths.push_back(path);
  // The longest first, so that a path is never replaced inside a longer one that starts with it.
  std::stable_sort(paths.begin(), paths.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
  TraceEvent copy = event;
  // With the paths C:\a and C:\a\b.txt, "read C:\a\b.txt" becomes "read ...\b.txt"; taking C:\a
  // first would leave "...\a\b.txt".
  const auto shorten = [&paths](std::u16string& text) {
    for (const auto& path : paths) replaceAll(text, path, shortPathText(path));
  };
  shorten(copy.summary);
  shorten(copy.scope);
  shorten(copy.error);
  for (auto* pairs : {&copy.args, &copy.results})
    for (auto& [key, value] : *pairs) {
      shorten(key);
      shorten(value);
    }
  for (TraceRef& ref : copy.refs) shorten(ref.label);
  for (auto& excerpt : copy.excerpts) shorten(excerpt);
  for (auto& warning : copy.warnings) shorten(warning);
  return copy;
}

// Adds a distinct text while fewer than `bound` are held, else counts it as not shown.
void addDistinct(std::vector<std::u16string>& list, std::uint64_t& notShown, const std::u16string& text,
                 std::size_t bound) {
  // Looked for before the bound is tested, so a text already listed is not counted as not shown
  // once the list is full.
  if (std::find(list.begin(), list.end(), text) != list.end()) return;
  if (list.size() < bound) {
    list.push_back(text);
  } else {
    ++notShown;
  }
}

// Problems are not compared with each other: the same warning from two calls takes two of the 12
// places.
void addProblem(ReportSummary& summary, std::u16string text) {
  if (summary.problems.size() < kListedProblems) {
    summary.problems.push_back(std::move(text));
  } else {
    ++summary.problemsNotShown;
  }
}

}  // namespace

bool isEventShown(const TraceEvent& event, const InvestigationReportOptions& options) {
  // Tested first, so a denied poll is hidden as well unless pollEvents is set.
  if (event.phase == u"poll" && !options.pollEvents) return false;
  // A refused call is judged as a decision and a problem, whatever its operation: a denied metric
  // call shows with includeMetrics off as long as one of these two options is on.
  if (event.decision != AiAccessOutcome::Allowed) return options.includeDecisions || options.includeProblems;
  switch (event.operation) {
    case ActivityKind::sources:
    case ActivityKind::context:
    case ActivityKind::record:
    case ActivityKind::fileHash:
      return options.includeReadsAndScopes;
    case ActivityKind::search:
    case ActivityKind::searchResults:
    case ActivityKind::aggregate:
    case ActivityKind::discovery:
    case ActivityKind::archive:
    case ActivityKind::history:
      return options.includeSearches;
    case ActivityKind::processSample:
    case ActivityKind::metric:
      return options.includeMetrics;
    case ActivityKind::alert:
    case ActivityKind::occurrence:
      return options.includeAlerts;
    case ActivityKind::activation:
      return options.includeActivations;
    case ActivityKind::evidence:
      return options.includeEvidence;
    case ActivityKind::knowledge:
      return options.includeKnowledge;
    case ActivityKind::jobs:
      return options.includeJobs;
    // Kinds without an option of their own can't be switched off by kind.
    default:
      return true;
  }
}

TraceEventSource reportView(TraceEventSource source, const InvestigationReportOptions& options) {
  if (options.exactPaths) return source;
  // The view owns the source it was given, so it can outlive the caller's copy and be walked
  // again.
  return [source = std::move(source)](const std::function<bool(const TraceEvent&)>& visitor) {
    // The visitor is held by reference, so the source has to make its calls before it returns. The
    // visitor's answer is passed on, which lets it stop the walk through the view too. Events
    // without paths are handed on uncopied.
    return source([&visitor](const TraceEvent& event) {
      return event.paths.empty() ? visitor(event) : visitor(withShortPaths(event));
    });
  };
}

ReportSummary summarize(const TraceEventSource& view, const InvestigationReportOptions& options,
                        bool& traceReadWhole) {
  ReportSummary summary;
  // The visitor below returns true for every event, so a false here comes from the source and
  // means that the totals cover just a part of the trace.
  traceReadWhole = view([&](const TraceEvent& event) {
    ++summary.toolCalls;
    // 0 stands for "no time yet", and an event without a start time does not replace a known one:
    // starts of 0, 50 and 30 give 0, then 50, then 30.
    if (summary.firstActivity == 0 || (event.started != 0 && event.started < summary.firstActivity))
      summary.firstActivity = event.started;
    summary.lastActivity = std::max({summary.lastActivity, event.started, event.finished});
    // Polls count as tool calls but not per operation, so the numbers in operations can add up to
    // less than toolCalls.
    if (event.phase != u"poll") ++summary.operations[std::u16string(operationDisplayName(event.operation))];
    switch (event.status) {
      case TraceStatus::denied:
        ++summary.denied;
        // Keyed by the wire name; the sentence for people goes into the problems list below.
        ++summary.denials[std::u16string(accessOutcomeName(event.decision))];
        break;
      case TraceStatus::failed:
        ++summary.failed;
        break;
      case TraceStatus::cancelled:
        ++summary.cancelled;
        break;
      case TraceStatus::timedOut:
        ++summary.timedOut;
        break;
      case TraceStatus::incomplete:
        ++summary.incomplete;
        break;
      default:
        break;
    }
    if (!event.scope.empty() && options.includeReadsAndScopes)
      addDistinct(summary.scopes, summary.scopesNotShown, event.scope, kListedScopes);
    for (const TraceRef& ref : event.refs)
      if (ref.kind != u"job" && ref.kind != u"source" && ref.kind != u"record" && !ref.label.empty())
        addDistinct(summary.artifacts, summary.artifactsNotShown, ref.label, kListedArtifacts);
    // The decision's detail is preferred; the refusal's message stands in when there is none.
    if (event.status == TraceStatus::denied)
      addProblem(summary, format(u"{} {}: {}", event.tool, accessDecisionText(event.decision),
                                 event.decisionDetail.empty() ? event.error : event.decisionDetail));
    if (event.status == TraceStatus::failed && !event.error.empty())
      addProblem(summary, event.tool + u" failed: " + event.error);
    for (const auto& warning : event.warnings) addProblem(summary, event.tool + u": " + warning);
    // Uses the same test as the list of events, so the number agrees with what the options let
    // through.
    if (isEventShown(event, options)) ++summary.shown;
    return true;
  });
  return summary;
}

std::u16string_view accessDecisionText(AiAccessOutcome decision) {
  switch (decision) {
    case AiAccessOutcome::AiAccessOff:
      return u"denied - AI access is off in this Varnek window";
    case AiAccessOutcome::McpPermissionDenied:
      return u"denied - the user has not allowed this kind of change for AI clients";
    case AiAccessOutcome::OutsideInvestigationAccess:
      return u"denied - outside the AI access rules";
    case AiAccessOutcome::ExplicitDeny:
      return u"denied - a Deny rule of the AI access rules covers it";
    case AiAccessOutcome::ScopeNotAllowed:
      return u"denied - not a path an AI client can name";
    case AiAccessOutcome::ForensicPolicyDenied:
      return u"denied - the Forensic policy";
    case AiAccessOutcome::ResourceBudgetDenied:
      return u"denied - over a request's resource budget";
    case AiAccessOutcome::DataProtectionUnavailable:
      return u"denied - the AI Data Protection rules could not be used";
    // Also taken by an outcome without a case above, so a new kind of denial needs its own case or
    // its text will say "allowed".
    default:
      return u"allowed";
  }
}

std::u16string investigationEventId(const TraceEvent& event) {
  return format(u"{}/{}", event.investigationId, event.seq);
}

std::u16string_view operationDisplayName(ActivityKind operation) {
  // The enum's number is the index of the activity area, the same numbering callTraceEvent relies
  // on when it casts an area to an ActivityKind.
  return activityAreaName(static_cast<std::size_t>(operation));
}

}  // namespace qv
