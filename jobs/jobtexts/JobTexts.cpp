/*
 * Turns job values into names, cell texts and durations. jobCellText serves a whole table row: by
 * column it goes to jobOriginText, jobStatusText or jobDuration with formatJobDuration, and the
 * first two build on the name lookups. Enum values index the name tables directly, so a new
 * enumerator needs its entry at the same position; a value past the end gets a fallback instead of
 * reading outside the table. No state is kept, and the current time comes in as a parameter.
 */
#include "jobs/jobtexts/JobTexts.h"

#include <array>
#include <cmath>

#include "core/base/Format.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

constexpr std::array<std::u16string_view, 8> kTypeDisplayNames = {
    u"Search",   u"Line index",       u"Export",  u"Other",
    u"Evidence", u"Incident capture", u"Archive", u"File hash"};
constexpr std::array<std::u16string_view, 4> kOriginDisplayNames = {u"UI", u"MCP", u"Alert", u"Varnek"};
constexpr std::array<std::u16string_view, 4> kRequesterDescriptions = {
    u"you, in this window", u"an AI client over MCP", u"an alert that fired",
    u"Varnek itself (nobody asked)"};
constexpr std::array<std::u16string_view, 6> kStatusDisplayNames = {u"Queued", u"Running",   u"Completed",
                                                                    u"Failed", u"Cancelled", u"Incomplete"};
// Entry i is the rank of the status with value i: Queued, at 0, gets 1 and Running, at 1, gets 0,
// so running jobs come first; Completed, at 2, gets 5 and comes last.
constexpr std::array<int, 6> kStatusSortRanks = {1, 0, 5, 2, 4, 3};
// One minute in 100-ns ticks; shorter durations are shown in seconds with one decimal.
constexpr std::int64_t kSecondsFormBelow = 600'000'000;

// Replaces character for character, so the length stays the same and a "\r\n" becomes two blanks.
std::u16string blankLineBreaks(std::u16string text) {
  for (char16_t& c : text)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  return text;
}

std::u16string quotedName(std::u16string_view what, const JobRef& ref) {
  return std::u16string(what) + u" \"" + (ref.name.empty() ? ref.id : ref.name) + u"\"";
}

}  // namespace

std::u16string_view jobTypeDisplayName(JobType type) {
  const auto index = static_cast<std::size_t>(type);
  return index < kTypeDisplayNames.size() ? kTypeDisplayNames[index] : u"Other";
}

std::u16string_view jobOriginDisplayName(JobRequester requester) {
  const auto index = static_cast<std::size_t>(requester);
  return index < kOriginDisplayNames.size() ? kOriginDisplayNames[index] : u"UI";
}

std::u16string_view jobRequesterDescription(JobRequester requester) {
  const auto index = static_cast<std::size_t>(requester);
  return index < kRequesterDescriptions.size() ? kRequesterDescriptions[index] : u"";
}

std::u16string_view jobStatusDisplayName(JobStatus status) {
  const auto index = static_cast<std::size_t>(status);
  // An unknown status reads "Running", in line with the default case of jobStatusText.
  return index < kStatusDisplayNames.size() ? kStatusDisplayNames[index] : u"Running";
}

int jobStatusSortRank(JobStatus status) {
  const auto index = static_cast<std::size_t>(status);
  return index < kStatusSortRanks.size() ? kStatusSortRanks[index] : 5;
}

std::u16string jobRefLabel(const JobRef& ref) {
  switch (ref.kind) {
    case JobRefKind::None:
      return {};
    case JobRefKind::Search:
      return u"Search #" + ref.id;
    case JobRefKind::SavedSearch:
      return quotedName(u"Saved Search", ref);
    case JobRefKind::Alert:
      return quotedName(u"Alert", ref);
    case JobRefKind::Incident:
      return u"Incident " + ref.id;
    case JobRefKind::Evidence:
      return u"Evidence " + ref.id;
    default:
      return ref.name.empty() ? ref.id : ref.name;
  }
}

std::u16string jobOriginText(const JobOrigin& origin) {
  std::u16string text(jobOriginDisplayName(origin.kind));
  if (origin.object.kind == JobRefKind::None) return text;
  text += u" \u00B7 ";
  // The origin name already says "Alert", so only the alert's name follows it. Through jobRefLabel
  // an alert named Disk full would give the word twice, once from each.
  if (origin.kind == JobRequester::Alert && origin.object.kind == JobRefKind::Alert)
    text += origin.object.name.empty() ? origin.object.id : origin.object.name;
  else
    text += jobRefLabel(origin.object);
  return text;
}

std::u16string jobStatusText(const Job& job) {
  // The flag wins over the status and the outcome: an interrupted job shows lastKnownState,
  // whatever its status field holds.
  if (job.interrupted)
    return format(u"Interrupted (last known: {}) - Varnek ended before its final status was recorded",
                  jobStatusDisplayName(job.lastKnownState));
  switch (job.status) {
    case JobStatus::Queued:
      return u"Queued";
    case JobStatus::Completed:
      return job.outcome.empty() ? std::u16string(u"Completed") : u"Completed - " + job.outcome;
    case JobStatus::Failed:
    case JobStatus::Cancelled:
    case JobStatus::Incomplete: {
      std::u16string text(jobStatusDisplayName(job.status));
      if (!job.outcome.empty()) text += u": " + job.outcome;
      return text;
    }
    default: {
      std::u16string text = u"Running";
      // Negative progress means that none is known and shows no percentage; 0.0 is a known value
      // and shows "0 %", and 0.42 shows "42 %".
      if (job.progress >= 0.0) text += format(u" {:.0f} %", job.progress * 100.0);
      if (!job.statusText.empty()) text += u" - " + job.statusText;
      return text;
    }
  }
}

std::optional<std::int64_t> jobDuration(const Job& job, std::int64_t now) {
  // Comes before the active test because a queued job is active too but has no start to count
  // from.
  if (job.started == 0) return std::nullopt;
  std::int64_t ticks = 0;
  if (job.active()) {
    ticks = now - job.started;
  } else {
    if (job.finished == 0) return std::nullopt;
    ticks = job.finished - job.started;
  }
  // A clock set back during the run can put the end before the start; such a run counts as 0. The
  // duration sort relies on this, as it uses -1 for jobs without a duration.
  return ticks < 0 ? 0 : ticks;
}

std::u16string formatJobDuration(std::int64_t ticks) {
  if (ticks < 0) ticks = 0;
  if (ticks < kSecondsFormBelow)
    return format(u"{:.1f} s", static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond));
  // Parts of a second are dropped from here on: 1,879,000,000 ticks are 187 whole seconds and give
  // "3:07".
  const std::int64_t seconds = ticks / kTicksPerSecond;
  // For 3,725 seconds the parts are 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, giving
  // "1:02:05".
  if (seconds >= 3600) return format(u"{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return format(u"{}:{:02}", seconds / 60, seconds % 60);
}

std::u16string jobCellText(const Job& job, JobColumn column, std::int64_t now) {
  switch (column) {
    case JobColumn::Started:
      return formatLocalTime(job.started != 0 ? job.started : job.created, true, false);
    case JobColumn::Job:
      return job.title.empty() ? std::u16string(jobTypeDisplayName(job.type)) : job.title;
    case JobColumn::Description:
      return blankLineBreaks(job.description);
    case JobColumn::Origin:
      return blankLineBreaks(jobOriginText(job.origin));
    case JobColumn::Status:
      return blankLineBreaks(jobStatusText(job));
    case JobColumn::Duration: {
      const std::optional<std::int64_t> ticks = jobDuration(job, now);
      // The dash means no duration is known; a run of zero length shows "0.0 s" instead.
      return ticks ? formatJobDuration(*ticks) : std::u16string(u"-");
    }
  }
  // Reached only by a value that is no JobColumn enumerator.
  return {};
}

// Zero takes the plural: "0 hits".
std::u16string countNoun(std::uint64_t count, std::u16string_view singular, std::u16string_view plural) {
  return format(u"{} {}", count, count == 1 ? singular : plural);
}

}  // namespace qv
