#pragma once
// The evidence capture policy of an alert: its JSON form (the "capture" member of an alert file), the
// reader with its messages, the writer, and the check applied before an alert is saved.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/definitions/CaptureItem.h"
#include "core/base/Checked.h"
#include "core/json/JsonNode.h"

namespace qv {

inline constexpr std::size_t kMaxCaptureItems = 16;

// The items in file order, or the first problem.
Checked<std::vector<CaptureItem>> parseCapturePolicy(const JsonNode& value);

// The stored name of the source an occurrence item (a capture item) reads: 0 "file", 1 "eventLog", any
// other kind "metrics".
std::u16string_view occurrenceSourceKindName(std::uint8_t kind);

// One compact object: {"items":[...]}, only the members that are not empty or zero.
std::u16string writeCapturePolicyJson(const std::vector<CaptureItem>& items);

// Whether the policy may be saved; a refusal names its first problem as a sentence for people.
Checked<void> checkCapturePolicy(const std::vector<CaptureItem>& items);

}  // namespace qv
