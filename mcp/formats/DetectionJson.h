#pragma once
// The parts of tool answers that describe formats: a content detection with its candidates, the custom
// profiles that claim a file, delimited settings, and the keys these answers use.

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "formats/detection/ContentDetection.h"
#include "formats/families/DelimiterSpec.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/record/RecordType.h"
#include "formats/resolution/CustomProfiles.h"
#include "formats/resolution/DetectedFormat.h"
#include "formats/resolution/FileClaim.h"
#include "mcp/json/JsonOut.h"

namespace qv {

inline constexpr std::size_t kDetectionCandidatesWritten = 24;
inline constexpr std::size_t kEvidenceTextsWritten = 6;
inline constexpr std::size_t kEvidenceTextBytes = 300;

// "high" above 84, "medium" from 60, "low" above 0, else "none".
std::u16string_view confidenceLevelKey(std::int32_t confidence);
// The format family's key ("text", "markup", "json", "delimited", "keyValue", ...); "text" for others.
std::u16string_view formatKindKey(int family);
// "doubled", "backslash", "none"; "doubled" for any other value.
std::u16string_view escapeStyleName(EscapeMode style);
// Exact names only.
std::optional<EscapeMode> parseEscapeStyle(std::u16string_view name);
// "auto", "firstLine", "none".
std::u16string_view headerModeName(HeaderMode mode);
// "noMatch", "partial", "match"; "invalid" for any other outcome.
std::u16string_view matchOutcomeKey(MatchOutcome outcome);

// "strong": the name matched and the content too where tested; "weak": only content rules, matched.
std::u16string_view claimStrength(const FileClaim& claim);
// "nameMatched", "contentMatched", "linesTested", "linesMatched" and "strength".
void writeClaimMembers(mcp::JsonOut& out, const FileClaim& claim);

// The member "detection".
void writeDetectionJson(mcp::JsonOut& out, const ContentDetection& detection);

// The member "profiles": every profile, in the order given, that claims the file by name or content.
// The integrator passes the custom formats store's profiles; none gives an empty array.
void writeDetectionProfilesJson(mcp::JsonOut& out,
                                std::span<const std::shared_ptr<const CompiledFormat>> profiles,
                                std::u16string_view path, std::u16string_view sample);

// The same over the custom formats store's profiles; without a store the array is empty.
void writeDetectionProfilesJson(mcp::JsonOut& out, const ICustomProfiles* store, std::u16string_view path,
                                std::u16string_view sample);

// The member "resolution": the format chosen, where the choice came from (the deciding configuration
// file and rule), what automatic resolution alone would give, every step consulted and the problems met.
void writeFormatResolutionJson(mcp::JsonOut& out, const DetectedFormat& resolved);

// The member "delimited".
void writeDelimitedDescription(mcp::JsonOut& out, const DelimiterSpec& delimited);

}  // namespace qv
