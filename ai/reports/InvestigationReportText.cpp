/*
 * Prints an investigation as lines of text in a fixed order: head, summary, optional timeline,
 * closing line. One LineWriter carries them to the sink and remembers the first refusal, so most
 * code here ignores the result of a single line and the final answer is read from ok(). The events
 * are walked for the summary before the timeline prints them one by one. The small text functions
 * at the end turn ticks, outcomes and pairs into the wording of the lines.
 */
#include "ai/reports/InvestigationReportText.h"

#include "ai/trace/InvestigationJournal.h"
#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"

namespace qv {
namespace {

// Ten blanks: eight for a time such as 13:42:18 and two after it, so the details start under the
// event's summary.
constexpr std::u16string_view kIndent = u"          ";

// Writes lines until the sink refuses one; from then on nothing more is written.
class LineWriter {
 public:
  explicit LineWriter(ReportSink& sink) : sink_(sink) {}
  bool line(std::u16string_view text) {
    // The chain stops at the first refusal, and `ok_` then keeps later calls from reaching the
    // sink. A refusal between the text and its CR LF leaves that last line without its ending.
    ok_ = ok_ && sink_.write(utf16ToUtf8(text)) && sink_.write("\r\n");
    return ok_;
  }
  bool indented(std::u16string_view label, std::u16string_view value) {
    return line(std::u16string(kIndent) + std::u16string(label) + std::u16string(value));
  }
  bool ok() const { return ok_; }

 private:
  ReportSink& sink_;
  bool ok_ = true;
};

std::u16string joined(const std::vector<std::u16string>& texts, std::u16string_view separator) {
  std::u16string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += separator;
    out += texts[i];
  }
  return out;
}

// Follows the map's key order: read = 1200 and search = 3 give "1,200 read, 3 search".
std::u16string countsText(const std::map<std::u16string, std::uint64_t>& counts) {
  std::vector<std::u16string> parts;
  for (const auto& [name, count] : counts) parts.push_back(formatThousands(count) + u" " + name);
  return joined(parts, u", ");
}

void writeList(LineWriter& out, std::u16string_view heading, const std::vector<std::u16string>& items,
               std::uint64_t notShown) {
  out.line(heading);
  for (const auto& item : items) out.line(u"  " + item);
  // `notShown` counts entries that are not in `items`, so a shortened list does not read as
  // complete.
  if (notShown != 0) out.line(format(u"  ... and {} more", notShown));
}

void writeHead(LineWriter& out, const InvestigationInfo& info, const InvestigationReportOptions& options,
               const InvestigationReportContext& context) {
  out.line(u"Varnek - AI Investigation Report");
  out.line(u"================================");
  out.line(u"");
  out.line(
      u"What an AI client did through Varnek during one investigation: its tool calls, how each was "
      u"authorized, what it");
  out.line(
      u"covered and what came of it, with references to Varnek's own records (Jobs, searches, evidence, "
      u"alerts).");
  out.line(
      u"Not recorded: the AI's reasoning, its prompts or its internal state - nothing that did not pass "
      u"through Varnek.");
  out.line(u"Every text below passed Varnek's AI Data Protection rules before it was recorded.");
  out.line(u"");
  out.line(u"Investigation:   " + info.id + (info.title.empty() ? u"" : u" - " + info.title));
  out.line(u"Client:          " + transportText(info.origin));
  if (options.nodeIds && (!info.origin.nodeId.empty() || !info.origin.instanceId.empty()))
    out.line(u"Answered by:     Varnek node " + info.origin.nodeId + u", run " + info.origin.instanceId);
  out.line(u"Started:         " + reportTimeText(info.started, context));
  out.line(u"Ended:           " + (info.isOpen() ? std::u16string(u"still open")
                                                 : reportTimeText(info.ended, context) + u" - " +
                                                       std::u16string(endReasonName(info.reason))));
  out.line(format(u"Tool calls:      {} kept{}", formatThousands(info.events),
                  info.dropped == 0 ? std::u16string()
                                    : format(u", {} more not kept (the investigation's size bound)",
                                             formatThousands(info.dropped))));
  std::u16string policy =
      u"Access policy:   " + (info.accessPolicy.empty() ? u"-" : info.accessPolicy) + u" at the start";
  // A change is reported only when the present policy is known and differs: A1 at the start and B2
  // now read "A1 at the start; B2 now (it changed)".
  if (!context.accessPolicyNow.empty() && context.accessPolicyNow != info.accessPolicy)
    policy += u"; " + context.accessPolicyNow + u" now (it changed)";
  out.line(policy + u" - the AI Access Report names the same identity");
  if (!context.runtimeMode.empty())
    out.line(u"Runtime:         " +
             (context.runtimeMode == u"forensic" ? std::u16string(u"FORENSIC MODE") : context.runtimeMode) +
             u" - " +
             (context.persistenceMode == u"restrictedOutput"
                  ? u"restricted output (Varnek writes only below the approved output root)"
                  : u"memory only (no Varnek persistence)"));
  out.line(format(u"Report:          {} - generated {} by Varnek {}{}; exact paths {}",
                  reportLevelName(options.level), reportTimeText(context.generated, context), context.version,
                  context.commit.empty() ? std::u16string() : u" (" + context.commit + u")",
                  options.exactPaths ? u"included" : u"not included"));
}

void writeSummary(LineWriter& out, const ReportSummary& summary, bool traceReadWhole,
                  const InvestigationReportOptions& options, const InvestigationReportContext& context) {
  out.line(u"");
  out.line(u"Summary");
  out.line(u"-------");
  out.line(format(u"{} tool calls{}", formatThousands(summary.toolCalls),
                  summary.operations.empty() ? std::u16string() : u": " + countsText(summary.operations)));
  if (summary.firstActivity != 0)
    out.line(u"Activity from " + reportTimeText(summary.firstActivity, context) + u" to " +
             reportTimeText(summary.lastActivity, context));
  if (summary.denied != 0)
    out.line(format(u"Denied: {} ({})", formatThousands(summary.denied), countsText(summary.denials)));
  // One non-zero count is enough to print the line with its four numbers, zeros included; denials
  // have their own line above.
  if (summary.failed + summary.cancelled + summary.timedOut + summary.incomplete != 0)
    out.line(format(u"Not completed: {} failed, {} cancelled, {} timed out, {} incomplete", summary.failed,
                    summary.cancelled, summary.timedOut, summary.incomplete));
  if (!summary.scopes.empty()) writeList(out, u"Scopes:", summary.scopes, summary.scopesNotShown);
  if (!summary.artifacts.empty())
    writeList(out, u"Varnek records it produced or read:", summary.artifacts, summary.artifactsNotShown);
  if (!summary.problems.empty() && options.includeProblems)
    writeList(out, u"Denials, failures and warnings:", summary.problems, summary.problemsNotShown);
  if (!traceReadWhole) out.line(u"(the trace could not be read whole - the report is partial)");
}

// Prints one event as a line with its time, a line with its outcome, and further details where
// their switch is on and their text is not empty. The result tells the timeline walk whether to go
// on, so only a refusing sink ends it.
bool writeEventBlock(LineWriter& out, const TraceEvent& event, const InvestigationReportOptions& options,
                     const InvestigationReportContext& context) {
  // Skipping is not stopping: false here would end the timeline at the first hidden event.
  if (!isEventShown(event, options)) return out.ok();
  std::u16string first =
      reportTimeOfDay(event.started, context) + u"  " +
      (event.summary.empty() ? std::u16string(operationDisplayName(event.operation)) : event.summary);
  if (options.toolCalls) first += u"  [" + event.tool + u"]";
  out.line(first);
  std::u16string outcome = u"-> " + traceOutcomeText(event);
  if (!event.results.empty()) outcome += u": " + keyValueListText(event.results);
  if (const std::u16string took = reportDurationText(event.finished - event.started);
      event.finished != 0 && !took.empty())
    outcome += u" (" + took + u")";
  out.indented(u"", outcome);
  if (options.includeDecisions && event.decision != AiAccessOutcome::Allowed && !event.decisionDetail.empty())
    out.indented(u"Decided by: ", event.decisionDetail);
  if (options.includeReadsAndScopes && !event.scope.empty()) out.indented(u"Scope: ", event.scope);
  if (options.includeReadsAndScopes && !event.paths.empty()) {
    std::vector<std::u16string> paths;
    for (const auto& path : event.paths) paths.push_back(options.exactPaths ? path : shortPathText(path));
    out.indented(u"Paths: ", joined(paths, u"; "));
  }
  if (options.includeResourceClasses && !event.resourceClass.empty())
    out.indented(u"Resource class: ", event.resourceClass);
  std::vector<std::u16string> related;
  for (const TraceRef& ref : event.refs) {
    if (ref.kind == u"job" && !options.includeJobs) continue;
    // A job is named by its id even when it has a label; another kind shows its label, or its kind
    // and id when the label is empty.
    std::u16string text = ref.kind == u"job"   ? u"Job " + ref.id
                          : !ref.label.empty() ? ref.label
                                               : ref.kind + u" " + ref.id;
    // The status is asked for while the report is made, not read from the trace; an empty answer
    // adds no brackets.
    if (context.referenceStatus)
      if (const std::u16string now = context.referenceStatus(event, ref); !now.empty())
        text += u" (" + now + u")";
    related.push_back(std::move(text));
  }
  if (!related.empty()) out.indented(u"Related: ", joined(related, u"; "));
  if (options.parameters && !event.args.empty()) out.indented(u"Parameters: ", keyValueListText(event.args));
  if (options.excerpts)
    for (const auto& excerpt : event.excerpts) out.indented(u"Excerpt: ", excerpt);
  if (options.includeProblems) {
    // An error text on a completed event is left out, while warnings are printed whatever the
    // status.
    if (!event.error.empty() && event.status != TraceStatus::completed)
      out.indented(u"Message: ", event.error);
    for (const auto& warning : event.warnings) out.indented(u"Warning: ", warning);
  }
  return out.ok();
}

}  // namespace

std::u16string investigationReportFileName(const InvestigationInfo& info) {
  return u"Varnek-AI-Investigation-" + info.id + u".txt";
}

std::u16string reportTimeText(std::int64_t ticks, const InvestigationReportContext& context) {
  // Zero stands for no time, so it is caught before a formatter could turn it into a date.
  if (ticks == 0) return u"-";
  return context.formatTime ? context.formatTime(ticks) : formatTicksIso(ticks);
}

std::u16string reportTimeOfDay(std::int64_t ticks, const InvestigationReportContext& context) {
  const std::u16string text = reportTimeText(ticks, context);
  // In "2026-11-11 13:42:18" the blank is at index 10, so the eight characters from index 11 give
  // "13:42:18". A formatTime must therefore put a date without blanks first. A text with neither a
  // blank nor a T, such as "-", is returned whole.
  const std::size_t cut = text.find_first_of(u" T");
  return cut == std::u16string::npos ? text : text.substr(cut + 1, 8);
}

std::u16string reportDurationText(std::int64_t ticks) {
  if (ticks <= 0) return {};
  // Ticks are 100 ns, 10,000,000 to the second: 2,500,000 is 0.25 s and prints in ms, 900,000,000
  // is 90 s and stays in seconds, 6,000,000,000 is 600 s and turns into minutes. The unit is
  // chosen before rounding, so 9,999,999 ticks print as "1000 ms".
  const double seconds = static_cast<double>(ticks) / 10'000'000.0;
  if (seconds < 1.0) return format(u"{:.0f} ms", seconds * 1000.0);
  if (seconds < 120.0) return format(u"{:.1f} s", seconds);
  return format(u"{:.0f} min", seconds / 60.0);
}

std::u16string traceOutcomeText(const TraceEvent& event) {
  switch (event.status) {
    case TraceStatus::running:
      return u"still running when answered";
    case TraceStatus::incomplete:
      return u"incomplete";
    case TraceStatus::failed:
      return u"failed";
    case TraceStatus::denied:
      // Only a denial takes its words from the access decision; the other states have fixed words.
      return std::u16string(accessDecisionText(event.decision));
    case TraceStatus::cancelled:
      return u"cancelled";
    case TraceStatus::timedOut:
      return u"timed out";
    default:
      return u"completed";
  }
}

std::u16string keyValueListText(const TracePairs& pairs) {
  std::u16string out;
  for (const auto& [key, value] : pairs) {
    // `out` is empty only before the first pair, since each pair adds at least the blank between
    // key and value.
    if (!out.empty()) out += u"; ";
    out += key + u" " + value;
  }
  return out;
}

bool writeInvestigationReportText(ReportSink& sink, const InvestigationInfo& info,
                                  const TraceEventSource& events, const InvestigationReportOptions& options,
                                  const InvestigationReportContext& context) {
  const TraceEventSource view = reportView(events, options);
  bool traceReadWhole = true;
  // This pass over the events comes before the first line is written, and the timeline walks the
  // same view again, so the source must deliver the events anew on each call.
  const ReportSummary summary = summarize(view, options, traceReadWhole);
  LineWriter out(sink);
  writeHead(out, info, options, context);
  writeSummary(out, summary, traceReadWhole, options, context);
  if (options.timeline) {
    out.line(u"");
    out.line(u"Timeline");
    out.line(u"--------");
    const bool visitedAll =
        view([&](const TraceEvent& event) { return writeEventBlock(out, event, options, context); });
    // A refused write ends the walk too; out.ok() tells that case from a source that stopped by
    // itself.
    if (!visitedAll && out.ok()) out.line(u"(the trace could not be read whole - the timeline is partial)");
    // `shown` comes from the summary pass; the line explains a timeline that would otherwise be a
    // bare heading.
    if (summary.shown == 0) out.line(u"(no event of the chosen kinds)");
  }
  out.line(u"");
  out.line(u"End of report.");
  return out.ok();
}

}  // namespace qv
