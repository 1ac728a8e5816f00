#pragma once
// One row of the Search Results list, and the source it came from. A session can keep a million
// results, so a row holds only what differs per result; the texts of its source (name, folder, full
// path) live once in the view's table of sources.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/files/FileIdentity.h"
#include "core/time/TimeValue.h"
#include "sources/archive/ArchiveKind.h"

namespace qv::app {

// A line number not looked up yet, and none to be had.
inline constexpr std::int64_t kLineNotLookedUp = -1;
inline constexpr std::int64_t kNoLine = -2;

struct ResultSource {
  std::u16string name;           // the Source column
  std::u16string pathText;       // the Path column: the folder that holds it, or an event log's address
  std::u16string fullPath;       // used to open and copy
  std::uint32_t documentId = 0;  // 0 for a source that was not open
  std::uint64_t documentGeneration = 0;
  FileIdentity identity;
  bool event = false;
  // An entry of an archive or a compressed log, read where it lies.
  std::optional<CompressedMemberRef> member;
};

struct ResultRow {
  std::int32_t source = 0;     // index into the view's sources
  std::u16string preview;      // the Match column
  std::u16string matchedText;  // what an event search matched, kept by the search
  RecordTime time;
  std::uint64_t matchOffset = 0;
  std::uint32_t matchLength = 0;  // 0xFFFFFFFF when it does not fit
  std::uint64_t lineStart = 0;
  std::uint64_t eventRecordId = 0;
  std::uint64_t resultIndex = 0;  // the result's place in the session; the tie-break of every sort
  std::int64_t lineNumber = kLineNotLookedUp;
  bool hasLine = false;
  bool isEvent = false;
  // In a sequence search: the row heads sequence `sequenceIndex`, or is its member of step `stepIndex`.
  bool isSequenceHeader = false;
  bool isSequenceMember = false;
  std::uint32_t sequenceIndex = 0;
  std::uint8_t stepIndex = 0;
};

// One sequence of a sequence search, as its header row and its member rows show it.
struct ResultSequence {
  std::u16string title;          // "Sequence {}" from 1
  std::u16string firstTime;      // its first member's time, local with date and milliseconds
  std::u16string details;        // "{duration} · {correlation} · {} steps"
  std::u16string memberSources;  // the members' source names in step order, joined with " → "
  std::vector<ResultRow> members;
  bool expanded = true;
};

}  // namespace qv::app
