/*
 * Collects the records around one anchor, from an open file or from an event-log tab, and writes
 * them with the anchor as one JSON answer. Both entry points walk outward from the anchor, first
 * back and then forward, and turn each record into finished JSON text, nearest first.
 * joinAroundRecords then takes as many texts as the answer has room for and puts them in source
 * order. What stopped a walk is kept in a CollectedSide; whether a side counts as complete or at
 * its edge is decided only after the join, because a record dropped there changes the answer.
 */
#include "mcp/tools/records/RecordsAround.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "core/text/display/DisplayText.h"
#include "core/time/LocalTime.h"
#include "documents/goto/LocalTimeToUtc.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/blocks/EventRecords.h"
#include "mcp/tools/blocks/RecordReading.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// One side of the collection.
struct CollectedSide {
  // joinAroundRecords takes from the front, so this order makes the farthest records the first to
  // be dropped.
  std::vector<std::string> texts;  // nearest first
  bool known = false;              // the side ended for a known reason
  // Set only when the walk tries to step past the end. If 5 records are asked for and exactly 5
  // exist, the loop ends on the count and this stays false.
  bool atEdge = false;             // it reached the first or last record
  bool windowEdge = false;         // the window's edge stopped it
};

// lineStart goes into the evidenceRef beside the record's start. Neighbours pass their own start;
// the anchor passes what lineStartAtCaret finds for its position.
std::string writeEvidenceRelation(const InvestigationEnvironment& environment, std::uint32_t documentId,
                                  std::uint64_t generation, const RecordSnapshot& record,
                                  std::string_view relation, const ContextLimits& limits,
                                  std::uint64_t lineStart) {
  JsonOut out;
  out.beginObject().textMember("relation", relation).key("evidenceRef");
  writeRecordRef(out, environment, documentId, generation, record.rangeStart, lineStart);
  out.numberMember("byteBegin", record.rangeStart).numberMember("byteEnd", record.rangeEnd);
  out.numberMember("lineCount", record.lineCount);
  if (record.lineNumberKnown) {
    out.numberMember("firstLine", record.lineNumber);
    out.numberMember("lastLine",
                     record.lineCount == 0 ? record.lineNumber : record.lineNumber + record.lineCount - 1);
  }
  // At most one state is written: a record that is both cut at the read limit and open at its end
  // reports only the cut.
  if (record.truncated)
    out.textMember("state", "truncatedAtReadLimit");
  else if (record.openAtEnd)
    out.textMember("state", "growingAtEnd");
  out.key("time");
  writeTimeTarget(out, record.time);
  const std::u16string severity = recordSeverity(record);
  if (!severity.empty()) out.member("severity", severity);
  if (record.summary && !record.summary->title.empty()) out.member("title", record.summary->title);
  if (limits.maxFields != 0) writeFields(out, record.fields, limits);
  writeRecordText(out, record.text, record.textCut, limits);
  out.endObject();
  return std::move(out.text);
}

std::string writeEventRelation(const InvestigationEnvironment& environment, const EventLogSession& document,
                               const LoadedEvent& event, std::string_view relation,
                               const ContextLimits& limits) {
  JsonOut out;
  out.beginObject().textMember("relation", relation).key("evidenceRef");
  writeEventRef(out, environment, document.id(), document.generation(), event.row.recordId,
                event.row.sequence);
  out.key("time");
  writeTimeTarget(out, RecordTime{TimeKind::instant, event.row.timeCreated});
  out.numberMember("eventId", event.row.eventId).numberMember("level", event.row.level);
  out.member("levelName", eventLevelText(event.row.level)).member("provider", event.provider);
  // A messageLength above the size of the text held in the row marks the text as already cut,
  // before any limit is applied here.
  writeRecordText(out, event.row.message, event.row.messageLength > event.row.message.size(), limits);
  out.endObject();
  return std::move(out.text);
}

// Before (going back) or after (going forward) the window, compared in the record's own form.
bool outsideWindow(const RecordTime& time, const TimeWindow& window, bool forward) {
  std::optional<std::int64_t> bound;
  // Each kind of time is compared with bounds of its own kind, so records need no time zone
  // conversion during the walk.
  if (time.kind == TimeKind::instant)
    bound = forward ? window.utcTo : window.utcFrom;
  else if (time.kind == TimeKind::local)
    bound = forward ? window.localTo : window.localFrom;
  else
    return false;
  // A bound the time zone could not give leaves the record inside, like a record without a date
  // and time above. Such records are kept, and the walk goes on until something else stops it.
  if (!bound) return false;
  // The upper bound is exclusive and already holds the extra tick from windowAround. With the
  // anchor at 1000 and 20 ticks each way, the bounds are 980 and 1021: 980 and 1020 are inside,
  // 979 and 1021 are outside.
  return forward ? time.ticks >= *bound : time.ticks < *bound;
}

// The session, environment, request and window are held by reference and must outlive this object.
// readBytes is shared by both directions, so what the walk back reads is no longer available to
// the walk forward.
struct FileCollection {
  DocumentSession& session;
  const InvestigationEnvironment& environment;
  const Request& request;
  const std::optional<TimeWindow>& window;
  std::uint64_t readBytes = 0;
  bool readBudgetHit = false;
};

// Steps from record to record until the count, the window, the edge or the budget ends it. known
// stays false when nothing was asked for, the budget ran out or a read failed; the caller then
// leaves out reachedStart or reachedEnd for that side.
CollectedSide collectRecords(FileCollection& collection, const RecordSnapshot& anchor, bool forward) {
  CollectedSide side;
  const Request& request = collection.request;
  const std::uint32_t count = forward ? request.after : request.before;
  const std::int64_t windowSide = forward ? request.windowAfter : request.windowBefore;
  // Once either side has a window, a side whose own window is absent (-1) or 0 collects nothing,
  // whatever its count.
  if (count == 0 || (request.hasWindow() && windowSide <= 0)) return side;
  std::uint64_t position = anchor.rangeStart;
  while (side.texts.size() < count) {
    // Tested before a step, not after it, so the total can pass the budget by the last record
    // read. A very large anchor can use up the budget alone.
    if (collection.readBytes > kAroundReadBudget) {
      collection.readBudgetHit = true;
      return side;
    }
    const Result<RecordStep> step = collection.session.adjacentRecordStart(position, forward);
    if (!step) return side;
    // A step that lands on the current position would repeat the same record for ever, so it is
    // treated as the edge.
    if (!step->found || step->offset == position) {
      side.known = true;
      side.atEdge = true;
      return side;
    }
    const RecordSnapshot record = readRecordAt(collection.session, step->offset);
    if (!record.ok) return side;
    // The first record outside ends the walk, and nothing beyond it is looked at. It is neither
    // returned nor counted in readBytes.
    if (collection.window && outsideWindow(record.time, *collection.window, forward)) {
      side.known = true;
      side.windowEdge = true;
      return side;
    }
    collection.readBytes += record.rangeEnd - record.rangeStart;
    side.texts.push_back(writeEvidenceRelation(
        collection.environment, collection.session.id(), collection.session.generation(), record,
        forward ? "after" : "before", request.limits, record.rangeStart));
    position = record.rangeStart;
  }
  side.known = true;
  return side;
}

// Every collected record was returned and the side ended at the window, the edge, or had no window.
bool completeSide(const CollectedSide& side, std::size_t taken, std::int64_t windowSide) {
  // A record dropped by the join leaves a part of the window unanswered, whatever had stopped the
  // walk.
  if (taken != side.texts.size()) return false;
  // Reaching the requested count sets known alone, which is not enough here: more records may
  // still lie inside the window.
  return side.windowEdge || (side.known && side.atEdge) || (!side.known && windowSide == 0);
}

void writeCounts(JsonOut& out, const Request& request, const JoinedRecords& joined) {
  out.numberMember("requestedBefore", request.before).numberMember("requestedAfter", request.after);
  out.numberMember("returnedBefore", joined.takenBefore).numberMember("returnedAfter", joined.takenAfter);
}

}  // namespace

// Every kind but instant is taken as wall-clock ticks, so a caller must first rule out records
// without a date and time, as recordsAroundInFile does.
TimeBothForms timeBothForms(const RecordTime& time) {
  if (time.kind == TimeKind::instant) return {time.ticks, fileTimeToLocal(time.ticks)};
  return {localTimeToUtcTicks(time.ticks), time.ticks};
}

TimeWindow windowAround(const RecordTime& anchorTime, const Request& request) {
  const auto [utc, local] = timeBothForms(anchorTime);
  // An absent side is stored as -1 and raised to 0, so it does not shift its bound by a tick. With
  // 30 seconds before and none after, the bounds are the anchor minus 300'000'000 and the anchor
  // plus 1.
  const std::int64_t before = std::max<std::int64_t>(request.windowBefore, 0);
  const std::int64_t after = std::max<std::int64_t>(request.windowAfter, 0);
  TimeWindow window;
  if (utc) {
    window.utcFrom = *utc - before;
    window.utcTo = *utc + after + 1;
  }
  if (local) {
    window.localFrom = *local - before;
    window.localTo = *local + after + 1;
  }
  return window;
}

JoinedRecords joinAroundRecords(const std::string& anchor, const std::vector<std::string>& beforeNearestFirst,
                                const std::vector<std::string>& afterNearestFirst) {
  JoinedRecords joined;
  // The anchor is counted first and is kept even if it passes the byte bound alone; then no
  // neighbour fits.
  std::size_t total = anchor.size();
  bool takeBefore = true;
  while (joined.takenBefore < beforeNearestFirst.size() || joined.takenAfter < afterNearestFirst.size()) {
    // The sides take turns, and when one runs out the other gets the remaining turns. With b1, b2,
    // b3 before and a1 after, the texts are taken as b1, a1, b2, b3 and the array becomes
    // [b3,b2,b1,anchor,a1].
    const bool before = joined.takenBefore < beforeNearestFirst.size() &&
                        (takeBefore || joined.takenAfter >= afterNearestFirst.size());
    const std::string& next =
        before ? beforeNearestFirst[joined.takenBefore] : afterNearestFirst[joined.takenAfter];
    // The 1 is for the comma. The first text that does not fit ends the join, even if a shorter
    // one would still fit, so neither side gets a gap between the anchor and its farthest record.
    if (total + next.size() + 1 > kAroundListBytes) {
      joined.truncated = true;
      break;
    }
    total += next.size() + 1;
    ++(before ? joined.takenBefore : joined.takenAfter);
    takeBefore = !before;
  }
  // The 2 is for the brackets, which the byte bound does not count.
  joined.array.reserve(total + 2);
  joined.array += '[';
  // Runs backward because the texts stand nearest first, while the array starts with the farthest.
  for (std::size_t i = joined.takenBefore; i-- > 0;) joined.array += beforeNearestFirst[i] + ",";
  joined.array += anchor;
  for (std::size_t i = 0; i < joined.takenAfter; ++i) joined.array += "," + afterNearestFirst[i];
  joined.array += ']';
  return joined;
}

void writeAroundWindow(JsonOut& out, const Request& request, bool completeBefore, bool completeAfter) {
  if (!request.hasWindow()) return;
  out.key("window").beginObject();
  // An absent side is reported as 0 seconds. A window of 15 seconds is 150'000'000 ticks and
  // divides back to 15.
  out.numberMember("beforeSeconds", static_cast<std::uint64_t>(
                                        std::max<std::int64_t>(request.windowBefore, 0) / kTicksPerSecond));
  out.numberMember("afterSeconds", static_cast<std::uint64_t>(std::max<std::int64_t>(request.windowAfter, 0) /
                                                              kTicksPerSecond));
  out.boolMember("completeBefore", completeBefore).boolMember("completeAfter", completeAfter).endObject();
}

// The anchor is read before anything else: its start is where both walks begin, its size is the
// first charge on the read budget, and its time places the window.
ToolOutcome recordsAroundInFile(const InvestigationEnvironment& environment, Workspace& workspace,
                                const RecordAnchor& anchor, const Request& request,
                                const AnchorExtra& extra) {
  DocumentSession* session = workspace.findEntryById(anchor.documentId);
  if (!session) return makeToolError(ToolErrorCategory::Unavailable, u"The record could not be read.");
  const RecordSnapshot anchorRecord = readRecordAt(*session, anchor.position);
  if (!anchorRecord.ok)
    return makeToolError(ToolErrorCategory::Unavailable,
                         anchorRecord.error.empty() ? u"The record could not be read." : anchorRecord.error);
  std::optional<TimeWindow> window;
  if (request.hasWindow()) {
    // A window cannot be placed without an anchor time, so the call is refused instead of falling
    // back to counts. Without a window the anchor needs no time.
    if (anchorRecord.time.kind != TimeKind::instant && anchorRecord.time.kind != TimeKind::local)
      return makeToolError(
          ToolErrorCategory::NoRecordTimes,
          u"The anchor record has no date and time - ask for records before / after by count.");
    window = windowAround(anchorRecord.time, request);
  }
  FileCollection collection{*session, environment, request, window};
  collection.readBytes = anchorRecord.rangeEnd - anchorRecord.rangeStart;
  const CollectedSide before = collectRecords(collection, anchorRecord, false);
  const CollectedSide after = collectRecords(collection, anchorRecord, true);
  const std::string anchorText =
      writeEvidenceRelation(environment, anchor.documentId, session->generation(), anchorRecord, "anchor",
                            request.limits, lineStartAtCaret(*session, anchor.position, anchorRecord));
  const JoinedRecords joined = joinAroundRecords(anchorText, before.texts, after.texts);

  JsonOut out;
  out.beginObject();
  writeFileRecordHeader(out, environment, *session, workspace);
  out.key("anchor").beginObject().textMember("by", anchor.by).numberMember("byteOffset", anchor.position);
  if (anchor.lineKnown) {
    out.numberMember("line", anchor.line);
    if (anchorRecord.lineNumberKnown)
      out.numberMember("lineInRecord",
                       anchor.line < anchorRecord.lineNumber ? 1 : anchor.line - anchorRecord.lineNumber + 1);
  }
  if (extra) extra(out);
  out.endObject().key("records").raw(joined.array);
  writeCounts(out, request, joined);
  // Left out, rather than written as false, when the walk back did not end for a known reason.
  // True also needs every collected record to have survived the join, so that the edge record is
  // really in the answer.
  if (before.known)
    out.boolMember("reachedStart", before.atEdge && joined.takenBefore == before.texts.size());
  if (after.known) out.boolMember("reachedEnd", after.atEdge && joined.takenAfter == after.texts.size());
  writeAroundWindow(out, request, completeSide(before, joined.takenBefore, request.windowBefore),
                    completeSide(after, joined.takenAfter, request.windowAfter));
  const bool truncated = joined.truncated || collection.readBudgetHit;
  out.boolMember("truncated", truncated);
  // When both limits were hit, only the response budget is named.
  if (joined.truncated)
    out.textMember("truncatedBy", "responseBudget");
  else if (collection.readBudgetHit)
    out.textMember("truncatedBy", "readBudget");
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Walks the rows the tab has loaded, so the edges reported here are those of the loaded rows, and
// no read budget applies.
ToolOutcome eventsAround(const InvestigationEnvironment& environment, Workspace& workspace,
                         const RecordAnchor& anchor, const Request& request, const AnchorExtra& extra) {
  const EventLogSession* document = workspace.findEntry(anchor.documentId);
  std::optional<LoadedEvent> anchorEvent = document ? loadedEvent(*document, anchor.sequence) : std::nullopt;
  if (!anchorEvent)
    return makeToolError(ToolErrorCategory::StaleSource, u"This event is not loaded in its tab any more.");
  const std::int64_t anchorTime = anchorEvent->row.timeCreated;

  CollectedSide sides[2];
  {
    const EventRowsShared& rows = *document->rows();
    // Held over both walks so that the index and the row references stay good from step to step.
    // Each row becomes text before the lock is released.
    std::shared_lock lock(rows.lock);
    // The anchor's row may have gone since loadedEvent found it. Then neither walk runs and the
    // answer holds the anchor alone.
    const std::optional<std::uint64_t> anchorIndex = rows.slotOf(anchor.sequence);
    // forward serves as direction and as index: sides[0] is before the anchor, sides[1] after it.
    for (int forward = 0; forward < 2 && anchorIndex; ++forward) {
      CollectedSide& side = sides[forward];
      side.known = true;
      const std::uint32_t count = forward ? request.after : request.before;
      const std::int64_t windowSide = forward ? request.windowAfter : request.windowBefore;
      if (request.hasWindow() && windowSide <= 0) continue;
      std::uint64_t index = *anchorIndex;
      while (side.texts.size() < count) {
        // Tested before the index moves, so going back from index 0 ends the walk instead of
        // wrapping around.
        if (forward ? index + 1 >= rows.count() : index == 0) {
          side.atEdge = true;
          break;
        }
        index = forward ? index + 1 : index - 1;
        const EventRow& row = rows.row(index);
        // Rows that are not events are stepped over; they do not use up the requested count and
        // are not tested against the window.
        if (!row.isEvent()) continue;
        // A row exactly at either end of the window is kept, as in the walk through a file.
        if (request.hasWindow() && (forward ? row.timeCreated > anchorTime + windowSide
                                            : row.timeCreated < anchorTime - windowSide)) {
          side.windowEdge = true;
          break;
        }
        side.texts.push_back(writeEventRelation(environment, *document,
                                                LoadedEvent{row, std::u16string(document->providerName(row))},
                                                forward ? "after" : "before", request.limits));
      }
    }
  }
  const std::string anchorText =
      writeEventRelation(environment, *document, *anchorEvent, "anchor", request.limits);
  const JoinedRecords joined = joinAroundRecords(anchorText, sides[0].texts, sides[1].texts);

  JsonOut out;
  out.beginObject();
  writeEventSourceHeader(out, environment, *document);
  out.key("anchor")
      .beginObject()
      .textMember("by", anchor.by)
      .numberMember("recordId", anchorEvent->row.recordId);
  if (anchor.foundAgainByRecordId) out.boolMember("foundAgainByRecordId", true);
  if (extra) extra(out);
  out.endObject().key("records").raw(joined.array);
  writeCounts(out, request, joined);
  out.boolMember("reachedStart", sides[0].atEdge && joined.takenBefore == sides[0].texts.size());
  out.boolMember("reachedEnd", sides[1].atEdge && joined.takenAfter == sides[1].texts.size());
  writeAroundWindow(out, request, completeSide(sides[0], joined.takenBefore, request.windowBefore),
                    completeSide(sides[1], joined.takenAfter, request.windowAfter));
  out.boolMember("truncated", joined.truncated);
  if (joined.truncated) out.textMember("truncatedBy", "responseBudget");
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail
