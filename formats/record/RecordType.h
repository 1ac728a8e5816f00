#pragma once
// Reading one record with a custom format profile: the envelope (or the columns of a delimited record)
// gives captures, the common fields take their values from them, the record types are tried in priority
// order, the chosen type extracts its own fields, and every decision is traced for the format preview.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/extraction/ExtractionStep.h"
#include "formats/extraction/FieldCondition.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatDiagnostic.h"

namespace qv {

struct ParsedRecord;

inline constexpr std::uint64_t kLineRecordCharacters = 65'536;

struct RecordMatchOptions {
  std::uint64_t maxCharacters = kLineRecordCharacters;  // how much of the record text is evaluated
  bool explain = false;                                 // try every record type, report all that match
  std::span<const std::u16string> columnNames;          // the context's header names (delimited framing)
};

enum class MatchOutcome : std::uint8_t {
  Unusable = 0,        // the profile has errors
  EnvelopeMissed = 1,  // the envelope pattern did not match
  Partial = 2,
  Parsed = 3,
};

struct RecordTypeTrace {
  std::size_t recordType = 0;
  bool matched = false;
  std::u16string text;
};

struct RecordMatch {
  MatchOutcome status = MatchOutcome::Unusable;
  std::vector<MatchCapture> captures;
  std::vector<FieldValue> values;  // the common fields first, then the chosen type's
  FormatDiagnostics diagnostics;
  std::vector<RecordTypeTrace> trace;
  std::optional<std::size_t> recordType;
  std::uint64_t elapsedMicroseconds = 0;
};

// Never fails: problems are diagnostics.
RecordMatch matchRecordType(const CompiledFormat& format, std::u16string_view text,
                            const RecordMatchOptions& options);

// The record (cleared first, keeping its kind) from a match: one field per value that has one, and
// "recordType" when a type was chosen. Parsed only for status Parsed.
void fillRecord(const CompiledFormat& format, const RecordMatch& match, std::u16string_view text,
                ParsedRecord& record);

// Line parsing's entry for a custom profile: a match under the line budget, then `fillRecord`.
bool parseWithCustomFormat(const CompiledFormat& format, std::span<const std::u16string> columnNames,
                           std::u16string_view text, ParsedRecord& record);

// Searches `pattern` anywhere in `input`. Groups from 1 on are appended to `groups` when given (named by
// their group name, or "#" and the number), `wholeMatch` receives group 0. When the engine gives up, a
// warning at `path` says so and the search counts as no match.
bool searchProfilePattern(const PatternCompilation& pattern, std::u16string_view input,
                          std::vector<MatchCapture>* groups, MatchCapture* wholeMatch,
                          FormatDiagnostics& diagnostics, std::u16string_view path);

// The input of a record type's match or extract: the record text for "$record", else the text of the
// first value with that id (exact) that has a range and was extracted; none when there is no such value.
std::optional<std::u16string_view> patternInputText(std::u16string_view text,
                                                    const std::vector<FieldValue>& values,
                                                    std::u16string_view fieldName);

// Whether a profile condition holds over the values of a match (by id, exact case); values left out by
// their own condition or never captured count as absent.
bool evaluateFieldCondition(const FieldCondition& condition, const std::vector<FieldValue>& values);

}  // namespace qv
