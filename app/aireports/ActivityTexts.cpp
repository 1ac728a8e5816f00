/*
 * Builds the display texts for recorded AI activity: times, the details of an event, its status,
 * an investigation's state and client, and the note on storage. The functions keep no state and
 * work only from their arguments. The details are assembled line by line through one helper that
 * drops empty values, and their times go through activityTime, so a caller's own time format
 * applies there too.
 */
#include "app/aireports/ActivityTexts.h"

#include "ai/reports/ReportView.h"
#include "ai/trace/InvestigationJournal.h"
#include "core/base/Format.h"
#include "core/time/LocalTime.h"

namespace qv::app {

std::u16string activityTime(std::int64_t ticks, const ActivityTimeText& timeText) {
  return timeText ? timeText(ticks) : formatLocalTime(ticks, true, false);
}

std::u16string eventDetailsText(const TraceEvent& event, const ActivityTimeText& timeText) {
  std::u16string out;
  // Skips an empty value together with its label, so most calls below pass their field without a
  // test. A value joined with fixed text is never empty and needs its own condition if it is to be
  // left out.
  const auto line = [&out](std::u16string_view label, std::u16string_view value) {
    if (value.empty()) return;
    out += label;
    out += value;
    out += u"\r\n";
  };
  line(u"Event:       ", investigationEventId(event));
  if (event.started != 0) line(u"Started:     ", activityTime(event.started, timeText));
  // Ticks are 100 ns, so 10'000 make a millisecond and the rest is cut off: 25'000 ticks read "2
  // ms". A finish before the start, such as a 0 that was never filled in, gives no line.
  if (event.started != 0 && event.finished >= event.started)
    line(u"Took:        ", format(u"{} ms", (event.finished - event.started) / 10'000));
  line(u"Tool:        ", event.tool + u" (" + std::u16string(operationDisplayName(event.operation)) + u")");
  // Tested here because a phase without an activity would otherwise print as " - " and the phase.
  if (!event.activity.empty())
    line(u"Activity:    ", event.activity + (event.phase.empty() ? u"" : u" - " + event.phase));
  line(u"Status:      ", investigationOutcomeName(event.status));
  line(u"Decision:    ", std::u16string(accessDecisionText(event.decision)) +
                             (event.decisionDetail.empty() ? u"" : u" (" + event.decisionDetail + u")"));
  line(u"Summary:     ", event.summary);
  line(u"Scope:       ", event.scope);
  for (const auto& path : event.paths) line(u"Path:        ", path);
  line(u"Resource:    ", event.resourceClass);
  // The joined " = " keeps an argument with an empty value visible; results do the same with ": ".
  for (const auto& [name, value] : event.args) line(u"Argument:    ", name + u" = " + value);
  for (const auto& [name, value] : event.results) line(u"Result:      ", name + u": " + value);
  // With label "Errors", kind "search", id "7" and role "created" this reads "Errors [search 7] -
  // created"; without a label, "search 7 [search 7] - created".
  for (const TraceRef& ref : event.refs)
    line(u"Refers to:   ", (ref.label.empty() ? ref.kind + u" " + ref.id : ref.label) + u" [" + ref.kind +
                               u" " + ref.id + u"] - " + ref.role);
  for (const auto& warning : event.warnings) line(u"Warning:     ", warning);
  line(u"Error:       ", event.error);
  line(u"Access policy: ", event.accessPolicy);
  line(u"Origin:      ", transportText(event.origin));
  return out;
}

std::u16string activityStatusText(const TraceEvent& event) {
  std::u16string text(investigationOutcomeName(event.status));
  if (event.decision != AiAccessOutcome::Allowed)
    text += u" - " + std::u16string(accessDecisionText(event.decision));
  return text;
}

std::u16string investigationStateText(const InvestigationInfo& info) {
  switch (info.reason) {
    case InvestigationEndReason::none:
      return u"open";
    case InvestigationEndReason::idle:
      return u"ended (idle)";
    case InvestigationEndReason::endedByUser:
      return u"ended by you";
    case InvestigationEndReason::startedNew:
      return u"ended (a new one began)";
    case InvestigationEndReason::varnekClosed:
      return u"ended (Varnek closed)";
    case InvestigationEndReason::interrupted:
      return u"interrupted";
  }
  return {};
}

// A transport other than Http is shown as stdio with its relay process. Title "Slow login" and
// process 42 give "Slow login - stdio (process 42)".
std::u16string investigationClientText(const InvestigationInfo& info) {
  std::u16string client;
  if (info.origin.transport == TraceOrigin::Http) {
    client = info.origin.client.empty() ? u"HTTP" : u"HTTP: " + info.origin.client;
  } else {
    client = format(u"stdio (process {})", info.origin.relayPid);
  }
  return info.title.empty() ? client : info.title + u" - " + client;
}

// The order decides: recording off hides everything else, and persistent wins over forensic and
// safeMode. Those two are therefore named only when the caller has cleared persistent, which is
// true by default.
std::u16string activityStorageNote(const ActivityStorage& storage) {
  if (!storage.recording) return u"Recording is OFF (Settings > AI Access): new AI activity is not recorded.";
  if (storage.persistent)
    return u"Kept on disk for 30 days (at most 64 MB, 500 investigations) in the data folder.";
  if (storage.forensic)
    return u"Forensic Mode: kept in memory only - nothing is written; gone when Varnek closes.";
  if (storage.safeMode)
    return u"Safe mode: kept in memory only - nothing is written; gone when Varnek closes.";
  return u"Kept in memory only (Settings > AI Access) - nothing is written; gone when Varnek closes.";
}

}  // namespace qv::app
