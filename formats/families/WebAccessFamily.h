#pragma once
// The web access family: Apache common and combined and nginx access-log lines, split into tokens
// (quoted and bracketed ones without their marks) that become client, user, time, request, status ...

#include <cstddef>
#include <span>
#include <string_view>

#include "formats/catalogue/BuiltinFormats.h"
#include "formats/families/LineRecognisers.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

inline constexpr std::size_t kMaxWebAccessTokens = 9;

// `line` without its line end; false when it has fewer than seven tokens.
bool parseWebAccessFields(FormatKind kind, std::u16string_view line, ParsedRecord& record);

// Fills `tokens` with the ranges of the line's tokens (quoted and bracketed ones without their marks)
// and gives how many it found, at most tokens.size().
std::size_t splitWebAccessTokens(std::u16string_view line, std::span<TextSpan> tokens);

}  // namespace qv
