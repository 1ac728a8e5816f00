#pragma once
// Walks one JSON value from the start of a text without building it, to tell a whole document from a
// value cut off by the end of a sample or from text that is no JSON.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

enum class JsonScanOutcome : std::uint8_t { Complete, Incomplete, Invalid };

struct JsonValueScan {
  JsonScanOutcome outcome = JsonScanOutcome::Invalid;
  // Complete: where the text after the value begins (only when `trailingText`); Invalid: the offending unit.
  std::size_t position = 0;
  bool trailingText = false;
};

JsonValueScan scanJsonValue(std::u16string_view text);

}  // namespace qv
