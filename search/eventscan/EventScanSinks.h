#pragma once
// Where an event scan sends a matching event besides the session's hits: the candidates of a sequence
// search's step and the session's live analysis. The sequence job and the analysis implement these.

#include <cstdint>
#include <string_view>

#include "core/time/TimeValue.h"

namespace qv {

struct ParsedRecord;

namespace scan {
struct ScanContext;
}

// One event that satisfied a sequence step.
struct EventStepCandidate {
  std::int32_t source = -1;  // the scan's ledger index
  std::uint64_t recordId = 0;
  std::uint64_t position = 0;  // the event's absolute index in its tab
  std::uint8_t field = 0;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool exact = false;  // begin < end
  RecordTime time;
  std::u16string_view text;  // the message, empty while it is not rendered; for correlation keys
};

enum class StepAddAnswer : std::uint8_t { taken = 0, noKey = 1, overRegexLimit = 2 };

class IEventStepCollector {
 public:
  virtual ~IEventStepCollector() = default;
  // The step's correlation reads parsed fields: candidates come with their parsed record.
  virtual bool needsFields() const = 0;
  virtual StepAddAnswer add(const EventStepCandidate& candidate, const ParsedRecord* record,
                            scan::ScanContext& context) = 0;
};

// What an analysis keeps of the event that created one of its groups.
struct EventAnalysisSample {
  std::int32_t source = -1;
  std::uint64_t recordId = 0;
  std::uint64_t position = 0;
  RecordTime time;
  std::u16string_view message;  // clipped to 240 characters; copied by the analysis
};

class IEventAnalysisFeed {
 public:
  virtual ~IEventAnalysisFeed() = default;
  // The repeat filter: false (and counted as a repeat) when the row offered just before was the same
  // source and record.
  virtual bool isNew(std::int32_t source, std::uint64_t recordId) = 0;
  // The analysis's running row number, raised by one.
  virtual std::uint64_t takeRowNumber() = 0;
  // One matching event; true when the analysis wants a sample of it.
  virtual bool add(const ParsedRecord* record, std::u16string_view text, const RecordTime& time,
                   std::uint64_t rowNumber) = 0;
  virtual void keepSample(std::uint64_t rowNumber, const EventAnalysisSample& sample) = 0;
};

}  // namespace qv
