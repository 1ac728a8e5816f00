/*
 * Writes a list of jobs to a sink, either as CSV with one row per job or as one JSON document with
 * a head that describes the export. Each job is turned into UTF-16 text, converted to UTF-8 and
 * written before the next is started, so the output is never held in memory as a whole. Both forms
 * pass the job's free texts through a redactor made for that export and measure unfinished jobs
 * against the export time. A cancel or a failed write ends the export at once and leaves what was
 * already written in the sink.
 */
#include "jobs/jobexport/JobsExport.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <array>
#include <cmath>

#include "core/base/Format.h"
#include "core/text/csv/CsvText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"
#include "jobs/history/JobJsonObject.h"
#include "jobs/history/JobRecordJson.h"
#include "jobs/history/JobTextRedactor.h"

namespace qv {

namespace {

// The order here must match the cells in csvLine, which are paired with these names by position
// alone. The names go into the header without quoting, so none may hold a comma, a quote or a line
// break.
constexpr std::array<std::u16string_view, 32> kJobsCsvColumns = {u"JobId",
                                                                 u"Type",
                                                                 u"Title",
                                                                 u"Description",
                                                                 u"DescriptionSource",
                                                                 u"Status",
                                                                 u"Created",
                                                                 u"Started",
                                                                 u"Finished",
                                                                 u"DurationSeconds",
                                                                 u"Origin",
                                                                 u"OriginKind",
                                                                 u"OriginVia",
                                                                 u"OriginObjectKind",
                                                                 u"OriginObjectId",
                                                                 u"OriginObjectName",
                                                                 u"OriginRequest",
                                                                 u"ScopeKind",
                                                                 u"Scope",
                                                                 u"ScopePath",
                                                                 u"ScopeSources",
                                                                 u"ResultKind",
                                                                 u"ResultId",
                                                                 u"ResultName",
                                                                 u"Outcome",
                                                                 u"FailureReason",
                                                                 u"WarningCount",
                                                                 u"Warnings",
                                                                 u"NodeId",
                                                                 u"InstanceId",
                                                                 u"JobUid",
                                                                 u"Session"};

Error cancelledExport() {
  return makeError(ErrorKind::Cancelled, "jobs export");
}

// A null flag means that the export cannot be cancelled.
bool cancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load();
}

// Completed is left out because its outcome is a result and not a reason for failure.
bool endedWithReason(JobStatus status) {
  return status == JobStatus::Failed || status == JobStatus::Cancelled || status == JobStatus::Incomplete;
}

// A job without an instance id counts as one of this session, in line with the export filling in
// the context's own ids for it.
std::u16string sessionWord(const Job& job, const JobExportContext& context) {
  return !job.instance.empty() && job.instance != context.instanceId ? u"previous" : u"current";
}

std::u16string isoMillis(std::int64_t ticks) {
  return utf8ToUtf16(formatIsoUtc(ticks));
}

// An interrupted job is handled first, whatever its status, so that the cell also tells what it
// was last seen doing. Expects the outcome already redacted and adds only a display name to it.
std::u16string failureReason(const Job& job, const std::u16string& redactedOutcome) {
  if (job.interrupted)
    return format(u"Interrupted (last known: {}) - {}", jobStatusDisplayName(job.lastKnownState),
                  redactedOutcome);
  return endedWithReason(job.status) ? redactedOutcome : std::u16string();
}

// Two texts "a" and "b" with a count of 5 give "a | b (+3 more)"; a count of 5 without texts gives
// "(+5 more)". Each text is redacted by itself before joining, so one cannot affect how the next
// is read.
std::u16string warningsCell(const Job& job, JobTextRedactor& redactor) {
  std::u16string text;
  for (const std::u16string& warning : job.warnings) {
    if (!text.empty()) text += u" | ";
    text += redactor.redact(warning);
  }
  // The comparison also keeps the unsigned subtraction below from wrapping.
  if (job.warningCount > job.warnings.size())
    text += format(u"{}(+{} more)", text.empty() ? u"" : u" ", job.warningCount - job.warnings.size());
  return text;
}

std::u16string csvLine(const Job& job, const JobExportContext& context, JobTextRedactor& redactor,
                       std::int64_t now) {
  const bool ended = jobStatusFinished(job.status);
  const std::optional<std::int64_t> duration = jobDuration(job, now);
  // Redacted once and used for both the Outcome and the FailureReason cell.
  const std::u16string outcome = redactor.redact(job.outcome);
  struct Cell {
    std::u16string text;
    // Handed on to csvField. The cells whose text went through the redactor set it; those made
    // from numbers, times, fixed names and ids do not.
    bool guard;
  };
  // One cell per column, in the order of kJobsCsvColumns. An initializer that is one short still
  // compiles and leaves the last cell empty, so a new column needs its cell at the same position.
  // JobId falls back to the list's id when the job has no number. The duration is filled only for
  // ended jobs: 12345678 ticks become 1.235 seconds.
  const Cell cells[kJobsCsvColumns.size()] = {
      {format(u"{}", job.number != 0 ? job.number : job.id), false},
      {std::u16string(jobTypeDisplayName(job.type)), false},
      {redactor.redact(job.title), true},
      {redactor.redact(job.description), true},
      {job.description.empty() ? u"" : (job.descriptionGiven ? u"given" : u"generated"), false},
      {std::u16string(jobStatusDisplayName(job.status)), false},
      {jobExportLocalTime(job.created, context), false},
      {jobExportLocalTime(job.started, context), false},
      {jobExportLocalTime(job.finished, context), false},
      {ended && duration ? format(u"{:.3f}", static_cast<double>(*duration) / 1e7) : u"", false},
      {redactor.redact(jobOriginText(job.origin)), true},
      {std::u16string(jobRequesterName(job.origin.kind)), false},
      {job.origin.via, false},
      {std::u16string(jobRefKindName(job.origin.object.kind)), false},
      {redactor.redact(job.origin.object.id), true},
      {redactor.redact(job.origin.object.name), true},
      {job.origin.request, false},
      {std::u16string(jobScopeKindName(job.scope.kind)), false},
      {redactor.redact(job.scope.summary), true},
      {redactor.redact(job.scope.path), true},
      {job.scope.sources != 0 ? format(u"{}", job.scope.sources) : u"", false},
      {std::u16string(jobRefKindName(job.result.kind)), false},
      {redactor.redact(job.result.id), true},
      {redactor.redact(job.result.name), true},
      {ended ? outcome : u"", true},
      {failureReason(job, outcome), true},
      {job.warningCount != 0 ? format(u"{}", job.warningCount) : u"", false},
      {warningsCell(job, redactor), true},
      {job.node.empty() ? context.nodeId : job.node, false},
      {job.instance.empty() ? context.instanceId : job.instance, false},
      {jobUid(job), false},
      {sessionWord(job, context), false},
  };
  std::u16string line;
  for (std::size_t i = 0; i < kJobsCsvColumns.size(); ++i) {
    if (i != 0) line += u',';
    csvField(line, cells[i].text, cells[i].guard);
  }
  line += u"\r\n";
  return line;
}

// Differs from the reference in the history record by the label, a readable form that is derived
// from the reference and redacted as well.
void writeRefObject(JobJsonObject& parent, std::u16string& out, std::u16string_view name, const JobRef& ref,
                    JobTextRedactor& redactor) {
  if (ref.kind == JobRefKind::None) return;
  parent.key(name);
  JobJsonObject object(out);
  object.text(u"kind", jobRefKindName(ref.kind));
  object.textIfAny(u"id", redactor.redact(ref.id));
  object.textIfAny(u"name", redactor.redact(ref.name));
  object.textIfAny(u"label", redactor.redact(jobRefLabel(ref)));
  object.close();
}

// The object is written even when no time is set, so a reader always finds "timestamps", if need
// be as {}. A time of zero or less is left out.
void writeJobTimes(JobJsonObject& parent, std::u16string& out, const Job& job) {
  parent.key(u"timestamps");
  JobJsonObject times(out);
  if (job.created > 0) times.text(u"created", isoMillis(job.created));
  if (job.started > 0) times.text(u"started", isoMillis(job.started));
  if (job.finished > 0) times.text(u"finished", isoMillis(job.finished));
  times.close();
}

}  // namespace

// The text has no separator or line end; writeJobsJson adds those. `now` matters for a job that
// has not ended, whose elapsed time runs up to it.
std::u16string writeJobJson(const Job& job, const JobExportContext& context, JobTextRedactor& redactor,
                            std::int64_t now) {
  std::u16string out;
  JobJsonObject object(out);
  object.number(u"id", job.number != 0 ? job.number : job.id);
  object.text(u"uid", jobUid(job));
  object.text(u"session", sessionWord(job, context));
  object.text(u"type", jobTypeName(job.type));
  object.textIfAny(u"title", redactor.redact(job.title));
  if (!job.description.empty()) {
    object.text(u"description", redactor.redact(job.description));
    object.text(u"descriptionSource", job.descriptionGiven ? u"given" : u"generated");
  }
  object.text(u"status", jobStatusName(job.status));
  if (job.interrupted) {
    object.boolean(u"interrupted", true);
    object.text(u"lastKnownState", jobStatusName(job.lastKnownState));
  }
  writeJobTimes(object, out, job);
  const bool ended = jobStatusFinished(job.status);
  // The member's name tells a final duration from a running one, so a reader need not look at the
  // status. The division drops any part of a millisecond.
  if (const std::optional<std::int64_t> duration = jobDuration(job, now))
    object.number(ended ? u"durationMs" : u"elapsedMs",
                  static_cast<std::uint64_t>(*duration / kTicksPerMillisecond));
  if (job.active()) {
    // A negative progress means unknown and is left out. The value is formatted straight into the
    // buffer because JobJsonObject::number takes whole numbers only, so key() has to come first.
    if (job.progress >= 0.0) {
      object.key(u"progress");
      fmt::format_to(std::back_inserter(out), u"{}", job.progress);
    }
    object.textIfAny(u"detail", redactor.redact(job.statusText));
  }
  object.key(u"origin");
  {
    // The nested writer shares the buffer with the outer one, so it must be closed before the
    // outer object writes its next key.
    JobJsonObject origin(out);
    origin.text(u"kind", jobRequesterName(job.origin.kind));
    origin.textIfAny(u"label", redactor.redact(jobOriginText(job.origin)));
    origin.textIfAny(u"via", job.origin.via);
    writeRefObject(origin, out, u"object", job.origin.object, redactor);
    origin.textIfAny(u"request", job.origin.request);
    // Jobs without ids of their own get those of the exporting session; jobs read from the history
    // keep the ones they were recorded with.
    origin.textIfAny(u"nodeId", job.node.empty() ? context.nodeId : job.node);
    origin.textIfAny(u"instanceId", job.instance.empty() ? context.instanceId : job.instance);
    origin.close();
  }
  // As in the history record, a source count by itself does not bring the scope into the output.
  if (job.scope.kind != JobScopeKind::None || !job.scope.summary.empty() || !job.scope.path.empty()) {
    object.key(u"scope");
    JobJsonObject scope(out);
    if (job.scope.kind != JobScopeKind::None) scope.text(u"kind", jobScopeKindName(job.scope.kind));
    scope.textIfAny(u"summary", redactor.redact(job.scope.summary));
    scope.textIfAny(u"path", redactor.redact(job.scope.path));
    if (job.scope.sources != 0) scope.number(u"sources", job.scope.sources);
    scope.close();
  }
  writeRefObject(object, out, u"result", job.result, redactor);
  // An outcome is shown only once the job has ended. The failure reason repeats it without the
  // "Interrupted" prefix of the CSV, because here the interruption has members of its own.
  if (ended) {
    const std::u16string outcome = redactor.redact(job.outcome);
    object.textIfAny(u"outcome", outcome);
    if (endedWithReason(job.status)) object.textIfAny(u"failureReason", outcome);
  }
  if (job.warningCount != 0) {
    object.number(u"warningCount", job.warningCount);
    // The array follows the count even when no text was kept, so a count of 5 may stand beside [].
    // The history record leaves the array out in that case.
    object.key(u"warnings");
    out += u'[';
    for (std::size_t i = 0; i < job.warnings.size(); ++i) {
      if (i != 0) out += u',';
      object.appendString(redactor.redact(job.warnings[i]));
    }
    out += u']';
  }
  object.close();
  return out;
}

namespace {

// Returns an unfinished document: the top object and its "jobs" array stay open for writeJobsJson
// to fill and close. For that reason head.close() is not called here, and "jobs" has to be the
// last key.
std::u16string jsonHead(const JobExportContext& context, std::size_t count) {
  std::u16string out;
  JobJsonObject head(out);
  head.text(u"kind", u"varnek.jobs");
  head.number(u"schemaVersion", 1);
  head.text(u"exportedAt", isoMillis(context.exportedAt));
  head.key(u"product");
  {
    JobJsonObject product(out);
    product.text(u"name", u"Varnek");
    product.textIfAny(u"version", context.productVersion);
    product.textIfAny(u"commit", context.productCommit);
    product.close();
  }
  head.key(u"node");
  {
    JobJsonObject node(out);
    node.textIfAny(u"nodeId", context.nodeId);
    node.textIfAny(u"instanceId", context.instanceId);
    node.close();
  }
  head.key(u"selection");
  {
    JobJsonObject selection(out);
    selection.text(u"scope", context.scope);
    selection.key(u"filter");
    // Only the restrictions in force are written, so an export without a filter has {} here. State
    // and session use 0 for no restriction, while type and origin have a flag of their own.
    JobJsonObject filter(out);
    if (context.filter.hasType) filter.text(u"type", jobTypeName(context.filter.type));
    if (context.filter.hasOrigin) filter.text(u"origin", jobRequesterName(context.filter.origin));
    if (context.filter.state != 0) filter.text(u"status", jobFilterStateJsonName(context.filter.state));
    if (context.filter.session != 0) filter.text(u"session", jobSessionJsonName(context.filter.session));
    filter.close();
    selection.key(u"sort");
    JobJsonObject sort(out);
    sort.text(u"by", jobSortColumnJsonName(context.sort.column));
    sort.text(u"order", context.sort.descending ? u"descending" : u"ascending");
    sort.close();
    // Taken from the list before any job is written, so after a cancelled export it can be higher
    // than the number of jobs present.
    selection.number(u"count", count);
    selection.close();
  }
  head.key(u"history");
  {
    JobJsonObject history(out);
    // There are three cases: a kept history has only "persisted" true, a session without one has
    // only "runtimeOnly" true, and a history with a problem is marked "degraded" with its text. In
    // that last case "runtimeOnly" is false even if nothing is persisted.
    history.boolean(u"runtimeOnly", !context.persisted && context.problem.empty());
    history.boolean(u"persisted", context.persisted);
    if (!context.problem.empty()) {
      history.boolean(u"degraded", true);
      history.text(u"problem", context.problem);
    }
    history.number(u"finishedKept", context.finishedKept);
    // Whole hours, rounded down, so 90 minutes give 1. An age of zero or less is written as 0,
    // which keeps a negative value from turning into a huge unsigned one.
    history.number(u"maxAgeHours",
                   static_cast<std::uint64_t>(context.maxAge > 0 ? context.maxAge / kTicksPerHour : 0));
    history.close();
  }
  head.key(u"jobs");
  out += u'[';
  return out;
}

}  // namespace

// Gives local time with its offset from UTC, or empty text for a time that was never set. Without
// a converter, or when it has no answer, UTC is shown with +00:00.
std::u16string jobExportLocalTime(std::int64_t utcTicks, const JobExportContext& context) {
  if (utcTicks <= 0) return {};
  const std::optional<std::int64_t> local = context.toLocal ? context.toLocal(utcTicks) : std::nullopt;
  const std::int64_t shown = local.value_or(utcTicks);
  // The offset is the difference between the two clock readings, so it follows whatever the
  // converter applied for that moment: 15:30 local for 10:00 UTC is 330 minutes, shown as +05:30.
  const std::int64_t minutes = (shown - utcTicks) / (60 * kTicksPerSecond);
  // The sign is split off because division and remainder would both be negative: -210 minutes give
  // 210, then 3 and 30, shown as -03:30.
  const std::int64_t magnitude = minutes < 0 ? -minutes : minutes;
  // The first 19 characters hold the date and the time to the second; what follows, including the
  // UTC mark, would be wrong for local time. Index 10 is the "T" between date and time.
  std::u16string text = utf8ToUtf16(formatIsoUtc(shown).substr(0, 19));
  text[10] = u' ';
  return text + format(u" {}{:02}:{:02}", minutes < 0 ? u"-" : u"+", magnitude / 60, magnitude % 60);
}

Status writeJobsCsv(const std::vector<Job>& jobs, const JobExportContext& context, ExportSink& sink,
                    const std::atomic<bool>* cancel) {
  std::u16string header;
  for (std::size_t i = 0; i < kJobsCsvColumns.size(); ++i) {
    if (i != 0) header += u',';
    header += kJobsCsvColumns[i];
  }
  header += u"\r\n";
  // The three bytes are the UTF-8 byte order mark, which lets spreadsheet programs recognise the
  // encoding. It belongs at the very start, so it goes out together with the header; an empty job
  // list still gives this line.
  if (Status written = sink.write("\xEF\xBB\xBF" + utf16ToUtf8(header)); !written) return written;
  // Redacting changes the redactor's state, so each export has its own and shares none with
  // another thread.
  JobTextRedactor redactor;
  for (const Job& job : jobs) {
    // Looked at before each job, so a cancel that arrives during the last one no longer stops the
    // export.
    if (cancelled(cancel)) return cancelledExport();
    if (Status written = sink.write(utf16ToUtf8(csvLine(job, context, redactor, context.exportedAt)));
        !written)
      return written;
  }
  return ok();
}

Status writeJobsJson(const std::vector<Job>& jobs, const JobExportContext& context, ExportSink& sink,
                     const std::atomic<bool>* cancel) {
  if (Status written = sink.write(utf16ToUtf8(jsonHead(context, jobs.size()))); !written) return written;
  JobTextRedactor redactor;
  bool first = true;
  for (const Job& job : jobs) {
    if (cancelled(cancel)) return cancelledExport();
    // The separator goes in front of each job but the first, which avoids a trailing comma without
    // having to know which job is last.
    std::u16string piece = first ? u"\n" : u",\n";
    first = false;
    piece += writeJobJson(job, context, redactor, context.exportedAt);
    if (Status written = sink.write(utf16ToUtf8(piece)); !written) return written;
  }
  // Closes the array and the top object that jsonHead left open. This is reached only when every
  // job was written, so a cancelled or failed export is not valid JSON.
  return sink.write("\n]}\n");
}

}  // namespace qv
