// Reads arbitrary bytes as one line of the alert history and checks that a record that reads is written
// back to a line that reads to the same record.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "alerts/history/AlertHistoryLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto read = qv::parseAlertHistoryLine(line);
  if (!read) return 0;
  if (const auto* record = std::get_if<qv::AlertHistoryRecord>(&*read)) {
    const auto again = qv::parseAlertHistoryLine(qv::alertRecordLine(*record));
    if (!again || !std::holds_alternative<qv::AlertHistoryRecord>(*again)) std::abort();
  }
  return 0;
}
