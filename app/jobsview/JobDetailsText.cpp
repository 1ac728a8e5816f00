/*
 * Turns one job into the plain text of a details pane: a head with title, type, description and
 * status, then blocks for times, origin, scope with result, and identity, parted by blank lines.
 * jobDetailsText makes one line builder and passes it through a helper for each block, so the
 * order of the calls is the order on screen. Labelled lines go through one method that drops empty
 * values, which lets the helpers hand over optional fields untested. Nothing is kept between
 * calls: list, job, clock and existence test come in as arguments.
 */
#include "app/jobsview/JobDetailsText.h"

#include "core/base/Format.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "jobs/history/JobRecordJson.h"
#include "jobs/jobtexts/JobTexts.h"

namespace qv::app {
namespace {

// Column at which values begin, in UTF-16 units: "Origin:" has 7 and gets 7 spaces, "  Started
// by:" has 13 and gets one.
constexpr std::size_t kLabelWidth = 14;

// CR and LF are replaced one by one, so a CR LF pair leaves two spaces; the value then stays on
// its labelled line.
std::u16string detailLineText(std::u16string text) {
  for (char16_t& c : text)
    if (c == u'\r' || c == u'\n') c = u' ';
  return text;
}

class DetailLines {
 public:
  // An empty value drops the whole line, label included. A label of 14 units or more gets no
  // padding and would touch its value.
  void line(std::u16string_view label, std::u16string_view value) {
    if (value.empty()) return;
    std::u16string padded(label);
    if (padded.size() < kLabelWidth) padded.append(kLabelWidth - padded.size(), u' ');
    text_ += padded;
    text_ += value;
    text_ += u"\r\n";
  }
  void raw(std::u16string_view text) { text_ += text; }
  void gap() { text_ += u"\r\n"; }
  // Moves the text out, so this is the last call on the builder.
  std::u16string take() { return std::move(text_); }

 private:
  std::u16string text_;
};

// Zero or negative ticks give an empty text, which makes the caller's line disappear.
std::u16string localTime(std::int64_t ticks) {
  return ticks > 0 ? formatLocalTime(ticks, true, false) : std::u16string();
}

// Local minus UTC at the job's own time, not at the present one. 330 minutes give "UTC+05:30"; for
// -210 the sign is taken off before dividing, which gives "UTC-03:30".
std::u16string utcOffsetText(std::int64_t ticks) {
  const std::optional<std::int64_t> local = fileTimeToLocal(ticks);
  if (ticks <= 0 || !local) return {};
  const std::int64_t minutes = (*local - ticks) / kTicksPerMinute;
  const std::int64_t magnitude = minutes < 0 ? -minutes : minutes;
  return format(u"local, UTC{}{:02}:{:02}", minutes < 0 ? u"-" : u"+", magnitude / 60, magnitude % 60);
}

bool earlierSession(const JobList& list, const Job& job) {
  return job.instance != list.instance();
}

void addTimes(DetailLines& lines, const Job& job, std::int64_t now) {
  lines.line(u"Created:", localTime(job.created));
  // Tested before the plain start time: an interrupted job with no start would otherwise read as
  // still queued.
  if (job.interrupted && job.started == 0)
    lines.line(u"Started:", u"- (never began)");
  else
    lines.line(u"Started:", job.started != 0 ? localTime(job.started) : u"not yet (queued)");
  if (job.finished != 0)
    lines.line(u"Finished:", localTime(job.finished));
  else
    lines.line(u"Finished:", job.interrupted ? u"not known - its session ended before the end was recorded"
                                             : u"- (still running)");
  if (const std::optional<std::int64_t> ticks = jobDuration(job, now))
    lines.line(u"Duration:", formatJobDuration(*ticks) + (job.active() ? u" so far" : u""));
  // The offset belongs to the start, or to the creation while the job has not started.
  lines.line(u"Times:", utcOffsetText(job.started != 0 ? job.started : job.created));
}

void addOrigin(DetailLines& lines, const JobList& list, const Job& job, const JobObjectExists& exists) {
  lines.line(u"Origin:", jobOriginText(job.origin));
  lines.line(u"  Started by:", jobRequesterDescription(job.origin.kind));
  lines.line(u"  Via:", job.origin.via);
  if (!job.origin.request.empty())
    lines.line(u"  Request:",
               job.origin.request + u" (Output > Application logs the call with this job's number)");
  if (job.origin.object.kind != JobRefKind::None)
    lines.line(u"  From:", jobRefDetailsText(list, job, job.origin.object, exists));
}

void addScope(DetailLines& lines, const JobList& list, const Job& job, const JobObjectExists& exists) {
  std::u16string scope = detailLineText(job.scope.summary);
  // The count is added from two sources up, and only behind a summary, so it never stands alone.
  if (!scope.empty() && job.scope.sources >= 2) scope += format(u"  ({} sources)", job.scope.sources);
  lines.line(u"Scope:", scope);
  lines.line(u"  Path:", job.scope.path);
  lines.line(u"Result:",
             job.result.kind == JobRefKind::None ? u"-" : jobRefDetailsText(list, job, job.result, exists));
  if (!job.active()) lines.line(u"Outcome:", detailLineText(job.outcome));
  if (job.warningCount != 0) {
    lines.line(u"Warnings:", format(u"{}", job.warningCount));
    for (const std::u16string& warning : job.warnings) lines.raw(u"  - " + warning + u"\r\n");
    // The count can exceed the texts kept: 12 warnings with 5 texts end in "... and 7 more".
    if (job.warningCount > job.warnings.size())
      lines.raw(format(u"  ... and {} more\r\n", job.warningCount - job.warnings.size()));
  }
}

void addIdentity(DetailLines& lines, const JobList& list, const Job& job) {
  lines.line(u"Job number:", format(u"{}", job.number != 0 ? job.number : job.id));
  lines.line(u"Session:", earlierSession(list, job) ? u"an earlier Varnek session (kept across restarts)"
                                                    : u"this Varnek session");
  // The list's node stands in only when the job names neither node nor instance. A job with an
  // instance but no node gets no Node line rather than a node that may not be its own.
  const bool anonymous = job.node.empty() && job.instance.empty();
  lines.line(u"Node:", anonymous ? list.node() : job.node);
  lines.line(u"Instance:", job.instance.empty() ? list.instance() : job.instance);
  lines.line(u"Durable id:", jobUid(job));
}

}  // namespace

std::u16string jobRefDetailsText(const JobList& list, const Job& job, const JobRef& ref,
                                 const JobObjectExists& exists) {
  std::u16string text = jobRefLabel(ref);
  // The id follows in brackets unless it is empty or repeats the label; a search goes without it.
  if (!ref.id.empty() && ref.id != text && ref.kind != JobRefKind::Search) text += u"  [" + ref.id + u"]";
  // An empty callable skips the check, and the reference is then shown without a note.
  if (exists && !exists(job, ref)) {
    const bool earlierSearch =
        earlierSession(list, job) && (ref.kind == JobRefKind::Search || ref.kind == JobRefKind::None);
    text += earlierSearch ? u"  - of an earlier session (kept as history)"
                          : u"  - no longer exists (kept as history)";
  }
  return text;
}

std::u16string jobDetailsText(const JobList& list, const Job& job, std::int64_t now,
                              const JobObjectExists& exists) {
  DetailLines lines;
  lines.raw((job.title.empty() ? std::u16string(jobTypeDisplayName(job.type)) : job.title) + u"\r\n");
  lines.line(u"Type:", jobTypeDisplayName(job.type));
  if (!job.description.empty())
    lines.line(u"Description:",
               detailLineText(job.description) +
                   (job.descriptionGiven ? u"  (given when it was started)" : u"  (written by Varnek)"));
  lines.line(u"Status:", jobStatusText(job));
  lines.gap();
  addTimes(lines, job, now);
  lines.gap();
  addOrigin(lines, list, job, exists);
  lines.gap();
  addScope(lines, list, job, exists);
  lines.gap();
  addIdentity(lines, list, job);
  return lines.take();
}

}  // namespace qv::app
