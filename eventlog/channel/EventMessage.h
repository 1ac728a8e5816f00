#pragma once
// What a channel formats on request: the message of one record, and the full details of one event.

#include <cstdint>
#include <string>

namespace qv {

struct EventMessage {
  std::uint64_t recordId = 0;
  std::u16string message;        // at most kMaxEventMessageUnits
  std::uint32_t fullLength = 0;  // before it was cut, capped at the largest 32-bit value
  bool fallback = false;         // the publisher gave no message
  bool missing = false;          // the event is no longer in the log; the message is empty
  std::u16string error;          // why the event could not be read again; empty when it was
};

struct EventDetails {
  std::uint64_t recordId = 0;
  std::u16string xml;
  std::u16string message;
  bool hasMessage = false;  // the publisher's message was formatted
  std::u16string levelName;
  std::u16string taskName;
  std::u16string opcodeName;
  std::u16string keywordNames;
};

}  // namespace qv
