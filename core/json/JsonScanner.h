#pragma once
// The validating JSON scanner: walks one value from the start of a text without building anything, to
// tell a whole document from a value cut off by the end of a sample or from text that is no JSON.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

enum class JsonScanOutcome : std::uint8_t { Complete, Incomplete, Invalid };

struct JsonValueScan {
  JsonScanOutcome outcome = JsonScanOutcome::Invalid;
  // Complete: where the text after the value begins (only when `trailingText`); Incomplete: the end of
  // the text; Invalid: the offending unit.
  std::size_t position = 0;
  bool trailingText = false;  // Complete only: more than blanks follow the value
};

// One value from the first unit of `text` (no blanks before it). Containers may nest 64 deep; a
// 65th opening bracket is invalid.
JsonValueScan scanJsonValue(std::u16string_view text);

namespace json {

// Whether a text is exactly one complete JSON object or array. Leading spaces, tabs and U+FEFF and
// trailing blanks are ignored.
bool isJsonContainerText(std::u16string_view text);

}  // namespace json
}  // namespace qv
