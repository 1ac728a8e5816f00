#pragma once
// Security events: a CEF or LEEF header of "|"-separated fields, then key=value pairs (CEF) or
// delimited attributes (LEEF). Text before the header, such as a syslog prefix, is a field of its own.

#include <array>
#include <cstddef>
#include <string_view>

#include "formats/families/LineRecognisers.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

inline constexpr std::size_t kMaxHeaderFields = 7;

struct HeaderFields {
  std::array<TextSpan, kMaxHeaderFields> fields{};
  std::size_t count = 0;
  std::size_t next = 0;  // after the last "|" taken
};

// Up to `maximum` fields from `start`, each ended by "|"; a backslash makes the next character part of
// the field.
HeaderFields splitHeaderFields(std::u16string_view line, std::size_t start, std::size_t maximum);

// Gives whether the header was complete and leaves that in the record's parsed flag.
bool parseCefLeef(const FormatContext& context, std::u16string_view line, ParsedRecord& record);

}  // namespace qv
