#pragma once
// How an analysis task reads an event of an event-log source again. The workspace implements it over
// its event-log documents: the document must still be open and hold the generation that was searched,
// and the event is looked up by its record number under the document's shared lock.

#include <cstdint>
#include <string>

namespace qv {

struct ParsedRecord;

class IAnalysisEventReader {
 public:
  virtual ~IAnalysisEventReader() = default;
  // The message of the event with `recordId` in the session's source `source`, and its parsed record
  // when `record` is given. False when the event cannot be read again.
  virtual bool readEvent(std::int32_t source, std::uint64_t recordId, std::u16string& message,
                         ParsedRecord* record) = 0;
};

}  // namespace qv
