/*
 * Makes the texts and row values the results list shows, copies and exports, from the records and
 * entries the search service hands out. A source record becomes a ResultSource once, and each hit
 * then becomes a row that refers to it by index, which is why the text functions take the row and
 * its source together. Sequences get their texts when they are built, while cells of plain rows
 * are made on demand. Nothing here keeps state between calls.
 */
#include "app/searchresults/ResultTexts.h"

#include "core/base/Format.h"
#include "core/text/numbers/DurationText.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeText.h"
#include "sources/file/PathHelpers.h"

namespace qv::app {
namespace {

std::u16string_view resultStateTitle(SessionState state) {
  switch (state) {
    case SessionState::notRun:
      return u"Not run";
    case SessionState::running:
      return u"Searching";
    case SessionState::completed:
      return u"Completed";
    case SessionState::cancelled:
      return u"Cancelled";
    case SessionState::failed:
      return u"Failed";
    case SessionState::incomplete:
      return u"Incomplete";
  }
  // Reached only by a value outside the enum; every named state returns above.
  return u"Not run";
}

}  // namespace

ResultSource resultSourceOf(const SourceRecord& record) {
  ResultSource source;
  source.name = record.displayName;
  source.documentId = static_cast<std::uint32_t>(record.documentId);
  source.documentGeneration = record.contentGeneration;
  source.identity = record.identity;
  source.event = record.event;
  if (record.isArchiveMember()) {
    source.member = record.memberRef();
    source.fullPath = source.member->displayPath();
    // For an archive entry the Path column shows the folder of the archive itself, while fullPath
    // names the entry inside it.
    source.pathText = parentPath(record.archivePath);
  } else {
    source.fullPath = record.path;
    // An event log's path is shown whole, as it has no folder to cut it down to.
    source.pathText = record.event ? record.path : parentPath(record.path);
  }
  // Comes last because the fallback name is cut from fullPath, which both branches above have set
  // by now.
  if (source.name.empty()) source.name = std::u16string(fileNamePart(source.fullPath));
  return source;
}

// Fills a row from one hit. `fileNames` is true for hits that are files rather than lines; such
// rows, like event rows, have no line to read and get kNoLine.
ResultRow resultRowOf(const ResultEntry& entry, const ResultSource& source, bool fileNames) {
  ResultRow row;
  row.source = entry.source;
  row.preview = entry.text;
  row.time = entry.time;
  row.matchOffset = entry.begin;
  // An end before the begin counts as length 0 instead of wrapping round to a huge unsigned
  // number.
  const std::uint64_t length = entry.end >= entry.begin ? entry.end - entry.begin : 0;
  // A length of 0xFFFFFFFF or more is stored as 0xFFFFFFFF, which thus means "does not fit";
  // 5,000,000,000 is not cut to its low 32 bits.
  row.matchLength = length >= 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(length);
  row.lineStart = entry.lineStart;
  row.resultIndex = entry.index;
  row.isEvent = source.event;
  row.eventRecordId = source.event ? entry.eventId : 0;
  if (source.event) row.matchedText = entry.extraText;
  row.hasLine = !fileNames && !source.event;
  // A search that counted its source's lines numbered the hit; otherwise line numbers come from open
  // documents: the one searched, or the same file (not an archive's entry read from the disk) open in a tab.
  const bool mayBeOpen = source.documentId != 0 || !source.member;
  // The order of the tests matters: rows without a line come first, then a number counted by the
  // search, where 0 means not counted. What is left is looked up later if a document may be open.
  // An archive entry with documentId 0 gets kNoLine, so no lookup is tried for it.
  if (row.isEvent || !row.hasLine)
    row.lineNumber = kNoLine;
  else if (entry.line != 0)
    row.lineNumber = static_cast<std::int64_t>(entry.line);
  else
    row.lineNumber = mayBeOpen ? kLineNotLookedUp : kNoLine;
  return row;
}

std::u16string resultTimeText(const RecordTime& time) {
  switch (time.kind) {
    case TimeKind::none:
      return {};
    case TimeKind::instant:
      // An instant is turned into local time here, while the kinds below are handed over whole,
      // with their own kind, to formatRecordTime.
      return formatLocalTime(time.ticks, true, true);
    case TimeKind::local:
    case TimeKind::timeOfDay:
      return formatRecordTime(time);
  }
  return {};
}

std::u16string resultCellText(const ResultRow& row, const ResultSource& source, ResultColumn column) {
  switch (column) {
    case ResultColumn::source:
      return source.name;
    case ResultColumn::line:
      // Both markers, -1 and -2, are below zero and give an empty cell.
      return row.lineNumber >= 0 ? qv::format(u"{}", row.lineNumber) : std::u16string();
    case ResultColumn::time:
      return resultTimeText(row.time);
    case ResultColumn::match:
      return row.preview;
    case ResultColumn::path:
      return source.pathText;
  }
  return {};
}

std::u16string resultTooltip(const ResultRow& row, const ResultSource& source) {
  std::u16string text = source.fullPath;
  // A match of length 0 shows no offset, and neither does an event, which is named by its record
  // number instead.
  if (row.matchLength != 0 && !row.isEvent) text += qv::format(u"\nOffset {}", row.matchOffset);
  if (row.isEvent) text += qv::format(u"\nEvent record {}", row.eventRecordId);
  const std::u16string time = resultTimeText(row.time);
  if (!time.empty()) text += u"\nTime " + time;
  if (!row.preview.empty()) text += u"\n" + row.preview;
  return text;
}

// Builds the texts of a sequence's header from its entry and members. `number` is the one shown,
// counted from 1, and the members must be in step order, since their source names are joined as
// they come.
ResultSequence resultSequenceOf(const SequencePageEntry& entry, std::uint64_t number,
                                std::vector<ResultRow> members,
                                const std::function<const ResultSource&(std::int32_t)>& sourceOf) {
  ResultSequence sequence;
  sequence.title = qv::format(u"Sequence {}", number);
  sequence.firstTime = formatLocalTime(entry.start, true, true);
  std::u16string correlation;
  for (const std::u16string& key : entry.keys) {
    if (!correlation.empty()) correlation += u", ";
    correlation += key;
  }
  if (correlation.empty()) correlation = u"by time (no correlation)";
  // members.size() has to be read before the members are moved into the sequence below. Two keys a
  // and b give a text such as "{duration} · a, b · 3 steps".
  sequence.details = qv::format(u"{} · {} · {} steps", formatShortDuration(entry.end - entry.start),
                                correlation, members.size());
  for (const ResultRow& member : members) {
    if (!sequence.memberSources.empty()) sequence.memberSources += u" → ";
    sequence.memberSources += sourceOf(member.source).name;
  }
  sequence.members = std::move(members);
  return sequence;
}

// The triangle stands in front of the title as part of the Source text, so a rebuild or repaint
// after a change of `expanded` is enough to turn it. The Line cell of a header stays empty.
std::u16string sequenceHeaderCell(const ResultSequence& sequence, ResultColumn column) {
  switch (column) {
    case ResultColumn::source:
      return std::u16string(sequence.expanded ? u"\u25BE  " : u"\u25B8  ") + sequence.title;
    case ResultColumn::time:
      return sequence.firstTime;
    case ResultColumn::match:
      return sequence.details;
    case ResultColumn::path:
      return sequence.memberSources;
    case ResultColumn::line:
      break;
  }
  return {};
}

std::u16string sequenceCopyText(const ResultSequence& sequence,
                                const std::function<const ResultSource&(std::int32_t)>& sourceOf) {
  std::u16string text = qv::format(u"{} · {} · {}", sequence.title, sequence.firstTime, sequence.details);
  for (const ResultRow& member : sequence.members)
    text += qv::format(u"\n  {}  {}", member.stepIndex + 1, resultCopyLine(member, sourceOf(member.source)));
  return text;
}

// Gives "path:12: text" for a row with a line number, "path: text" while the number is unknown,
// and the path alone for events and file-name hits, which have no line.
std::u16string resultCopyLine(const ResultRow& row, const ResultSource& source) {
  std::u16string line = source.fullPath;
  if (row.lineNumber >= 0) line += qv::format(u":{}", row.lineNumber);
  if (row.hasLine) line += u": " + row.preview;
  return line;
}

StatusLine resultStatusLine(const SessionSummary& session, bool parentExists) {
  StatusLine status;
  // A search that has not run has no counts to show, so its status text stands alone, without
  // title or summary.
  if (session.state == SessionState::notRun) {
    status.text = session.statusText;
  } else {
    status.text = qv::format(u"{} · {}", resultStateTitle(session.state), session.summary);
    if (!session.statusText.empty()) status.text += u" — " + session.statusText;
  }
  // A parent of 0 means the search was not made within another. The number stays in the text after
  // the parent is closed, marked as such.
  if (session.parent != 0)
    status.text += parentExists ? qv::format(u"  (within #{})", session.parent)
                                : qv::format(u"  (within #{}, closed)", session.parent);
  // A cancelled search is not marked as an error.
  status.error = session.state == SessionState::failed || session.state == SessionState::incomplete;
  return status;
}

// Chooses the text for an empty list; a null session means that none is shown. Incomplete and
// failed searches point to the status line, because there "no matches" holds only for the part
// that was searched.
std::u16string resultEmptyText(const SessionSummary* session) {
  if (session == nullptr)
    return u"No searches yet. ADVANCED SEARCH (Ctrl+Alt+F) runs an investigation over several sources and a "
           u"time "
           u"range; Ctrl+Shift+F finds the text in all open sources.";
  switch (session->state) {
    case SessionState::running:
      return u"Searching...";
    case SessionState::notRun:
      return u"Not run in this session - Run Again runs it.";
    case SessionState::completed:
      if (session->sequenceSearch)
        return u"No sequences: no first-step item was followed by the next steps in their windows.";
      return u"No matches.";
    case SessionState::incomplete:
      return u"No matches in what could be searched - see the status above.";
    case SessionState::failed:
      return u"No matches before the search stopped - see the status above.";
    // Cancelled lands here, as would a value outside the enum.
    default:
      return u"No matches.";
  }
}

}  // namespace qv::app
