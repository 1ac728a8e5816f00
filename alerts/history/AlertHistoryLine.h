#pragma once
// The lines of alerts.jsonl: alert records, acknowledgements and rotations, one compact JSON object
// per line in UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "alerts/history/AlertHistoryRecord.h"
#include "core/base/Result.h"

namespace qv {

struct AlertAck {
  std::uint64_t id = 0;
  std::int64_t utc = 0;
};
struct IgnoredHistoryLine {};

using AlertHistoryLine = std::variant<AlertHistoryRecord, AlertAck, RotationRecord, IgnoredHistoryLine>;

inline constexpr std::size_t kMaxAlertPreview = 256;

// The first 256 units, control characters as blanks, without a dangling high surrogate at the end.
std::u16string alertPreviewText(std::u16string_view text);

// Unique in the process and growing: UTC milliseconds since 1601 shifted left by 12 bits, or one more
// than the last id when that is not larger.
std::uint64_t newAlertRecordId(std::int64_t utcTicks);

// Without the line end.
std::string alertRecordLine(const AlertHistoryRecord& record);
std::string alertAckLine(std::uint64_t id, std::int64_t utc);
std::string rotationLine(const RotationRecord& rotation);

// A line that is valid JSON of another version or kind is ignored; a damaged one is an error of kind
// invalid data whose context says what is wrong.
Result<AlertHistoryLine> parseAlertHistoryLine(std::string_view utf8);

}  // namespace qv
