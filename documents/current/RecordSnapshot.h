#pragma once
// A flat, self-contained copy of a current record with bounded texts: for answers to AI clients and for
// moving a view to another window.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/time/TimeValue.h"
#include "documents/current/CurrentRecord.h"
#include "formats/record/RecordSummary.h"

namespace qv {

inline constexpr std::size_t kSnapshotTextUnits = 16384;
inline constexpr std::size_t kSnapshotValueUnits = 4096;
inline constexpr std::size_t kSnapshotNameUnits = 256;
inline constexpr std::size_t kSnapshotMaxEntries = 256;

struct SummaryDigest {
  struct Entry {
    std::u16string label;
    std::u16string value;
  };
  std::u16string title;
  std::u16string status;
  std::u16string message;
  std::vector<Entry> entries;
};

SummaryDigest summaryDigest(const RecordSummary& summary);

// The position and the two values the requester passed, kept for its answer.
struct SnapshotRequest {
  std::uint64_t position = 0;
  std::array<std::uint8_t, 16> first{};
  std::array<std::uint8_t, 16> second{};
};

// What the snapshot copies of the document, as its session knows it now.
struct SnapshotDocument {
  std::u16string path;
  std::u16string fileName;
  std::u16string formatId;
  std::uint64_t generation = 0;
  std::uint64_t formatRevision = 0;
  const FormatContext* currentFormat = nullptr;
};

struct RecordSnapshot {
  struct Field {
    std::u16string name;
    std::u16string value;
    std::u16string role;  // the semantic role's key, or empty
    bool valueCut = false;
  };

  bool ok = false;
  bool isEvent = false;  // set only for events of an event-log tab
  std::u16string path;
  std::u16string fileName;
  std::u16string formatId;
  std::uint64_t generation = 0;
  std::uint64_t formatRevision = 0;
  SnapshotRequest request;
  std::uint64_t rangeStart = 0;
  std::uint64_t rangeEnd = 0;
  std::uint64_t lineNumber = 0;
  bool lineNumberKnown = false;
  std::uint64_t lineCount = 0;
  bool openAtEnd = false;
  bool truncated = false;
  bool stale = false;  // the document's generation or format changed since the record was read
  std::uint64_t eventRecordId = 0;
  RecordTime time;
  std::optional<SummaryDigest> summary;
  std::vector<Field> fields;  // at most 256
  std::u16string text;
  bool textCut = false;
  std::u16string error;
};

// A parsed record's first 256 fields as the snapshot holds them: names and values cut, roles by key.
std::vector<RecordSnapshot::Field> snapshotFields(const ParsedRecord& parsed);

// Appends a field whose value is cut to kSnapshotValueUnits (marked when cut); an empty role is none.
void addContextField(RecordSnapshot& snapshot, std::u16string_view name, std::u16string_view value,
                     std::u16string_view role);

RecordSnapshot snapshotRecord(const SnapshotDocument& document, const SnapshotRequest& request,
                              const CurrentRecord& current);

// Reads the current record at `position` first (as a caret with no selection would), then snapshots it.
RecordSnapshot snapshotRecordAt(const CurrentRecordSource& source, const SnapshotDocument& document,
                                std::uint32_t documentId, const SnapshotRequest& request);

}  // namespace qv
