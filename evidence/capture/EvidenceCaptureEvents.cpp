// The events.jsonl member of an event log: the events of the capture's time window (or of the hits'
// own window), with the hit events marked and, when they have left the window, taken from the open
// tab or, when no tab holds the log, from the log itself; messages redacted line by line.

#include <algorithm>
#include <set>

#include "ai/redaction/RedactionSet.h"
#include "core/base/Format.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "evidence/capture/HitNotes.h"
#include "evidence/package/EvidencePackageId.h"

namespace qv {

bool EvidenceCaptureJob::writeEvents(std::size_t index) {
  const EvidenceEventSource& log = request_.eventSources[index];
  const auto number = static_cast<std::uint32_t>(request_.sources.size() + index + 1);
  ManifestSource& listed = request_.manifest.sources[number - 1];
  const auto& context = request_.manifest.context;
  setPhase(u"reading " + log.name);

  std::set<std::uint64_t> hitIds;
  std::optional<std::int64_t> earliest, latest;
  for (const EvidenceCaptureHit& hit : log.hits) {
    hitIds.insert(hit.recordId);
    ManifestHit m;
    m.source = number;
    m.resultIndex = hit.resultIndex;
    m.event = true;
    m.recordId = hit.recordId;
    m.time = hit.time;
    request_.manifest.hits.push_back(m);
    if (hit.time.kind == TimeKind::none) continue;
    earliest = std::min(earliest.value_or(hit.time.ticks), hit.time.ticks);
    latest = std::max(latest.value_or(hit.time.ticks), hit.time.ticks);
  }

  std::int64_t from = 0, to = 0;
  if (log.role == u"correlated") {
    if (window_.bounded()) {
      from = *window_.utcFrom;
      to = *window_.utcTo - 1;
    }
  } else if (earliest && (context.timeBeforeMs > 0 || context.timeAfterMs > 0)) {
    from = *earliest - context.timeBeforeMs * kTicksPerMillisecond;
    to = *latest + context.timeAfterMs * kTicksPerMillisecond;
  }

  std::vector<CapturedEvent> kept;
  if (from != 0 || to != 0) {
    listed.from = from;
    listed.to = to;
    // The reader leaves out events at `from` itself when reading after it.
    EventRangeResult result =
        readEventRange(environment_.eventChannels, log.sourceText, EventFilter{}, from - 1, to,
                       EventRangeDirection::AfterTrigger, kMaxWindowEvents, cancel_.get(), true);
    if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
    for (const std::u16string* problem : {&result.error, &result.filterError})
      if (!problem->empty()) {
        listed.state = log.hits.empty() ? u"unavailable" : u"partial";
        listed.notes.push_back(*problem);
      }
    for (std::u16string& warning : result.warnings) {
      listed.state = listed.state == u"unavailable" ? listed.state : u"partial";
      listed.notes.push_back(std::move(warning));
    }
    for (std::u16string& note : result.notes) listed.notes.push_back(std::move(note));
    kept = std::move(result.events);
  } else if (log.role == u"correlated") {
    listed.state = u"unavailable";
    listed.notes.push_back(u"no time window: the hits have no date and time");
  }

  std::set<std::uint64_t> missing = hitIds;
  for (CapturedEvent& event : kept)
    if (hitIds.count(event.recordId) != 0) {
      event.hit = true;
      missing.erase(event.recordId);
    }
  HitNotes hitNotes(listed.notes);
  if (log.eventInTab) {
    for (const std::uint64_t id : missing) {
      if (std::optional<CapturedEvent> event = log.eventInTab(id)) {
        event->hit = true;
        kept.push_back(std::move(*event));
      } else {
        listed.state = u"partial";
        hitNotes.add(format(u"event {} is no longer in the tab", id),
                     u"their events are no longer in the tab");
      }
    }
  } else if (!missing.empty() && !log.hits.empty()) {
    // No tab holds the log any more: the hit events are read from the log itself, in one pass over
    // the stretch of their times.
    std::vector<EventAt> wanted;
    for (const EvidenceCaptureHit& hit : log.hits)
      if (missing.count(hit.recordId) != 0 && hit.time.kind != TimeKind::none)
        wanted.push_back({hit.recordId, hit.time.ticks});
    EventRangeResult read =
        readEventsAt(environment_.eventChannels, log.sourceText, std::move(wanted), cancel_.get());
    if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
    if (!read.error.empty()) {
      listed.state = u"partial";
      listed.notes.push_back(read.error);
    }
    for (std::u16string& warning : read.warnings) {
      listed.state = u"partial";
      listed.notes.push_back(std::move(warning));
    }
    for (CapturedEvent& event : read.events) {
      missing.erase(event.recordId);
      event.hit = true;
      kept.push_back(std::move(event));
    }
    if (read.error.empty())
      for (const std::uint64_t id : missing) {
        listed.state = u"partial";
        hitNotes.add(format(u"event {} is no longer in the log", id),
                     u"their events are no longer in the log");
      }
  }
  hitNotes.finish();
  std::sort(kept.begin(), kept.end(), [](const CapturedEvent& a, const CapturedEvent& b) {
    return a.time != b.time ? a.time < b.time : a.recordId < b.recordId;
  });
  if (kept.empty()) return true;

  std::optional<RedactionSet> redactor = memberRedactor(u"builtin:eventlog", log.sourceText);
  if (!redactor) return false;
  if (!beginMember(packageMemberPath(number, "events.jsonl"))) return false;
  std::uint64_t replacements = 0;
  for (CapturedEvent& event : kept) {
    if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
    replacements += redactTextBlock(event.message, *redactor);
    // A message cut before it came here may end inside a secret whose shape the cut hides.
    if (event.cut) replacements += redactor->redactCutEnd(event.message);
    if (!writeHashed(eventRecordJson(event) + "\n")) return false;
    ++listed.events;
  }
  return endRedactedMember(u"events", number, replacements, *redactor);
}

}  // namespace qv
