#pragma once
// The names people read for the application log's levels: the Output view shows them in its rows, its
// status text and its exports. The five-letter keys of the log file are core/log's logLevelName.

#include <cstdint>
#include <string_view>

namespace qv {

// "Trace", "Debug", "Warning", "Error" for 0, 1, 3, 4; "Info" for 2 and any other value.
std::u16string_view logLevelName(std::uint8_t level);

}  // namespace qv
