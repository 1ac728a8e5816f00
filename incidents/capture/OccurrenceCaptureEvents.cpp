// The event-log items of an incident: the events of a channel or a saved log around the trigger. The log
// already holds what happened before the trigger, so that part is read at once; what follows it is read
// once the item's window has passed.

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"
#include "eventlog/history/EventSourceNames.h"
#include "eventlog/range/EventRangeRead.h"
#include "incidents/capture/OccurrenceCapture.h"
#include "incidents/capture/OccurrenceItemCapture.h"
#include "incidents/model/OccurrenceJson.h"

namespace qv {
namespace {

KeptEvent keptEventOf(const CapturedEvent& event) {
  KeptEvent kept;
  kept.recordId = event.recordId;
  kept.time = event.time;
  kept.level = static_cast<std::uint8_t>(std::min<std::uint32_t>(event.level, 255));
  kept.eventId = event.eventId;
  kept.task = static_cast<std::uint16_t>(std::min<std::uint32_t>(event.task, 65'535));
  kept.provider = event.provider;
  kept.message = event.message;
  kept.cut = event.cut;
  return kept;
}

}  // namespace

void OccurrenceCapture::readEventsBefore(ItemCapture& item) {
  OccurrenceItem& evidence = occurrence_.items[item.index];
  const CaptureItem& request = item.request;
  const EventLogSource source = eventSourceFromText(request.path);
  evidence.source.name =
      source.kind == EventLogSourceKind::LogFile ? captureFileNameOf(source.path) : source.channel;
  evidence.source.path = request.path;
  // A capture resumed while this item was capturing has its part before the trigger in its pre file.
  if (item.resumedCapturing) return;
  const bool after = request.afterMs > 0;
  if (request.beforeMs > 0)
    captureEvents(item, true, occurrence_.triggered - request.beforeMs * kTicksPerMillisecond,
                  occurrence_.triggered, after ? kBeforeLimitWithAfter : kItemLimit);
  if (!after) item.done = true;
}

void OccurrenceCapture::advanceEvents(ItemCapture& item, std::int64_t now) {
  if (now < item.deadline) return;
  if (item.unavailableReason.empty() && item.error.empty())
    captureEvents(item, false, occurrence_.triggered, item.windowEnd, kItemLimit);
  item.done = true;
}

void OccurrenceCapture::captureEvents(ItemCapture& item, bool before, std::int64_t from, std::int64_t to,
                                      std::uint64_t limit) {
  const CaptureItem& request = item.request;
  const std::size_t most = request.beforeMs > 0 && request.afterMs > 0 ? kEventsEachSide : kEventsOneSide;
  EventRangeResult result = readEventRangeByLevels(
      environment_.eventChannels, request.path, request.levels, request.providers, from, to,
      before ? EventRangeDirection::BeforeTrigger : EventRangeDirection::AfterTrigger, most, stop_.get());
  if (stop_->load()) return;
  if (!result.error.empty()) {
    item.unavailableReason = std::move(result.error);
    return;
  }
  if (!result.filterError.empty()) {
    item.error = std::move(result.filterError);
    return;
  }
  OccurrenceItem& evidence = occurrence_.items[item.index];
  for (std::u16string& warning : result.warnings) item.problems.push_back(std::move(warning));
  for (std::u16string& note : result.notes) evidence.notes.push_back(std::move(note));
  // Before the trigger the events nearest it are kept first, so that a limit drops the oldest ones; the
  // lines still go to the file oldest first.
  std::vector<std::string> lines;
  const std::size_t count = result.events.size();
  for (std::size_t n = 0; n < count; ++n) {
    const CapturedEvent& event = result.events[before ? count - 1 - n : n];
    std::string line = eventLineJson(keptEventOf(event));
    const std::uint64_t cost = line.size() + 1;
    if (!fits(item, limit, item.bytes, cost)) {
      item.problems.push_back(
          format(u"the events were cut at {} (evidence is limited)", formatByteSize(item.bytes)));
      break;
    }
    lines.push_back(std::move(line));
    item.bytes += cost;
    budget_ -= cost;
    ++item.events;
  }
  if (before) std::reverse(lines.begin(), lines.end());
  std::vector<std::string>& kept = before ? item.beforeLines : item.afterLines;
  for (std::string& line : lines) kept.push_back(std::move(line));
}

}  // namespace qv
