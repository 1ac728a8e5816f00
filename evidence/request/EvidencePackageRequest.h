#pragma once
// What a caller wants kept in an evidence package, before it is checked against what is open: a search
// and some or all of its results, references to single records or events, the context around them,
// other sources of the same time, Metric Sets, a note and who asks. The evidence service turns it into
// a capture request or refuses it with one sentence.

#include <cstdint>
#include <string>
#include <vector>

#include "evidence/package/AiActivityProducer.h"

namespace qv {

// One record or one event a caller points at.
struct EvidenceReference {
  std::uint32_t sourceNumber = 0;  // the document or the event tab
  std::uint64_t generation = 0;    // the document's generation when the reference was made
  bool isEvent = false;
  std::uint64_t recordStart = 0;
  std::uint64_t lineStart = 0;
  std::uint64_t eventRow = 0;  // the event's record id in the tab's list of read events
};

struct EvidencePackageRequest {
  std::uint64_t searchId = 0;                // 0: no search
  std::vector<std::uint64_t> resultIndexes;  // empty: every stored result
  std::vector<EvidenceReference> references;
  std::uint32_t recordsBefore = 0, recordsAfter = 0;
  std::int64_t timeBeforeMs = 0, timeAfterMs = 0;
  bool parsedRecords = true;
  std::vector<std::uint32_t> correlatedSources;  // open files or event tabs
  std::vector<std::u16string> eventLogs;         // channel names or paths of saved ".evtx" logs
  std::vector<std::u16string> metricSets;        // Metric Set ids
  std::u16string note;
  std::u16string linkedIncident;
  std::u16string reason;  // empty: "search" with a search, else "manual"
  struct {
    std::u16string requestedBy = u"user", via = u"ui", client;
  } createdBy;
  // When not empty, the saved package and its SHA-256 file are also copied into this folder.
  std::u16string copyFolder;
  std::uint32_t wholeFileSource = 0;
  bool wholeFile = false;
  bool investigation = false;
  std::u16string investigationId, investigationOrigin, accessPolicy;
  // Fills the AI investigation's activity as JSON, as text and a warning; false when it is no longer
  // kept. Runs on the capture's thread. Unset: no activity.
  AiActivityProducer activity;
};

}  // namespace qv
