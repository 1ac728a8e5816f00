#pragma once
// What a save takes from a finished search session, and what an open gives back to make a session of:
// plain copies, so that the file steps need no session and the search service maps its own fields.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/Checked.h"
#include "search/definition/SearchDefinition.h"
#include "search/results/SavedResultsTask.h"
#include "search/scan/Storage.h"
#include "search/scan/Stored.h"
#include "search/sequence/SequenceRow.h"

namespace qv {

struct SavedSessionSnapshot {
  SearchDefinition definition;
  std::u16string savedSearchId;
  std::uint32_t savedSearchVersion = 0;
  std::uint64_t sessionId = 0;
  std::uint64_t parent = 0;
  std::u16string state;  // "completed", "incomplete", "cancelled" or "failed"
  std::u16string statusText;
  std::u16string summary;
  std::int64_t started = 0;   // UTC ticks
  std::int64_t finished = 0;  // UTC ticks
  std::uint64_t matches = 0;
  bool truncated = false;
  std::uint32_t sequenceSteps = 0;  // 0 unless a sequence search
  std::vector<scan::Stored> hits;
  std::vector<SequenceRow> sequences;
  std::shared_ptr<Storage> storage;
};

// A save task for the snapshot, named `name` (cut to 200 characters) and dated `savedUtc`, or the
// sentence that says why the file could not hold it.
Checked<std::shared_ptr<SavedResultsTask>> makeSavedResultsSave(SavedSessionSnapshot snapshot,
                                                                std::u16string path, std::u16string_view name,
                                                                std::int64_t savedUtc);

// The session content of an open that ended ok: source records, hits with their texts in the pools
// of a new storage, and sequence rows with their keys.
struct SavedSessionContent {
  SavedResultsHeader header;  // its sources are also the storage's source records
  std::shared_ptr<Storage> storage;
  std::vector<scan::Stored> hits;
  std::vector<SequenceRow> sequences;
  std::uint64_t changedSources = 0;
};

SavedSessionContent savedSessionContentOf(const SavedResultsTask& task);

// A source record as the file keeps it, and back.
SavedResultsSource savedSourceOf(const SourceRecord& record);
SourceRecord sourceRecordOfSaved(const SavedResultsSource& source);

}  // namespace qv
