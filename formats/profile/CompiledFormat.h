#pragma once
// A custom format profile made ready for use: the definition with its patterns compiled, its record
// types ordered and its diagnostics. Built once, then shared read-only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/regex/Regex.h"
#include "formats/extraction/FieldCondition.h"
#include "formats/profile/FormatDefinition.h"
#include "formats/profile/FormatDiagnostic.h"

namespace qv {

struct PatternCompilation {
  std::shared_ptr<const RegexCode> pattern;  // null when the text was empty or did not compile
  std::vector<std::u16string> groupNames;    // group 0 (the whole match) first; unnamed groups empty
  std::u16string message;                    // the compile error, empty on success
  std::optional<std::uint64_t> position;     // where in the pattern text the error lies

  // The group a field names: by number when it is 0 or more, else the first group from 1 named exactly.
  std::optional<std::size_t> groupIndex(std::u16string_view groupName, std::int32_t groupNumber) const;
};

struct CompiledRecordType {
  PatternCompilation matchPattern;
  std::optional<FieldCondition> matchPredicate;
  PatternCompilation extractPattern;
  std::vector<std::optional<FieldCondition>> fieldConditions;  // one per own field of the type
};

struct CompiledFormat {
  FormatDefinition definition;
  PatternCompilation envelope;
  PatternCompilation recordStart;
  PatternCompilation continuation;
  PatternCompilation content;
  std::vector<CompiledRecordType> recordTypes;
  std::vector<std::optional<FieldCondition>> fieldConditions;  // one per common field
  std::vector<std::size_t> typeOrder;  // non-fallback types, highest priority first, ties in profile order
  std::optional<std::size_t> fallbackType;
  FormatDiagnostics diagnostics;

  // No diagnostic of severity error.
  bool isUsable() const;
  // Multi-line framing: whether `line` continues the record before it (false when it starts one).
  bool isContinuationLine(std::u16string_view line) const;
};

std::shared_ptr<CompiledFormat> makeSharedCompiledFormat();

// Compiles every pattern, parses the conditions, orders the record types and checks that what the
// fields read exists. Never fails: problems are diagnostics after those of the validation.
std::shared_ptr<const CompiledFormat> checkFormatProfile(FormatDefinition definition);

// One pattern through the profile dialect; a refusal adds an error at `path` with the position.
PatternCompilation compilePatternChecked(std::u16string_view pattern, std::u16string_view path,
                                         FormatDiagnostics& diagnostics);

}  // namespace qv
