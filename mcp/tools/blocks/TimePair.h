#pragma once
// A time as tool answers write it: the ISO 8601 UTC text, and the pair of that text and the same time in
// the machine's local time.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::mcp {
struct JsonOut;
}

namespace qv::mcp::detail {

// "2024-05-01T10:00:00.250Z".
std::u16string isoUtcText(std::int64_t ticks);
// key: {"utc":"...Z","local":"..."}; local is the UTC time when it cannot be converted.
void writeTimePair(JsonOut& out, std::string_view key, std::int64_t ticks);

}  // namespace qv::mcp::detail
