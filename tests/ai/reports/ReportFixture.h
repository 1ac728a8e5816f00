/*
 * Builds fixed inputs for report tests: an investigation's summary, its events, a source that
 * replays them, and a context with constant time, version and statuses. The summary and the events
 * are written separately, so a change to the event list must be carried over to the counts and the
 * id by hand. Expected texts can be written with plain line feeds and converted before they are
 * compared.
 */
#pragma once
// A small investigation of three calls, with a fixed context, for the report tests.

#include <string>
#include <string_view>
#include <vector>

#include "ai/reports/InvestigationReportContext.h"
#include "ai/reports/ReportView.h"
#include "ai/trace/TraceFixtures.h"
#include "core/time/TimeText.h"

namespace qv::test {

// Lines written with "\n" in a test, as the reports write them with CR LF.
inline std::string crlfLines(std::string_view lines) {
  // A CR already in the input is kept, so "\r\n" would come out as CR CR LF; pass lines that end
  // in a bare "\n".
  std::string out;
  for (char c : lines) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

inline InvestigationInfo reportedInvestigation() {
  InvestigationInfo info;
  info.id = u"inv-00000000000000a1";
  info.title = u"disk full";
  info.started = kTraceEpoch;
  info.lastActivity = kTraceEpoch + 10 * kTicksPerMinute;
  info.ended = info.lastActivity;
  info.reason = InvestigationEndReason::idle;
  info.origin = stdioOrigin(42);
  info.accessPolicy = u"ap-0123456789abcdef";
  // These counts match reportedEvents: three calls, of which one is denied and one failed.
  info.events = 3;
  info.denied = 1;
  info.failed = 1;
  return info;
}

inline std::vector<TraceEvent> reportedEvents() {
  TraceEvent status = tracedCall(u"inv-00000000000000a1", kTraceEpoch);
  status.seq = 1;
  TraceEvent denied = tracedCall(u"inv-00000000000000a1", kTraceEpoch + kTicksPerMinute, u"varnek_search");
  denied.seq = 2;
  denied.operation = ActivityKind::search;
  denied.status = TraceStatus::denied;
  denied.decision = AiAccessOutcome::ExplicitDeny;
  denied.decisionDetail = u"rule r2";
  denied.summary = u"search in /srv/secret/app.log";
  denied.paths = {u"/srv/secret/app.log"};
  denied.finished = denied.started + 900'000'000;  // 90 s
  TraceEvent hashed =
      tracedCall(u"inv-00000000000000a1", kTraceEpoch + 2 * kTicksPerMinute, u"varnek_hash_file");
  hashed.seq = 3;
  hashed.operation = ActivityKind::fileHash;
  hashed.status = TraceStatus::failed;
  hashed.summary = u"hash of /var/log/app.log and /var/log/app.log.1";
  hashed.paths = {u"/var/log/app.log", u"/var/log/app.log.1"};
  hashed.scope = u"/var/log";
  hashed.args = {{u"path", u"/var/log/app.log"}};
  hashed.results = {{u"bytes", u"1200"}};
  // fixedContext has a status for the hash reference and an empty one for the job, so both cases
  // occur in one event.
  hashed.refs = {{u"hash", u"5", u"Hash 5", u"started"}, {u"job", u"9", u"Hashing", u""}};
  hashed.warnings = {u"file changed while read"};
  hashed.error = u"read error";
  hashed.finished = hashed.started + 6'000'000'000;  // 10 min
  return {status, denied, hashed};
}

// The list is captured by value, so the source stays valid after the caller's vector is gone. A
// visitor that returns false ends the walk with true; whole is the answer just when the walk
// reaches the end of the list.
inline TraceEventSource sourceOf(const std::vector<TraceEvent>& events, bool whole = true) {
  return [events, whole](const std::function<bool(const TraceEvent&)>& visitor) {
    for (const TraceEvent& event : events)
      if (!visitor(event)) return true;
    return whole;
  };
}

inline InvestigationReportContext fixedContext() {
  InvestigationReportContext context;
  context.generated = kTraceEpoch + 60 * kTicksPerMinute;
  context.version = u"1.2.0";
  context.commit = u"abc1234";
  // UTC stands in for the local time, so that the texts do not depend on the machine's zone.
  context.formatTime = [](std::int64_t ticks) {
    // The first 19 characters are the date and the time to the second. Replacing the T at index 10
    // turns 2026-03-01T11:00:00 into 2026-03-01 11:00:00.
    std::u16string text = formatTicksIso(ticks).substr(0, 19);
    text[10] = u' ';
    return text;
  };
  context.referenceStatus = [](const TraceEvent&, const TraceRef& ref) {
    return ref.kind == u"hash" ? std::u16string(u"still hashing") : std::u16string();
  };
  // Differs from the policy in reportedInvestigation, so a report meets a policy that has changed
  // since.
  context.accessPolicyNow = u"ap-fedcba9876543210";
  return context;
}

}  // namespace qv::test
